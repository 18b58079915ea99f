#include "CategoryModel.h"

#include "CodePage.h"

void CategoryModel::Build(const std::vector<CategoryInfo>& categories)
{
    BuildBelow(categories, 0, kNoTreeItem);
}

void CategoryModel::BuildBelow(const std::vector<CategoryInfo>& categories, int parentId, HTREEITEM parent)
{
    for (const CategoryInfo& category : categories) {
        // A record that names itself as its parent would be walked for ever.
        if (category.parentid != parentId || category.categoryid == parentId)
            continue;
        HTREEITEM item = kNoTreeItem;
        if (category.ismenu) {
            item = tree_.InsertItem(ItemText(category, parent == kNoTreeItem), parent);
            if (item == kNoTreeItem)
                continue;
            if (parent == kNoTreeItem)
                root_ = item;
        }
        categories_[item] = category;
        BuildBelow(categories, category.categoryid, item);
    }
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

bool CategoryModel::IsCategoryItem(HTREEITEM item) const
{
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
    return topLevel ? name : name + QStringLiteral("(%1)").arg(category.wordcount);
}
