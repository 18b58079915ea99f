#include "DepartmentPane.h"

#include "CodePage.h"

void DepartmentPane::Fill(const std::vector<DepartmentRecord>& departments)
{
    Clear();
    if (!tree_)
        return;
    FillBelow(departments, 0, kNoTreeItem);
    tree_->ExpandAll(kNoTreeItem, true);
}

void DepartmentPane::FillBelow(const std::vector<DepartmentRecord>& departments, int parentId, HTREEITEM parent)
{
    for (const DepartmentRecord& department : departments) {
        // A record that names itself as its parent would be walked for ever.
        if (department.parentid != parentId || department.ID == parentId)
            continue;
        const HTREEITEM item =
            tree_->InsertItem(QString::fromStdWString(codepage::AnsiToWide(department.departmentname)), parent);
        if (item == kNoTreeItem)
            continue;
        if (parent == kNoTreeItem)
            root_ = item;
        departments_[item] = department;
        FillBelow(departments, department.ID, item);
    }
}

void DepartmentPane::Clear()
{
    departments_.clear();
    root_ = kNoTreeItem;
    if (tree_)
        tree_->DeleteAllItems();
}

const DepartmentRecord* DepartmentPane::Find(HTREEITEM item) const
{
    auto found = departments_.find(item);
    return found == departments_.end() ? nullptr : &found->second;
}
