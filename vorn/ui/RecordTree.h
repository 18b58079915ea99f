#pragma once

#include "MyMFCShellTreeCtrl.h"

#include <optional>
#include <vector>

// Inserts records that name their parent by id as a tree: for each record
// whose parent id is `parentId`, in record order, `insert(record, parent)`
// makes its item, and the records below it follow depth first. `insert`
// answers the item the children go under (kNoTreeItem for the top level),
// or nothing to leave the record and all below it out. A record naming
// itself as its parent is left out, so a bad row cannot walk for ever.
template <class Record, class IdOf, class ParentOf, class Insert>
void InsertRecordTree(const std::vector<Record>& records, int parentId, HTREEITEM parent, IdOf idOf,
                      ParentOf parentOf, Insert insert)
{
    for (const Record& record : records) {
        if (parentOf(record) != parentId || idOf(record) == parentId)
            continue;
        if (const std::optional<HTREEITEM> item = insert(record, parent))
            InsertRecordTree(records, idOf(record), *item, idOf, parentOf, insert);
    }
}
