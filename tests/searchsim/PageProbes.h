#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The structures the engines' page readers look for, written from their
// rules (element names, exact class values, ids, data-click keys, and the
// regular expressions the readers use), so the served pages are checked
// against the readers rather than against the page generator.

// The keyword page as the DOM reader files it: each map from key to the
// first value given for it.
struct KeywordPageProbe {
    std::map<std::string, std::string> naturalTexts;  // span/div "c-showurl" or "g", by ancestor id
    std::map<std::string, std::string> topTexts;      // "ec_url" by ancestor id; bare spans in "ppim" blocks by data-click
    std::map<std::string, std::string> rightTexts;    // font "EC_url" by ancestor id
    std::map<std::string, std::string> naturalLinks;  // h3 "t" by the parent's id
    std::map<std::string, std::string> links1;        // h3 "t ec_nowrap EC_PP" by data-click
    std::map<std::string, std::string> links2;        // a "EC_title" by data-click
    std::map<std::string, std::string> links3;        // right blocks by their own id
};
KeywordPageProbe ProbeKeywordPage(const std::string& html);

// The regular-expression readers (PCRE2, the patterns as the readers use them).
bool DeclaresUtf8(const std::string& page);

// The block of the element with this id ("table", "td" or "div"), nested
// elements of the same name counted; nullopt when there is none.
std::optional<std::string> Block(const std::string& page, const std::string& tag, const std::string& id);
std::string FirstHref(const std::string& block);        // "about:blank" when none
std::string FirstAnchorText(const std::string& block);  // tags stripped
std::string RightMostDate(const std::string& block);    // "" when none
std::string TitleElement(const std::string& page);

// The result URLs of a 360 page, in item order.
std::vector<std::string> So360Urls(const std::string& page);
