#pragma once

#include "DataRecords.h"
#include "MyMFCShellTreeCtrl.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The organisation's departments as the administrator's department tree
// (342) shows them: each item's record and the item of the last top-level
// department. The tree belongs to the navigation bar; the frame makes it at
// an administrator's sign-in and lets it go at the session's end.
class DepartmentPane {
public:
    CMyMFCShellTreeCtrl* Tree() const { return tree_; }
    void SetTree(CMyMFCShellTreeCtrl* tree) { tree_ = tree; }

    // Rebuilds the tree from the departments (load order), expanded. The
    // rebuild chooses no department: the tree's selection stays silent.
    void Fill(const std::vector<DepartmentRecord>& departments);
    // Empties the records and the tree's items.
    void Clear();
    // The department becomes the last child of its parent's item, or a top
    // item when its parent is not shown; false without a tree.
    bool Add(const DepartmentRecord& department);
    void Rename(const DepartmentRecord& department);
    // The department's item goes with everything below it; the tree's
    // current item goes only when it was one of them.
    void Remove(int id);

    const DepartmentRecord* Find(HTREEITEM item) const;
    HTREEITEM ItemOf(int id) const;
    HTREEITEM RootItem() const { return root_; }
    bool Empty() const { return departments_.empty(); }
    // Every department's name (program code page) by its id.
    std::unordered_map<int, std::string> Names() const;

private:
    CMyMFCShellTreeCtrl* tree_ = nullptr;
    std::map<HTREEITEM, DepartmentRecord> departments_;
    HTREEITEM root_ = kNoTreeItem;
};
