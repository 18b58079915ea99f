#pragma once

#include "DataRecords.h"
#include "MyMFCShellTreeCtrl.h"

#include <QString>

#include <map>
#include <vector>

// The current project's categories as the tree shows them: each tree item's
// category record, and the item of the project's top category. The frame's
// UI thread is its only writer.
class CategoryModel {
public:
    explicit CategoryModel(CMyMFCShellTreeCtrl& tree) : tree_(tree) {}

    // Fills the tree from the loaded categories (load order), starting with
    // the top categories. A category that is no menu gets no item: its
    // children go to the tree's top level.
    void Build(const std::vector<CategoryInfo>& categories);
    // Empties the model and the tree.
    void Clear();

    const CategoryInfo* Find(HTREEITEM item) const;
    CategoryInfo* Find(HTREEITEM item);
    void Set(HTREEITEM item, const CategoryInfo& category) { categories_[item] = category; }
    // Forgets the item's category and every category below it, and takes
    // their items out of the tree: a category goes with its branch. The
    // items, the given one first.
    std::vector<HTREEITEM> EraseBranch(HTREEITEM item);

    HTREEITEM RootItem() const { return root_; }
    // An item below the top level: a category of the project, not the
    // project's own top item.
    bool IsCategoryItem(HTREEITEM item) const;

    // Shows the record's name, with its word count below the top level.
    void ShowItemText(HTREEITEM item);
    static QString ItemText(const CategoryInfo& category, bool topLevel);

private:
    CMyMFCShellTreeCtrl& tree_;
    std::map<HTREEITEM, CategoryInfo> categories_;
    HTREEITEM root_ = kNoTreeItem;
};
