#pragma once

#include "MessageLayer.h"
#include "RibbonBar.h"
#include "TreeItem.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class QMenu;

// The trees of the main frame and the rule editor: the category tree (341),
// the department tree (342) and the rule editor's class tree (346). A
// selection change and each context-menu command become messages to the
// notify window.
class CMyMFCShellTreeCtrl : public QTreeWidget {
public:
    enum ControlId { kCategoryTree = 341, kDepartmentTree = 342, kRuleClassTree = 346 };

    CMyMFCShellTreeCtrl(int controlId, QWidget* parent = nullptr);

    int ControlId() const { return controlId_; }
    void SetNotifyWnd(HWND window) { notifyWindow_ = window; }
    // Who may use the project entries of the context menu.
    void SetAdministratorCheck(std::function<bool()> isAdministrator);
    void EnableContextMenu(bool enable) { contextMenuEnabled_ = enable; }

    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = kNoTreeItem,
                         HTREEITEM insertAfter = kNoTreeItem);
    bool SetItemText(HTREEITEM item, const QString& text);
    QString GetItemText(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetRootItem() const;
    // The item's children in order; kNoTreeItem gives the top-level items.
    std::vector<HTREEITEM> GetChildItems(HTREEITEM item) const;
    bool ItemExists(HTREEITEM item) const;
    void SelectItem(HTREEITEM item);
    void DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    // Expands or collapses the item and every item below it; kNoTreeItem
    // does so for every root item.
    void ExpandAll(HTREEITEM item, bool expand);

    // Whether a context-menu command can be chosen now.
    CommandState MenuCommandState(int command) const;
    std::unique_ptr<QMenu> MakeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* Item(HTREEITEM item) const;
    HTREEITEM HandleOf(const QTreeWidgetItem* item) const;
    void Forget(QTreeWidgetItem* item);
    void OnSelectionChanged(QTreeWidgetItem* current);

    const int controlId_;
    HWND notifyWindow_ = kNoWindow;
    std::function<bool()> isAdministrator_;
    bool contextMenuEnabled_ = true;
    HTREEITEM lastHandle_ = kNoTreeItem;
    // Looked up once: the style's lookup per item made a tree of thousands
    // of items take seconds.
    QIcon folderIcon_;
    std::unordered_map<HTREEITEM, QTreeWidgetItem*> items_;
};
