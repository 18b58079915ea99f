/*
 * Tests for CURLArray, a table of string rows with a fixed column count set at construction, read
 * through a cursor with MoveFirst, MoveNext, IsEnd and GetField. AddRow refuses a row whose field
 * count does not match the table or that holds a null field. A cursor past the last row, or a
 * column outside the range, gives a null field. Pointers from GetField must stay valid while more
 * rows are added.
 */
#include "URLArray.h"

#include "Released.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MYSTRING_QV::CMyString;

Released<CURLArray> NewArray(int columns) { return Released<CURLArray>(new CURLArray(columns)); }

TEST(URLArray, WalksRowsInInsertionOrder)
{
    auto rows = NewArray(3);
    ASSERT_TRUE(rows->AddRow({"1", "a", "x"}));
    // An empty string is a valid field and reads back empty.
    ASSERT_TRUE(rows->AddRow(std::vector<CMyString>{"2", "b", ""}));
    rows->MoveFirst();

    EXPECT_EQ(rows->FieldCount(), 3);
    std::string seen;
    for (; !rows->IsEnd(); rows->MoveNext()) {
        for (int column = 0; column < rows->FieldCount(); ++column)
            seen += std::string(rows->GetField(column)) + "|";
        seen += ";";
    }
    EXPECT_EQ(seen, "1|a|x|;2|b||;");
    rows->MoveNext();  // at the end it stays there
    EXPECT_TRUE(rows->IsEnd());
    EXPECT_EQ(rows->GetField(0), nullptr);
}

TEST(URLArray, FieldOutOfRangeIsNull)
{
    auto rows = NewArray(7);
    ASSERT_TRUE(rows->AddRow({"1", "1", "title", "2014-03-07", "http://a/", "kw", "-1"}));
    rows->MoveFirst();
    EXPECT_EQ(rows->GetField(-1), nullptr);
    EXPECT_EQ(rows->GetField(7), nullptr);
    EXPECT_STREQ(rows->GetField(6), "-1");
}

TEST(URLArray, EmptyIsAtTheEnd)
{
    auto rows = NewArray(9);
    EXPECT_TRUE(rows->IsEnd());
    rows->MoveFirst();
    EXPECT_TRUE(rows->IsEnd());
    EXPECT_EQ(rows->GetField(0), nullptr);
}

TEST(URLArray, CursorStaysAtTheEndWhileRowsAreAdded)
{
    auto rows = NewArray(1);
    ASSERT_TRUE(rows->AddRow({"only"}));
    // A new table's cursor starts at the end, and adding rows does not move it, so MoveFirst is
    // needed before reading.
    EXPECT_TRUE(rows->IsEnd());
    rows->MoveFirst();
    EXPECT_FALSE(rows->IsEnd());
}

TEST(URLArray, RefusesRowsOfTheWrongShape)
{
    auto rows = NewArray(2);
    EXPECT_FALSE(rows->AddRow({"a"}));
    EXPECT_FALSE(rows->AddRow({"a", "b", "c"}));
    // A null field is refused just like a wrong count, and refused rows leave the table empty.
    EXPECT_FALSE(rows->AddRow({"a", nullptr}));
    rows->MoveFirst();
    EXPECT_TRUE(rows->IsEnd());
}

TEST(URLArray, FieldPointersSurviveLaterRows)
{
    auto rows = NewArray(1);
    ASSERT_TRUE(rows->AddRow({"first"}));
    rows->MoveFirst();
    const char* first = rows->GetField(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(rows->AddRow({"more"}));
    EXPECT_STREQ(first, "first");
}

} // namespace
