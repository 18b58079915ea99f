/*
 * Keeps a map from tree items to category records beside the tree control and changes both
 * together. Build fills them from the loaded records through InsertRecordTree, and EraseBranch
 * removes a whole branch from both. Find is the lookup the other methods use. IsCategoryItem and
 * ShowItemText ask the tree for an item's parent to tell the top level apart, and ItemText picks
 * the label from that.
 */
#include "CategoryModel.h"

#include "CodePage.h"
#include "RecordTree.h"

void CategoryModel::Build(const std::vector<CategoryInfo>& categories)
{
    // Records are linked by categoryid and parentid, starting at parent id 0. The inserter hands
    // back the item under which a record's children go, or nullopt when the tree gave no item.
    InsertRecordTree(
        categories, 0, kNoTreeItem, [](const CategoryInfo& category) { return category.categoryid; },
        [](const CategoryInfo& category) { return category.parentid; },
        [this](const CategoryInfo& category, HTREEITEM parent) -> std::optional<HTREEITEM> {
            // A category that is no menu gets no item: its children go to
            // the top level.
            HTREEITEM item = kNoTreeItem;
            if (category.ismenu) {
                item = tree_.InsertItem(ItemText(category, parent == kNoTreeItem), parent);
                if (item == kNoTreeItem)
                    return std::nullopt;
                // Each top-level item overwrites root_, so it ends as the last top-level item
                // inserted.
                if (parent == kNoTreeItem)
                    root_ = item;
            }
            // A category that is no menu is stored under kNoTreeItem, and that value is returned
            // so its children are inserted at the top level.
            categories_[item] = category;
            return item;
        });
}

void CategoryModel::Clear()
{
    categories_.clear();
    tree_.DeleteAllItems();
    root_ = kNoTreeItem;
}

const CategoryInfo* CategoryModel::Find(HTREEITEM item) const
{
    auto found = categories_.find(item);
    return found == categories_.end() ? nullptr : &found->second;
}

CategoryInfo* CategoryModel::Find(HTREEITEM item)
{
    auto found = categories_.find(item);
    return found == categories_.end() ? nullptr : &found->second;
}

std::vector<HTREEITEM> CategoryModel::EraseBranch(HTREEITEM item)
{
    if (item == kNoTreeItem)
        return {};
    std::vector<HTREEITEM> branch{item};
    // Breadth-first walk: the index runs over the growing vector and appends each item's children.
    // A with children B and C, where B has child D, gives A, B, C, D.
    for (std::size_t next = 0; next < branch.size(); ++next) {
        const std::vector<HTREEITEM> children = tree_.GetChildItems(branch[next]);
        branch.insert(branch.end(), children.begin(), children.end());
    }
    for (HTREEITEM gone : branch)
        categories_.erase(gone);
    // The children are collected first, while the tree still holds them; only the given item is
    // deleted here.
    tree_.DeleteItem(item);
    return branch;
}

bool CategoryModel::IsCategoryItem(HTREEITEM item) const
{
    // A top-level item has no parent, so the project's top item fails this test even though it has
    // a record.
    return item != kNoTreeItem && Find(item) && tree_.GetParentItem(item) != kNoTreeItem;
}

void CategoryModel::ShowItemText(HTREEITEM item)
{
    if (const CategoryInfo* category = Find(item))
        tree_.SetItemText(item, ItemText(*category, tree_.GetParentItem(item) == kNoTreeItem));
}

QString CategoryModel::ItemText(const CategoryInfo& category, bool topLevel)
{
    const QString name = QString::fromStdWString(codepage::AnsiToWide(category.categoryname));
    // Below the top level the count is appended: a category named 种植牙 with wordcount 12 shows as
    // 种植牙(12).
    return topLevel ? name : name + QStringLiteral("(%1)").arg(category.wordcount);
}
