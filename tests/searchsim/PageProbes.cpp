/*
 * Reads served search pages in two ways. ProbeKeywordPage parses the HTML into an htmlcxx tree and
 * files texts and links into maps keyed by ancestor ids or data-click suffixes. The other public
 * functions run PCRE2 patterns over the raw text. Attribute reads attribute values from raw tag
 * text. Nested counts same-name opening and closing tags to find where a block ends. Patterns used
 * often are compiled once as function statics, and each Find overwrites the pattern's own match
 * data.
 */
#include "PageProbes.h"

// 8-bit code units: subjects are matched byte by byte, so UTF-8 and GBK text both pass through
// unchanged.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <htmlcxx/html/ParserDom.h>

#include <stdexcept>

namespace {

// ---- the DOM reader of the keyword page ----

using Dom = tree<htmlcxx::HTML::Node>;
using Element = Dom::iterator;

// How many parents AncestorId and DataClickKey climb before giving up.
constexpr int kAncestorLimit = 5;
const char kPpimBlock[] = "EC_mr15 EC_ppim_top ec_pp_f EC_result";
const char kEcFirstBlock[] = "EC_result ec_pp_f ec_pp_top ec_first";
// Compared whole against the class value, so the double blank and the trailing blank must be
// served exactly.
const char kRightBlock[] = "EC_result EC_im EC_fr EC_PP  EC_idea1017 ";

// The attribute's value exactly as written. htmlcxx's own attribute()
// trims the value, which would lose the trailing blank that one of the
// readers' class values ends with.
std::optional<std::string> Attribute(Element element, const char* name)
{
    const std::string& tag = element->text();
    // Skips the tag name: the scan starts at the first blank, slash or '>' after it.
    size_t at = tag.find_first_of(" \t\r\n/>");
    while (at < tag.size()) {
        at = tag.find_first_not_of(" \t\r\n/", at);
        // Reaching '>' or the end of the tag means the attribute is absent.
        if (at == std::string::npos || tag[at] == '>')
            return std::nullopt;
        const size_t nameEnd = tag.find_first_of(" \t\r\n=/>", at);
        const std::string attribute = tag.substr(at, nameEnd - at);
        at = nameEnd;
        std::string value;
        if (at < tag.size() && tag[at] == '=') {
            ++at;
            // A quoted value runs to the next instance of the same quote character, so it may hold
            // blanks and the other kind of quote.
            if (tag[at] == '"' || tag[at] == '\'') {
                const size_t close = tag.find(tag[at], at + 1);
                value = tag.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                const size_t end = tag.find_first_of(" \t\r\n>", at);
                value = tag.substr(at, end - at);
                at = end;
            }
        }
        // Names compare case-insensitively and the first attribute of that name wins; one written
        // without '=' gives an empty value.
        if (strcasecmp(attribute.c_str(), name) == 0)
            return value;
    }
    return std::nullopt;
}

// Only the first child counts: a text child gives its text and a tag child gives its tag name, so
// a nested span yields "span", which File then refuses.
std::string FirstChildText(const Dom& dom, Element element)
{
    if (dom.number_of_children(element) == 0)
        return {};
    Element child = dom.begin(element);
    return child->isTag() ? child->tagName() : child->text();
}

// Href of the first child when that child is a tag, else empty.
std::string FirstChildHref(const Dom& dom, Element element)
{
    if (dom.number_of_children(element) == 0)
        return {};
    Element child = dom.begin(element);
    return child->isTag() ? Attribute(child, "href").value_or("") : "";
}

// Climbs at most five parents and returns the nearest id found; the element's own id is never
// looked at.
std::optional<std::string> AncestorId(const Dom& dom, Element element)
{
    Element at = element;
    for (int i = 0; i < kAncestorLimit; ++i) {
        at = dom.parent(at);
        // The root's parent has a null node, which ends the climb.
        if (!at.node)
            return std::nullopt;
        if (auto id = Attribute(at, "id"))
            return id;
    }
    return std::nullopt;
}

// Climbs to the nearest of up to five parents whose class equals blockClass exactly and returns
// the last two characters of its data-click. E.g. "x01" gives "01", while a one-character value
// comes back whole. Parents with other classes do not stop the climb.
std::optional<std::string> DataClickKey(const Dom& dom, Element element, const char* blockClass)
{
    Element at = element;
    for (int i = 0; i < kAncestorLimit; ++i) {
        at = dom.parent(at);
        if (!at.node)
            return std::nullopt;
        if (Attribute(at, "class") == blockClass) {
            const std::string click = Attribute(at, "data-click").value_or("");
            return click.size() < 2 ? click : click.substr(click.size() - 2);
        }
    }
    return std::nullopt;
}

bool IsTag(Element element, const char* name)
{
    return strcasecmp(element->tagName().c_str(), name) == 0;
}

// Skips elements without a key and values equal to "span", which come from a span first child;
// emplace keeps the first value for a repeated key.
void File(std::map<std::string, std::string>& map, const std::optional<std::string>& key, const std::string& value)
{
    if (key && value != "span")
        map.emplace(*key, value);
}

// ---- PCRE2 with the readers' patterns ----

class Pattern {
public:
    // Whole match as byte offsets [start, end), plus capture group 1, or empty when the group did
    // not take part.
    struct Hit {
        size_t start;
        size_t end;
        std::string group1;
    };

    Pattern(const std::string& pattern, uint32_t options)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), PCRE2_ZERO_TERMINATED, options, &error,
                              &offset, nullptr);
        if (!code_)
            throw std::runtime_error("bad pattern " + pattern);
        // Match data sized for this pattern's groups and owned by the object, so each Find reuses
        // it.
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pattern()
    {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Searches from byte offset `from`. A negative rc, meaning no match or an error, gives
    // nullopt; rc above 1 means group 1 was captured.
    std::optional<Hit> Find(std::string_view subject, size_t from = 0) const
    {
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0, data_,
                                   nullptr);
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        Hit hit{ovector[0], ovector[1], {}};
        if (rc > 1 && ovector[2] != PCRE2_UNSET)
            hit.group1 = std::string(subject.substr(ovector[2], ovector[3] - ovector[2]));
        return hit;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

// DOTALL lets '.' cross line breaks, as tags and blocks in the pages do.
constexpr uint32_t kSingleLine = PCRE2_DOTALL;
constexpr uint32_t kSingleLineIgnoreCase = PCRE2_DOTALL | PCRE2_CASELESS;

// An item or block: from an opening match, walk the opening and closing
// tags of the same name until the first level closes.
std::optional<std::pair<size_t, size_t>> Nested(std::string_view text, const Pattern& opening, const Pattern& tags,
                                                size_t from)
{
    auto open = opening.Find(text, from);
    if (!open)
        return std::nullopt;
    // Depth starts at 1 for the opening. Each tag hit adds one, or removes one when its second
    // character is '/'. E.g. '<table id="1"><table></table></table>' goes 2, 1, 0, and the span
    // ends at the outer close. Running out of tags first gives nullopt.
    int depth = 1;
    for (size_t at = open->end; depth > 0;) {
        auto tag = tags.Find(text, at);
        if (!tag)
            return std::nullopt;
        depth += text[tag->start + 1] == '/' ? -1 : 1;
        at = tag->end;
        if (depth == 0)
            return std::make_pair(open->start, tag->end);
    }
    return std::nullopt;
}

// Each search restarts where the last tag was cut, so text joined by a cut can form a new tag;
// e.g. "a<b<c>d>e" loses "<b<c>" and leaves "ad>e".
std::string StripHtml(std::string text)
{
    static const Pattern kTag("<.*?>", kSingleLine);
    for (auto tag = kTag.Find(text); tag; tag = kTag.Find(text, tag->start))
        text.erase(tag->start, tag->end - tag->start);
    // Entities are replaced one kind after another. Since &lt; is handled before &amp;, "&amp;lt;"
    // ends as "&lt;". Searching on from one past each replacement keeps "&amp;amp;" at "&amp;".
    for (auto [entity, value] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&nbsp;", " "}})
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), value);
    return text;
}

} // namespace

// Visits every tag in document order and files it by tag name and exact class value; tags matching
// no rule are ignored. Each map keeps the first value per key.
KeywordPageProbe ProbeKeywordPage(const std::string& html)
{
    htmlcxx::HTML::ParserDom parser;
    const Dom dom = parser.parseTree(html);
    KeywordPageProbe probe;
    for (Element element = dom.begin(); element != dom.end(); ++element) {
        if (!element->isTag())
            continue;
        const std::optional<std::string> cls = Attribute(element, "class");
        if (IsTag(element, "span") || IsTag(element, "div")) {
            if (cls == "c-showurl" || cls == "g")
                File(probe.naturalTexts, AncestorId(dom, element), FirstChildText(dom, element));
            else if (cls == "ec_url")
                File(probe.topTexts, AncestorId(dom, element), FirstChildText(dom, element));
            else if (cls == kRightBlock)
                File(probe.links3, Attribute(element, "id").value_or(""), FirstChildHref(dom, element));
            else if (!cls)
                File(probe.topTexts, DataClickKey(dom, element, kPpimBlock), FirstChildText(dom, element));
        } else if (IsTag(element, "font") && cls == "EC_url") {
            File(probe.rightTexts, AncestorId(dom, element), FirstChildText(dom, element));
        } else if (IsTag(element, "h3") && cls == "t") {
            // Keyed by the direct parent's id, not the nearest ancestor's; a parent without an id
            // files under the empty key.
            File(probe.naturalLinks, Attribute(dom.parent(element), "id").value_or(""), FirstChildHref(dom, element));
        } else if (IsTag(element, "h3") && cls == "t ec_nowrap EC_PP") {
            File(probe.links1, DataClickKey(dom, element, kEcFirstBlock), FirstChildHref(dom, element));
        } else if (IsTag(element, "a") && cls == "EC_title") {
            File(probe.links2, DataClickKey(dom, element, kPpimBlock), Attribute(element, "href").value_or(""));
        }
    }
    return probe;
}

// Needs a meta tag with charset=utf-8, quotes optional and case ignored, after a bare "<head>" and
// before some later "</head>". A charset given only in a Content-Type header does not count.
bool DeclaresUtf8(const std::string& page)
{
    static const Pattern kCharset("<head>.*?<meta[^>]*charset=\"?utf-8\"?.*</head>", kSingleLineIgnoreCase);
    return kCharset.Find(page).has_value();
}

// The opening pattern needs a blank before id= and the quoted id, so id "2" does not match
// id="22". E.g. tag "table" with id "22" gives the first such opening through its matching
// "</table>".
std::optional<std::string> Block(const std::string& page, const std::string& tag, const std::string& id)
{
    const Pattern opening("<" + tag + "[^<>]*? id=\"" + id + "\"[^<>]*?>", kSingleLine);
    const Pattern tags("<" + tag + "|</" + tag + ">", kSingleLine);
    auto span = Nested(page, opening, tags, 0);
    if (!span)
        return std::nullopt;
    return page.substr(span->first, span->second - span->first);
}

std::string FirstHref(const std::string& block)
{
    // Group 1 is the text between the first href's double quotes; single-quoted or unquoted hrefs
    // are not seen.
    static const Pattern kHref("<a[^<>]*?href=\"(.*?)\"[^<>]*?>", kSingleLine);
    auto hit = kHref.Find(block);
    return hit ? hit->group1 : "about:blank";
}

std::string FirstAnchorText(const std::string& block)
{
    // The lazy group stops at the first "</a>"; its text then has its tags and entities removed.
    static const Pattern kAnchor("<a[^<>]*?>(.*?)</a>", kSingleLine);
    auto hit = kAnchor.Find(block);
    return hit ? StripHtml(hit->group1) : "";
}

std::string RightMostDate(const std::string& block)
{
    // One- or two-digit month and day after a 20xx year. The search resumes after each hit, so the
    // last date in the block is kept.
    static const Pattern kDate("20\\d{2}-\\d{1,2}-\\d{1,2}", 0);
    std::string last;
    for (auto hit = kDate.Find(block); hit; hit = kDate.Find(block, hit->end))
        last = block.substr(hit->start, hit->end - hit->start);
    return last;
}

std::string TitleElement(const std::string& page)
{
    static const Pattern kTitle("<title[^<>]*?>(.*?)</title>", kSingleLine);
    auto hit = kTitle.Find(page);
    return hit ? StripHtml(hit->group1) : "";
}

// Needs both the "first" and "last" items; without either it returns nothing. Items are taken in
// turn from "first", each search limited to text before "last" so no item can swallow it. The
// "last" item is then read on the whole page.
std::vector<std::string> So360Urls(const std::string& page)
{
    static const Pattern kFirst("<li\\s*id=\"first\"\\sclass=\"res-list\">", kSingleLineIgnoreCase);
    static const Pattern kLast("<li\\s*id=\"last\"\\sclass=\"res-list\">", kSingleLineIgnoreCase);
    static const Pattern kItem("<li[^<>]*class=\"res-list\">", kSingleLineIgnoreCase);
    static const Pattern kLi("<li|</li>", kSingleLineIgnoreCase);
    static const Pattern kLink("<a[^<>]+href=\"(http://[^\\s]+)\"[^<>]*>", kSingleLineIgnoreCase);

    std::vector<std::string> urls;
    auto first = kFirst.Find(page);
    auto last = kLast.Find(page);
    if (!first || !last)
        return urls;
    auto take = [&](std::string_view text, size_t from) -> std::optional<size_t> {
        auto item = Nested(text, kItem, kLi, from);
        if (!item)
            return std::nullopt;
        if (auto link = kLink.Find(text.substr(item->first, item->second - item->first)); link && !link->group1.empty())
            urls.push_back(link->group1);
        return item->second;
    };
    const std::string_view beforeLast(page.data(), last->start);
    // Stops when no further item closes before the last item.
    for (std::optional<size_t> at = first->start; at; at = take(beforeLast, *at)) {
    }
    take(page, last->start);
    return urls;
}
