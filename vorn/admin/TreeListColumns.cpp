/*
 * Keeps the tree-list's column widths. Add appends a column and refits, SetWidth records a width
 * the user set, and Fit hands the room the fixed columns leave to the variable ones through
 * Spread, which holds each at kMinVariableWidth or more.
 */
#include "TreeListColumns.h"

#include <algorithm>

int TreeListColumns::Add(int width, int clientWidth)
{
    if (Count() >= kMaxColumns)
        return -1;
    const bool variable = width < 0;
    columns_.push_back({variable ? kMinVariableWidth : width, variable});
    if (variable) {
        // A new variable column takes an equal share: the others give up theirs.
        for (Column& column : columns_)
            if (column.variable)
                column.width = kMinVariableWidth;
    }
    Fit(clientWidth);
    return Count() - 1;
}

void TreeListColumns::SetWidth(int column, int width)
{
    if (column >= 0 && column < Count())
        columns_[std::size_t(column)].width = std::max(0, width);
}

void TreeListColumns::Fit(int clientWidth)
{
    int fixed = 0;
    int variable = 0;
    int variableCount = 0;
    for (const Column& column : columns_) {
        (column.variable ? variable : fixed) += column.width;
        variableCount += column.variable ? 1 : 0;
    }
    if (variableCount == 0)
        return;
    // The target is never below the minimum for every variable column: with a client width of 200
    // and a fixed column of 100, one new variable column of 16 is asked to grow by 84, to 100.
    const int wanted = std::max(clientWidth - fixed, variableCount * kMinVariableWidth);
    Spread(wanted - variable);
}

void TreeListColumns::Spread(int change)
{
    int left = int(std::count_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.variable; }));
    for (Column& column : columns_) {
        if (!column.variable)
            continue;
        // Dividing by the columns still to go hands the remainder to the last: a change of 10 over
        // three columns gives 3, then 3, then 4.
        const int share = change / left--;
        change -= share;
        column.width = std::max(kMinVariableWidth, column.width + share);
    }
}
