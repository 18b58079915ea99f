#pragma once

#include <cstddef>
#include <vector>

// The column widths of the tree-list. A column given a width keeps it; a
// column without one is variable: the variable columns share the width the
// fixed ones leave, at least kMinVariableWidth each. When the client width
// changes, the difference is shared out among the variable columns, so a
// width the user dragged stays as far apart from the others as it was.
class TreeListColumns {
public:
    static constexpr int kMaxColumns = 32;
    static constexpr int kMinVariableWidth = 16;
    static constexpr int kVariableWidth = -1;

    // Appends a column (width kVariableWidth for a variable one) and shares
    // the client width anew; -1 when there are kMaxColumns already.
    int Add(int width, int clientWidth);
    // The user set a column's width; it stays fixed or variable as it was.
    void SetWidth(int column, int width);
    // Shares the client width among the variable columns, keeping their
    // differences.
    void Fit(int clientWidth);

    int Count() const { return int(columns_.size()); }
    int Width(int column) const { return columns_.at(std::size_t(column)).width; }
    bool IsVariable(int column) const { return columns_.at(std::size_t(column)).variable; }

private:
    struct Column {
        int width;
        bool variable;
    };
    // Adds `change` to the variable columns, evenly, the remainder to the last.
    void Spread(int change);

    std::vector<Column> columns_;
};
