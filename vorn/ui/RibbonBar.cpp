/*
 * Builds a ribbon from a RibbonLayout: an application button carrying the layout's application
 * menu, a tab bar, and a page stack for every category after the first, which gets no tab.
 * Category indexes count that first category as 0, so category i has tab and page i - 1. Every
 * command becomes a QAction kept in actions_ by id. Triggering an action calls the handler set by
 * SetCommandHandler, and ApplyCommandStates pushes the enabled state, tool tip and checked state
 * back onto the actions.
 */
#include "RibbonBar.h"

#include "CommandIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;  // small commands stack three high

bool IsLarge(const RibbonElement& element)
{
    return element.kind == RibbonElement::Kind::LargeButton;
}

} // namespace

RibbonBar::RibbonBar(const RibbonLayout& layout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground);

    applicationMenu_ = new QMenu(this);
    FillMenu(applicationMenu_, layout.applicationMenu);
    applicationButton_ = new QToolButton(this);
    applicationButton_->setObjectName(QStringLiteral("RibbonApplicationButton"));
    applicationButton_->setText(layout.applicationLabel);
    applicationButton_->setMenu(applicationMenu_);
    applicationButton_->setPopupMode(QToolButton::InstantPopup);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("RibbonTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("RibbonPages"));

    for (const RibbonCategory& category : layout.categories) {
        // Every label is kept, the first included, so labels_ is indexed by category index.
        labels_.push_back(category.label);
        if (labels_.size() == 1)
            continue;  // the application button's category has no tab
        tabs_->addTab(category.label);
        pages_->addWidget(MakeCategoryPage(category));
    }
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int tab) {
        // tabBarClicked gives -1 for a click off the tabs; tab t is category t + 1.
        if (tab >= 0)
            SetActiveCategory(tab + 1);
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(applicationButton_);
    top->addWidget(tabs_);
    top->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(pages_);

    // With at least one tabbed category, the first of them starts active; otherwise active_ is
    // left as it was.
    if (CategoryCount() > 1) {
        active_ = 1;
        tabs_->setCurrentIndex(0);
        pages_->setCurrentIndex(0);
    }
}

void RibbonBar::SetCommandHandler(CommandHandler handler)
{
    handler_ = std::move(handler);
}

QAction* RibbonBar::Action(unsigned int id) const
{
    auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

std::vector<unsigned int> RibbonBar::CommandIds() const
{
    std::vector<unsigned int> ids;
    for (const auto& [id, action] : actions_)
        ids.push_back(id);
    return ids;
}

void RibbonBar::ApplyCommandStates(const std::function<CommandState(unsigned int)>& stateOf)
{
    for (const auto& [id, action] : actions_) {
        const CommandState state = stateOf(id);
        action->setEnabled(state.enabled);
        action->setToolTip(state.toolTip);
        // Only checkable actions take the checked state, and setting it reaches the mirrored check
        // boxes through QAction::changed.
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

bool RibbonBar::SetActiveCategory(int index)
{
    // Category 0 has no page, so it is refused along with hidden and out-of-range categories, and
    // nothing changes.
    if (index < 1 || index >= CategoryCount() || !IsCategoryVisible(index))
        return false;
    active_ = index;
    tabs_->setCurrentIndex(index - 1);
    pages_->setCurrentIndex(index - 1);
    return true;
}

QString RibbonBar::CategoryLabel(int index) const
{
    return index >= 0 && index < CategoryCount() ? labels_[index] : QString();
}

void RibbonBar::ShowCategory(int index, bool show)
{
    if (index < 1 || index >= CategoryCount())
        return;
    tabs_->setTabVisible(index - 1, show);
    tabs_->updateGeometry();
    // Hiding the active category moves the pick to the lowest visible one; if none is visible,
    // active_ still names the hidden category.
    if (!show && active_ == index) {
        for (int other = 1; other < CategoryCount(); ++other)
            if (IsCategoryVisible(other)) {
                SetActiveCategory(other);
                break;
            }
    }
}

bool RibbonBar::IsCategoryVisible(int index) const
{
    // The application category counts as always visible, since it has no tab to hide.
    if (index == 0)
        return true;
    return index > 0 && index < CategoryCount() && tabs_->isTabVisible(index - 1);
}

QAction* RibbonBar::MakeAction(unsigned int id, const QString& label, bool checkable)
{
    auto* action = new QAction(label, this);
    action->setData(id);
    action->setCheckable(checkable);
    // With no handler set, triggering does nothing.
    connect(action, &QAction::triggered, this, [this, id] {
        if (handler_)
            handler_(id);
    });
    actions_.emplace(id, action);
    return action;
}

void RibbonBar::FillMenu(QMenu* menu, const std::vector<RibbonMenuItem>& items)
{
    for (const RibbonMenuItem& item : items) {
        // A leaf item becomes a plain action, and an item with choices becomes a submenu of
        // checkable actions. This goes one level deep only: a choice's own items are not read.
        if (item.items.empty()) {
            menu->addAction(MakeAction(item.id, item.label, false));
            continue;
        }
        // A submenu is a group of choices, such as the visual styles.
        QMenu* sub = menu->addMenu(item.label);
        for (const RibbonMenuItem& choice : item.items)
            sub->addAction(MakeAction(choice.id, choice.label, true));
    }
}

QWidget* RibbonBar::MakeCategoryPage(const RibbonCategory& category)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("RibbonPage"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (const RibbonPanel& panel : category.panels)
        row->addWidget(MakePanel(panel));
    row->addStretch();
    return page;
}

QWidget* RibbonBar::MakePanel(const RibbonPanel& panel)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("RibbonPanel"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* commands = new QGridLayout;
    commands->setContentsMargins(2, 2, 2, 0);
    commands->setHorizontalSpacing(2);
    commands->setVerticalSpacing(0);
    int column = 0, row = 0;
    for (const RibbonElement& element : panel.elements) {
        QWidget* widget = MakeElement(element);
        if (IsLarge(element)) {
            // A large button takes all three rows of a fresh column, and if small buttons already
            // started the current column, it moves on first. For small, small, large, small: the
            // small ones land at (0,0) and (1,0), the large one at column 1, and the last small
            // one at (0,2).
            if (row > 0)
                ++column;
            commands->addWidget(widget, 0, column++, kRowsPerColumn, 1, Qt::AlignTop);
            row = 0;
            continue;
        }
        commands->addWidget(widget, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        // Small commands fill a column top to bottom and start a new column after three.
        if (++row == kRowsPerColumn) {
            row = 0;
            ++column;
        }
    }
    auto* title = new QLabel(panel.label);
    title->setObjectName(QStringLiteral("RibbonPanelLabel"));
    title->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(2, 0, 2, 0);
    box->setSpacing(0);
    // Stretch 1 gives the commands the spare height, which keeps the panel title at the bottom.
    box->addLayout(commands, 1);
    box->addWidget(title);
    return frame;
}

QWidget* RibbonBar::MakeElement(const RibbonElement& element)
{
    const bool checkBox = element.kind == RibbonElement::Kind::CheckBox;
    QAction* action = MakeAction(element.id, element.label, checkBox);
    if (checkBox) {
        auto* box = new QCheckBox(element.label);
        box->setObjectName(QStringLiteral("RibbonCheck"));
        // The box mirrors its action; a click is the action's trigger.
        connect(box, &QCheckBox::clicked, action, [box, action] {
            // The box has already flipped itself on the click. Resetting it to the action's state
            // and then triggering lets the action's own toggle and its changed signal set the box,
            // so the box never differs from the action.
            box->setChecked(action->isChecked());
            action->trigger();
        });
        connect(action, &QAction::changed, box, [box, action] {
            box->setChecked(action->isChecked());
            box->setEnabled(action->isEnabled());
        });
        return box;
    }
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    switch (element.kind) {
    case RibbonElement::Kind::LargeButton:
        button->setObjectName(QStringLiteral("RibbonLargeButton"));
        action->setIcon(CommandIcon(element.id, element.label, kLargeIcon));
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumWidth(56);
        break;
    case RibbonElement::Kind::SmallButton:
        button->setObjectName(QStringLiteral("RibbonSmallButton"));
        action->setIcon(CommandIcon(element.id, element.label, kSmallIcon));
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        break;
    // Any other kind is shown as text only, with no icon and a pointing cursor.
    default:
        button->setObjectName(QStringLiteral("RibbonLink"));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        break;
    }
    return button;
}
