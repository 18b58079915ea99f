/*
 * Keeps a department tree widget and a map from each tree item to its department record in step.
 * Fill rebuilds both from a loaded list, while Add, Rename and Remove change one department at a
 * time. Find goes from item to record through the map, and ItemOf goes from id to item by scanning
 * it. Rebuilds and removals run with the tree's signals blocked, so they raise no selection
 * change.
 */
#include "DepartmentPane.h"

#include "CodePage.h"
#include "RecordTree.h"

#include <QSignalBlocker>

namespace {

QString Shown(const DepartmentRecord& department)
{
    return QString::fromStdWString(codepage::AnsiToWide(department.departmentname));
}

} // namespace

void DepartmentPane::Fill(const std::vector<DepartmentRecord>& departments)
{
    // Clearing first means no record from an earlier fill survives; with no tree, Fill ends here
    // with the records empty.
    Clear();
    if (!tree_)
        return;
    const QSignalBlocker quiet(tree_);
    // Top departments are those whose parent id is 0, and they go under kNoTreeItem; the inserter
    // gives nullopt when the tree refuses an item.
    InsertRecordTree(
        departments, 0, kNoTreeItem, [](const DepartmentRecord& department) { return department.ID; },
        [](const DepartmentRecord& department) { return department.parentid; },
        [this](const DepartmentRecord& department, HTREEITEM parent) -> std::optional<HTREEITEM> {
            const HTREEITEM item = tree_->InsertItem(Shown(department), parent);
            if (item == kNoTreeItem)
                return std::nullopt;
            // Each top-level insert overwrites root_, so with several top departments it ends on
            // the last one inserted.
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
    if (tree_) {
        const QSignalBlocker quiet(tree_);
        tree_->DeleteAllItems();
    }
}

bool DepartmentPane::Add(const DepartmentRecord& department)
{
    if (!tree_)
        return false;
    // ItemOf gives kNoTreeItem for a parent that is not shown, and that inserts the department as
    // a top item.
    const HTREEITEM item = tree_->InsertItem(Shown(department), ItemOf(department.parentid));
    if (item == kNoTreeItem)
        return false;
    // root_ moves only for a parent id of 0, not for a department that became a top item because
    // its parent is missing.
    if (department.parentid == 0)
        root_ = item;
    departments_[item] = department;
    tree_->update();
    return true;
}

void DepartmentPane::Rename(const DepartmentRecord& department)
{
    const HTREEITEM item = ItemOf(department.ID);
    if (item == kNoTreeItem)
        return;
    departments_[item] = department;
    tree_->SetItemText(item, Shown(department));
}

void DepartmentPane::Remove(int id)
{
    const HTREEITEM item = ItemOf(id);
    if (item == kNoTreeItem)
        return;
    // Depth first, each descendant's record is erased before its parent's; the lambda takes itself
    // as a parameter because it cannot name itself.
    auto forget = [&](auto& self, HTREEITEM gone) -> void {
        for (HTREEITEM child : tree_->GetChildItems(gone))
            self(self, child);
        departments_.erase(gone);
    };
    forget(forget, item);
    if (root_ == item)
        root_ = kNoTreeItem;
    // When the chosen department goes, none is chosen, not even the one the
    // tree would move its current item to; any other choice stays as shown.
    const bool chosenGoes = !Find(tree_->GetSelectedItem());
    const QSignalBlocker quiet(tree_);
    tree_->DeleteItem(item);
    if (chosenGoes)
        tree_->setCurrentItem(nullptr);
}

HTREEITEM DepartmentPane::ItemOf(int id) const
{
    // A linear scan over the map, which is ordered by item; with duplicate ids, the first item in
    // that order wins.
    for (const auto& [item, department] : departments_)
        if (department.ID == id)
            return item;
    return kNoTreeItem;
}

std::unordered_map<int, std::string> DepartmentPane::Names() const
{
    std::unordered_map<int, std::string> names;
    names.reserve(departments_.size());
    for (const auto& [item, department] : departments_)
        names.emplace(department.ID, department.departmentname);
    return names;
}

const DepartmentRecord* DepartmentPane::Find(HTREEITEM item) const
{
    auto found = departments_.find(item);
    return found == departments_.end() ? nullptr : &found->second;
}
