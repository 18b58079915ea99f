/*
 * Tests ElementEnd, which scans a text from a start index just past an opening tag, counting each
 * further "<name" as one level deeper and each "</name>" as one level out. It returns the index
 * just past the matching close, or nullopt when the text ends first. TagCase decides whether tag
 * case must match.
 */
#include "ElementEnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ElementEnd, CountsNestingUpToTheMatchingClose)
{
    struct Case {
        std::string text; // the element's content on, after its opening tag
        const char* name;
        TagCase tagCase;
        std::optional<std::size_t> end;
    };
    const std::string nested = "<tr><td><table><tr></tr></table></td></tr></table>";
    // "x</table>" is 9 characters, so 9 is the index just past the close; in the nested case the
    // inner table opens and closes before the outer close ends the string.
    const Case cases[] = {
        {"x</table>", "table", TagCase::Exact, 9},
        {nested + "<p>after</p></table>", "table", TagCase::Exact, nested.size()},
        {"<table></table>", "table", TagCase::Exact, std::nullopt}, // the text ends first
        {"x</TABLE></table>", "table", TagCase::Exact, 17},
        {"x</TABLE></table>", "table", TagCase::Ignore, 9},
        {"<LI>a</Li></li>", "li", TagCase::Ignore, 15},
        {"<link rel=x></li></li>", "li", TagCase::Ignore, 22}, // any "<li" opens a level
        {"</li >", "li", TagCase::Ignore, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElementEnd(c.text, 0, c.name, c.tagCase), c.end) << c.text;
}

TEST(ElementEnd, StartsWhereTheOpeningTagEnds)
{
    const std::string page = "<div id=\"a\"><div></div></div><div></div>";
    // Start 12 is just past `<div id="a">`; the inner `<div></div>` ends at 23 and the outer close
    // at 29.
    EXPECT_EQ(ElementEnd(page, 12, "div", TagCase::Exact), 29u);
    // A start past the end of the text gives nullopt.
    EXPECT_EQ(ElementEnd(page, page.size() + 1, "div", TagCase::Exact), std::nullopt);
}

} // namespace
