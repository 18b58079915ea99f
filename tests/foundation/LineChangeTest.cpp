// A user's change of a list applied to the list as it is stored by then.
#include "LineChange.h"
#include "SelectionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct MergeCase {
    const char* name;
    Lines shown;   // what the dialog showed
    Lines edited;  // what the user left
    Lines held;    // what is stored when the change arrives
    Lines merged;
    Lines overridden;
};

TEST(LineChange, AppliesOnlyWhatTheUserChangedToWhatIsHeldNow)
{
    const MergeCase cases[] = {
        // Nothing changed in between: the user's list, in the user's order.
        {"appended", {"a", "b"}, {"a", "b", "c", "d"}, {"a", "b"}, {"a", "b", "c", "d"}, {}},
        {"put in the middle and on top", {"a", "b"}, {"x", "a", "y", "z", "b"}, {"a", "b"}, {"x", "a", "y", "z", "b"}, {}},
        {"taken out", {"a", "b", "c"}, {"a", "c"}, {"a", "b", "c"}, {"a", "c"}, {}},
        {"replaced", {"a", "b"}, {"c"}, {"a", "b"}, {"c"}, {}},
        {"one copy of two taken out: the last", {"a", "b", "a"}, {"b", "a"}, {"a", "b", "a"}, {"a", "b"}, {}},
        {"a second copy", {"a"}, {"a", "a"}, {"a"}, {"a", "a"}, {}},
        // Blank lines are no lines: a blank line stored stays as it is.
        {"blank lines do not count", {"a", "", " "}, {"a"}, {"a", "", "\xA1\xA1"}, {"a", "", "\xA1\xA1"}, {}},
        {"nothing", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}, {}},
        // Another write changed the list meanwhile.
        {"another's line stays", {"a"}, {"a", "b"}, {"a", "x"}, {"a", "b", "x"}, {}},
        {"another's removal stays", {"a", "b"}, {"a", "b", "c"}, {"a"}, {"a", "c"}, {}},
        {"after a line that is gone: at the end", {"a", "b"}, {"a", "c"}, {"x"}, {"x", "c"}, {}},
        {"both put in the same line: once", {"a"}, {"a", "b"}, {"a", "b"}, {"a", "b"}, {}},
        {"both took out the same line", {"a", "b"}, {"a"}, {"a"}, {"a"}, {}},
        {"the user's removal beats another's second copy", {"a", "b"}, {"b"}, {"a", "b", "a"}, {"b"}, {"a"}},
        {"the user's second copy beats another's removal", {"a"}, {"a", "a"}, {}, {"a", "a"}, {"a"}},
        {"the user's one copy beats another's third", {"a", "a"}, {"a"}, {"a", "a", "a"}, {"a"}, {"a"}},
    };
    for (const MergeCase& c : cases) {
        const ListMerge merge = LineChange(c.shown, c.edited).ApplyTo(c.held);
        EXPECT_EQ(merge.lines, c.merged) << c.name;
        EXPECT_EQ(merge.overridden, c.overridden) << c.name;
    }
}

// What the stored rows need: the lines put in, in the user's order, and the
// copies taken out, from the end.
TEST(LineChange, TellsWhatWentInAndWhatWentOut)
{
    const ListMerge merge = LineChange({"a", "b", "a"}, {"y", "b", "x", "y"}).ApplyTo({"a", "b", "a", "z"});
    EXPECT_EQ(merge.lines, (Lines{"y", "b", "x", "y", "z"}));
    EXPECT_EQ(merge.put, (Lines{"y", "x", "y"}));
    EXPECT_EQ(merge.taken, (Lines{"a", "a"}));
}

// Shown, edited and stored lines compare trimmed, blanks around them
// (full-width ones too) being no part of what the user means.
TEST(LineChange, LinesCompareTrimmedWhereverTheyCameFrom)
{
    const std::string fullWidth = "\xA1\xA1";  // U+3000 in the program's code page
    struct Case {
        const char* name;
        Lines shown, edited, held, merged, taken, unmatched;
    };
    const Case cases[] = {
        {"stored with blanks, left as it was", {" a "}, {"a"}, {" a "}, {" a "}, {}, {}},
        {"stored with full-width blanks, left", {fullWidth + "a" + fullWidth}, {"a"}, {fullWidth + "a"}, {fullWidth + "a"}, {}, {}},
        {"two stored copies differing in blanks", {"a", " a"}, {"a", "a"}, {"a", " a"}, {"a", " a"}, {}, {}},
        {"stored with blanks, taken out", {" a ", "b"}, {"b"}, {" a ", "b"}, {"b"}, {" a "}, {}},
        {"put in after a line stored with blanks", {"a"}, {"a", "c"}, {"a\t", "b"}, {"a\t", "c", "b"}, {}, {}},
        {"put in trimmed", {}, {"  c\r"}, {}, {"c"}, {}, {}},
        {"taken out by another first", {"a", "b"}, {"a"}, {"a"}, {"a"}, {}, {"b"}},
        {"taken out, stored cut", {"abc"}, {}, {"ab"}, {"ab"}, {}, {"abc"}},
    };
    for (const Case& c : cases) {
        const ListMerge merge = LineChange(c.shown, c.edited).ApplyTo(c.held);
        EXPECT_EQ(merge.lines, c.merged) << c.name;
        EXPECT_EQ(merge.taken, c.taken) << c.name;
        EXPECT_EQ(merge.unmatched, c.unmatched) << c.name;
    }
}

TEST(LineChange, TextsSplitIntoEveryLineAndJoinBack)
{
    const std::pair<std::string, Lines> cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\nb", {"a", "b"}}, {"a\n", {"a", ""}}, {"\n\nb", {"", "", "b"}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(TextLines(text), lines) << text;
        EXPECT_EQ(JoinedLines(lines), text);
    }
}

TEST(SelectionList, PartsAreTrimmedAndJoinedInTheOrderOfTheirNumbers)
{
    EXPECT_EQ(SelectionParts(" 3, x,0 ,, 12 ,"), (Lines{"3", "x", "0", "12"}));
    EXPECT_EQ(SelectionParts(""), Lines{});
    EXPECT_EQ(SelectionOfParts({"12", "3", "1"}), "1,3,12");
    EXPECT_EQ(SelectionOfParts({}), "");
}

} // namespace
