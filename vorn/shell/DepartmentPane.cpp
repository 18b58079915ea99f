#include "DepartmentPane.h"

#include "CodePage.h"
#include "RecordTree.h"

void DepartmentPane::Fill(const std::vector<DepartmentRecord>& departments)
{
    Clear();
    if (!tree_)
        return;
    InsertRecordTree(
        departments, 0, kNoTreeItem, [](const DepartmentRecord& department) { return department.ID; },
        [](const DepartmentRecord& department) { return department.parentid; },
        [this](const DepartmentRecord& department, HTREEITEM parent) -> std::optional<HTREEITEM> {
            const HTREEITEM item =
                tree_->InsertItem(QString::fromStdWString(codepage::AnsiToWide(department.departmentname)), parent);
            if (item == kNoTreeItem)
                return std::nullopt;
            if (parent == kNoTreeItem)
                root_ = item;
            departments_[item] = department;
            return item;
        });
    tree_->ExpandAll(kNoTreeItem, true);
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
