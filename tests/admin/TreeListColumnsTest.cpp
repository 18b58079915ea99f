/*
 * Checks the width arithmetic behind the control's columns, with no widget involved. Fixed columns
 * keep the width they are given. Variable columns share what the fixed ones leave of the client
 * width passed to Add or Fit. Fit spreads a change of width over the variable columns. Add refuses
 * a column past kMaxColumns.
 */
#include "TreeListColumns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr int kVariable = TreeListColumns::kVariableWidth;

int TotalWidth(const TreeListColumns& columns)
{
    int total = 0;
    for (int column = 0; column < columns.Count(); ++column)
        total += columns.Width(column);
    return total;
}

TEST(TreeListColumns, VariableColumnsShareWhatTheFixedOnesLeave)
{
    TreeListColumns columns;
    // The second argument is the client width, and each Add shares it out again over all variable
    // columns: 400 - 100 leaves 300 for the first.
    EXPECT_EQ(columns.Add(100, 400), 0);
    EXPECT_EQ(columns.Add(kVariable, 400), 1);
    EXPECT_EQ(columns.Width(1), 300);
    EXPECT_EQ(columns.Add(kVariable, 400), 2);
    // The remainder of an odd share goes to the last one.
    EXPECT_EQ(columns.Add(kVariable, 401), 3);
    EXPECT_EQ(columns.Width(0), 100);
    EXPECT_EQ(columns.Width(1), 100);
    EXPECT_EQ(columns.Width(2), 100);
    EXPECT_EQ(columns.Width(3), 101);
    EXPECT_TRUE(columns.IsVariable(3));
    EXPECT_FALSE(columns.IsVariable(0));
}

TEST(TreeListColumns, AResizeSharesTheDifferenceAndKeepsADraggedWidth)
{
    TreeListColumns columns;
    for (int i = 0; i < 3; ++i)
        columns.Add(kVariable, 300);
    columns.SetWidth(0, 160);  // the user dragged the first one wider
    columns.SetWidth(1, 40);
    // The three columns add up to 160 + 40 + 100 = 300, so 90 more is shared as 30 each. The
    // dragged widths keep their distance apart.
    columns.Fit(390);
    EXPECT_EQ(columns.Width(0), 190);
    EXPECT_EQ(columns.Width(1), 70);
    EXPECT_EQ(columns.Width(2), 130);
    EXPECT_EQ(TotalWidth(columns), 390);
}

TEST(TreeListColumns, AVariableColumnNeverGetsNarrowerThanItsMinimum)
{
    TreeListColumns columns;
    columns.Add(500, 600);
    columns.Add(kVariable, 600);
    columns.Add(kVariable, 600);
    // 200 is below the fixed 500, so nothing is left: each variable column is held at its minimum
    // and the total passes the client width.
    columns.Fit(200);
    EXPECT_EQ(columns.Width(0), 500);
    EXPECT_EQ(columns.Width(1), TreeListColumns::kMinVariableWidth);
    EXPECT_EQ(columns.Width(2), TreeListColumns::kMinVariableWidth);
    // Growing from a width too small for them gives them all of it back.
    columns.Fit(700);
    EXPECT_EQ(columns.Width(1), 100);
    EXPECT_EQ(columns.Width(2), 100);
}

TEST(TreeListColumns, FixedColumnsIgnoreTheClientWidth)
{
    TreeListColumns columns;
    columns.Add(200, 300);
    columns.Add(200, 300);
    columns.Fit(1000);
    // With no variable column nothing stretches, and the total stays 400 below a client width of
    // 1000.
    EXPECT_EQ(TotalWidth(columns), 400);
}

TEST(TreeListColumns, TheThirtyThirdColumnIsRefused)
{
    TreeListColumns columns;
    for (int i = 0; i < TreeListColumns::kMaxColumns; ++i)
        EXPECT_EQ(columns.Add(kVariable, 2000), i);
    EXPECT_EQ(columns.Add(kVariable, 2000), -1);
    // A fixed width is refused as well once the count is full.
    EXPECT_EQ(columns.Add(50, 2000), -1);
    EXPECT_EQ(columns.Count(), TreeListColumns::kMaxColumns);
}

} // namespace
