/*
 * Wraps a one-column tree in handles. Each InsertItem takes a fresh handle from a counter and
 * stores it both in the item's data and in items_, and every other call finds its item through
 * that map, so an unknown or deleted handle yields nothing. A change of the current item posts its
 * handle to the notify window, with the message chosen by the control id. The right-click menu is
 * built fresh from kMenu each time; MenuCommandState enables each entry, and each entry posts its
 * command number to the notify window.
 */
#include "MyMFCShellTreeCtrl.h"

#include "Fonts.h"
#include "Messages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// The role of column 0 that holds the item's handle, which HandleOf reads back.
constexpr int kHandleRole = Qt::UserRole + 1;

struct MenuEntry {
    int command;
    const char* label;
};

// Menu 356 of the trees.
constexpr MenuEntry kMenu[] = {
    {31111, "新建分类"},   {31112, "编辑分类"}, {31113, "转移结点"}, {31114, "删除分类"},
    {31115, "添加关键词"}, {31116, "清空关键词"}, {31117, "导出关键词"}, {32787, "新建项目"},
    {32788, "编辑项目"},   {32789, "删除项目"},
};

// Moving a category has no behaviour: its entry stays disabled.
constexpr int kMoveCategory = 31113;

// New, edit and delete project are judged by the administrator check, not by the selection.
bool IsProjectCommand(int command)
{
    return command >= 32787 && command <= 32789;
}

} // namespace

CMyMFCShellTreeCtrl::CMyMFCShellTreeCtrl(int controlId, QWidget* parent)
    : QTreeWidget(parent), controlId_(controlId)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFont(SongFont());
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setStyleSheet(QStringLiteral(
        "QTreeView { show-decoration-selected: 0; }"
        "QTreeView::item:selected, QTreeView::item:selected:!active {"
        " background: rgb(30,144,255); color: white; }"));
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnSelectionChanged(current); });
}

void CMyMFCShellTreeCtrl::SetAdministratorCheck(std::function<bool()> isAdministrator)
{
    isAdministrator_ = std::move(isAdministrator);
}

QTreeWidgetItem* CMyMFCShellTreeCtrl::Item(HTREEITEM item) const
{
    auto found = items_.find(item);
    return found == items_.end() ? nullptr : found->second;
}

HTREEITEM CMyMFCShellTreeCtrl::HandleOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, kHandleRole).value<HTREEITEM>() : kNoTreeItem;
}

HTREEITEM CMyMFCShellTreeCtrl::InsertItem(const QString& text, HTREEITEM parent,
                                          HTREEITEM insertAfter)
{
    // A parent handle that is not kNoTreeItem but no longer exists makes the insert fail instead
    // of landing at the top level.
    QTreeWidgetItem* parentItem = Item(parent);
    if (parent != kNoTreeItem && !parentItem)
        return kNoTreeItem;
    QTreeWidgetItem* after = Item(insertAfter);
    auto* item = new QTreeWidgetItem({text});
    if (folderIcon_.isNull())
        folderIcon_ = style()->standardIcon(QStyle::SP_DirIcon);
    item->setIcon(0, folderIcon_);
    // Handles only grow, and DeleteAllItems does not reset the counter, so a stale handle never
    // matches a later item.
    const HTREEITEM handle = ++lastHandle_;
    item->setData(0, kHandleRole, QVariant::fromValue(handle));
    if (parentItem) {
        // The item goes right after insertAfter only if insertAfter is a child of the same parent;
        // otherwise it is appended. With children A, B, C, inserting after A gives A, new, B, C,
        // and inserting after a handle under another parent gives A, B, C, new.
        const int at = after && after->parent() == parentItem ? parentItem->indexOfChild(after) + 1
                                                              : parentItem->childCount();
        parentItem->insertChild(at, item);
    } else {
        const int at = after && !after->parent() ? indexOfTopLevelItem(after) + 1
                                                 : topLevelItemCount();
        insertTopLevelItem(at, item);
    }
    items_.emplace(handle, item);
    return handle;
}

bool CMyMFCShellTreeCtrl::SetItemText(HTREEITEM item, const QString& text)
{
    QTreeWidgetItem* found = Item(item);
    if (found)
        found->setText(0, text);
    return found != nullptr;
}

QString CMyMFCShellTreeCtrl::GetItemText(HTREEITEM item) const
{
    QTreeWidgetItem* found = Item(item);
    return found ? found->text(0) : QString();
}

HTREEITEM CMyMFCShellTreeCtrl::GetParentItem(HTREEITEM item) const
{
    QTreeWidgetItem* found = Item(item);
    return found ? HandleOf(found->parent()) : kNoTreeItem;
}

HTREEITEM CMyMFCShellTreeCtrl::GetSelectedItem() const
{
    return HandleOf(currentItem());
}

HTREEITEM CMyMFCShellTreeCtrl::GetRootItem() const
{
    return HandleOf(topLevelItem(0));
}

std::vector<HTREEITEM> CMyMFCShellTreeCtrl::GetChildItems(HTREEITEM item) const
{
    std::vector<HTREEITEM> children;
    if (item == kNoTreeItem) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            children.push_back(HandleOf(topLevelItem(i)));
    } else if (QTreeWidgetItem* found = Item(item)) {
        for (int i = 0; i < found->childCount(); ++i)
            children.push_back(HandleOf(found->child(i)));
    }
    return children;
}

bool CMyMFCShellTreeCtrl::ItemExists(HTREEITEM item) const
{
    return Item(item) != nullptr;
}

void CMyMFCShellTreeCtrl::SelectItem(HTREEITEM item)
{
    setCurrentItem(Item(item));
}

void CMyMFCShellTreeCtrl::Forget(QTreeWidgetItem* item)
{
    // Children go first, so every handle under the item leaves items_ before the delete below
    // removes the whole subtree.
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    items_.erase(HandleOf(item));
}

void CMyMFCShellTreeCtrl::DeleteItem(HTREEITEM item)
{
    QTreeWidgetItem* found = Item(item);
    if (!found)
        return;
    Forget(found);
    delete found;
}

void CMyMFCShellTreeCtrl::DeleteAllItems()
{
    items_.clear();
    clear();
}

void CMyMFCShellTreeCtrl::ExpandAll(HTREEITEM item, bool expand)
{
    std::function<void(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* node) {
        node->setExpanded(expand);
        for (int i = 0; i < node->childCount(); ++i)
            apply(node->child(i));
    };
    if (item == kNoTreeItem) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            apply(topLevelItem(i));
    } else if (QTreeWidgetItem* found = Item(item)) {
        apply(found);
    }
}

void CMyMFCShellTreeCtrl::OnSelectionChanged(QTreeWidgetItem* current)
{
    const HTREEITEM item = current ? HandleOf(current) : GetSelectedItem();
    const unsigned int message = controlId_ == kDepartmentTree ? WM_DEPARTMENT_TREE_SELECTED
                                                               : WM_CATEGORY_TREE_SELECTED;
    PostMessage(notifyWindow_, message, WPARAM(item), 0);
}

CommandState CMyMFCShellTreeCtrl::MenuCommandState(int command) const
{
    if (IsProjectCommand(command)) {
        // An unset check counts as not administrator. New project needs only that check; edit and
        // delete project also need a root item in the tree.
        const bool administrator = isAdministrator_ && isAdministrator_();
        const bool needsRoot = command != 32787;
        return {administrator && (!needsRoot || GetRootItem() != kNoTreeItem), false};
    }
    const HTREEITEM selected = GetSelectedItem();
    // Category commands need a selected item, and moving a category is always off.
    if (selected == kNoTreeItem || command == kMoveCategory)
        return {false, false};
    const bool hasParent = GetParentItem(selected) != kNoTreeItem;
    // New category works on any selected item, and the other category commands need an item that
    // is not top-level. With a root selected, only 31111 is enabled; with one of its children
    // selected, every category command but 31113 is.
    return {hasParent || command == 31111, false};
}

std::unique_ptr<QMenu> CMyMFCShellTreeCtrl::MakeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    // The menu deletes itself once closed, which is why contextMenuEvent releases the unique_ptr.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry& entry : kMenu) {
        const int command = entry.command;
        QAction* action = menu->addAction(QString::fromUtf8(entry.label), this, [this, command] {
            PostMessage(notifyWindow_, WM_TREE_MENU_COMMAND, WPARAM(command), 0);
        });
        action->setData(command);
        action->setEnabled(MenuCommandState(command).enabled);
    }
    return menu;
}

void CMyMFCShellTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted even when the menu is off, so it does not go on to the parent widget.
    event->accept();
    if (!contextMenuEnabled_)
        return;
    QPoint at = event->globalPos();
    // When opened from the keyboard, the menu appears just below the current item instead of at
    // the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect item = visualItemRect(currentItem());
        at = viewport()->mapToGlobal(QPoint(item.left(), item.bottom() + 1));
    }
    setFocus(Qt::PopupFocusReason);
    MakeContextMenu().release()->popup(at);
}
