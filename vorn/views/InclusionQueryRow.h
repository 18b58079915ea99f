#pragma once

#include <string>

// One URL of an inclusion check, copied by value. The texts are narrow, in
// the program's code page. A new row has id, url and keyword; the check sets
// the other four to "-1" when it starts (no answer yet) and fills them from
// the URL engine.
struct InclusionQueryRow {
    int id = 0;               // the URL's index in the query sheet's list, also its engine id
    std::string title;        // the indexed title, or the page's own
    std::string included;     // "1" indexed, "0" not
    std::string snapshotTime; // the indexed date
    std::string url;          // as entered
    std::string keyword;      // empty when the URL is not ranked
    std::string rank;         // the natural rank in decimal, "-" when not found
};
