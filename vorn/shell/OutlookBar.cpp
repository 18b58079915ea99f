/*
 * A navigation bar whose stacked pages are matched by index with the buttons of one button group.
 * A button click, SetActivePage and ChoosePage all go through ShowPage, which checks the page's
 * button, switches the stack and posts the change to the owner. Adding and removing a page keep
 * both lists in the same order.
 */
#include "OutlookBar.h"

#include "Messages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

COutlookBar::COutlookBar(QWidget* parent)
    : QWidget(parent), pages_(new QStackedWidget(this)), buttons_(new QVBoxLayout),
      group_(new QButtonGroup(this))
{
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons_);
    // The clicked id is not used: buttons are added without ids, so the page index is the checked
    // button's place in the group's list.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        ChoosePage(group_->buttons().indexOf(group_->checkedButton()));
    });
}

int COutlookBar::AddPage(QWidget* page, const QString& label, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("OutlookPageButton"));
    button->setText(label);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCheckable(true);
    button->setAutoRaise(true);
    group_->addButton(button);
    buttons_->addWidget(button);
    const int index = pages_->addWidget(page);
    // The stack shows its first page as soon as it is added, so its button is checked to match;
    // the owner is told nothing.
    if (index == 0)
        button->setChecked(true);
    return index;
}

void COutlookBar::RemovePage(QWidget* page)
{
    const int index = pages_->indexOf(page);
    if (index < 0)
        return;
    QAbstractButton* button = group_->buttons().value(index);
    group_->removeButton(button);
    delete button;
    pages_->removeWidget(page);
    // Removing a page can shift the stack's current index, so the button now at that index is
    // checked again to keep the two in step.
    if (QAbstractButton* current = group_->buttons().value(pages_->currentIndex()))
        current->setChecked(true);
}

int COutlookBar::PageCount() const
{
    return pages_->count();
}

int COutlookBar::ActivePage() const
{
    return pages_->currentIndex();
}

void COutlookBar::SetActivePage(int index)
{
    ShowPage(index, false);
}

void COutlookBar::ChoosePage(int index)
{
    ShowPage(index, true);
}

void COutlookBar::ShowPage(int index, bool chosenByUser)
{
    // An index out of range is ignored, such as -1 when no button is checked.
    if (index < 0 || index >= pages_->count())
        return;
    if (QAbstractButton* button = group_->buttons().value(index))
        button->setChecked(true);
    // The button is checked even when the page is unchanged, but the owner hears only of real
    // changes.
    if (index == pages_->currentIndex())
        return;
    pages_->setCurrentIndex(index);
    PostMessage(owner_, WM_OUTLOOK_PAGE_CHANGED, WPARAM(index), chosenByUser ? 1 : 0);
}

QString COutlookBar::PageLabel(int index) const
{
    QAbstractButton* button = group_->buttons().value(index);
    return button ? button->text() : QString();
}
