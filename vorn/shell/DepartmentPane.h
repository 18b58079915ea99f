#pragma once

#include "DataRecords.h"
#include "MyMFCShellTreeCtrl.h"

#include <map>
#include <vector>

// The organisation's departments as the administrator's department tree
// (342) shows them: each item's record and the item of the last top-level
// department. The tree belongs to the navigation bar; the frame makes it at
// an administrator's sign-in and lets it go at the session's end.
class DepartmentPane {
public:
    CMyMFCShellTreeCtrl* Tree() const { return tree_; }
    void SetTree(CMyMFCShellTreeCtrl* tree) { tree_ = tree; }

    // Rebuilds the tree from the departments (load order), expanded.
    void Fill(const std::vector<DepartmentRecord>& departments);
    // Empties the records and the tree's items.
    void Clear();

    const DepartmentRecord* Find(HTREEITEM item) const;
    HTREEITEM RootItem() const { return root_; }

private:
    void FillBelow(const std::vector<DepartmentRecord>& departments, int parentId, HTREEITEM parent);

    CMyMFCShellTreeCtrl* tree_ = nullptr;
    std::map<HTREEITEM, DepartmentRecord> departments_;
    HTREEITEM root_ = kNoTreeItem;
};
