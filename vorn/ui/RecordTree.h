#pragma once

#include "MyMFCShellTreeCtrl.h"

#include <optional>
#include <unordered_map>
#include <vector>

// Inserts records that name their parent by id as a tree: for each record
// whose parent id is `rootId`, in record order, `insert(record, parent)`
// makes its item, and the records below it follow depth first. `insert`
// answers the item the children go under (kNoTreeItem for the top level),
// or nothing to leave the record and all below it out. Each record is
// inserted once at most, so bad rows (a record naming itself or a
// descendant as its parent) cannot walk for ever; the children are looked up
// in one index, so thousands of records build in linear time.
template <class Record, class IdOf, class ParentOf, class Insert>
void InsertRecordTree(const std::vector<Record>& records, int rootId, HTREEITEM root, IdOf idOf, ParentOf parentOf,
                      Insert insert)
{
    std::unordered_map<int, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < records.size(); ++i)
        children[parentOf(records[i])].push_back(i);
    std::vector<bool> inserted(records.size(), false);
    auto walk = [&](auto& self, int parentId, HTREEITEM parent) -> void {
        auto found = children.find(parentId);
        if (found == children.end())
            return;
        for (std::size_t i : found->second) {
            if (inserted[i])
                continue;
            inserted[i] = true;
            if (const std::optional<HTREEITEM> item = insert(records[i], parent))
                self(self, idOf(records[i]), *item);
        }
    };
    walk(walk, rootId, root);
}
