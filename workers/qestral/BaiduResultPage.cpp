#include "BaiduResultPage.h"

#include "HtmlTreeCost.h"
#include "PerlRegex.h"

#include <htmlcxx/html/ParserDom.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

using MYSTRING_QV::CMyString;

namespace {

// Where a value is looked for above an element: the parent first, then
// upwards, at most this many elements.
constexpr std::size_t kAncestorReach = 5;

const char kShowUrlClass[] = "c-showurl";
const char kClassicShowUrlClass[] = "g";
const char kTopUrlClass[] = "ec_url";
const char kRightBlockClass[] = "EC_result EC_im EC_fr EC_PP  EC_idea1017 ";
const char kRightUrlClass[] = "EC_url";
const char kNaturalTitleClass[] = "t";
const char kTopTitleClass[] = "t ec_nowrap EC_PP";
const char kTopFirstBlockClass[] = "EC_result ec_pp_f ec_pp_top ec_first";
const char kTopPpimBlockClass[] = "EC_mr15 EC_ppim_top ec_pp_f EC_result";
const char kTopPpimTitleClass[] = "EC_title";
// Baidu's own marks of a result page.
const char kResultContainerId[] = "content_left";
const char kResultBlockClass[] = "result";
const char kNothingFoundClass[] = "nors";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The text read as a decimal number the way atoi reads it (blanks, a sign,
// digits up to the first other byte), held at the ends of int.
int LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The promotion position a key stands for: its last character as a digit,
// 0 when it is no digit or the key is empty.
int LastDigit(const std::string& key)
{
    return !key.empty() && key.back() >= '0' && key.back() <= '9' ? key.back() - '0' : 0;
}

// An element's attributes, read from its opening tag exactly as written:
// names in lower case, values without their quotes but otherwise untouched
// (a class value keeps its blanks, also a trailing one). The first of two
// attributes of one name counts.
std::map<std::string, std::string> ParseAttributes(std::string_view tag)
{
    std::map<std::string, std::string> attributes;
    std::size_t i = tag.starts_with('<') ? 1 : 0;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i; // the element name
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == '/'))
            ++i;
        if (i >= tag.size() || tag[i] == '>')
            break;
        const std::size_t nameBegin = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '>')
            ++i;
        std::string name(tag.substr(nameBegin, i - nameBegin));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        std::size_t next = i;
        while (next < tag.size() && IsBlank(tag[next]))
            ++next;
        std::string value;
        if (next < tag.size() && tag[next] == '=') {
            i = next + 1;
            while (i < tag.size() && IsBlank(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                value = tag.substr(i, end - i);
                i = end + 1;
            } else {
                const std::size_t valueBegin = i;
                while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>')
                    ++i;
                value = tag.substr(valueBegin, i - valueBegin);
            }
        }
        attributes.emplace(std::move(name), std::move(value));
    }
    return attributes;
}

using HtmlTree = tree<htmlcxx::HTML::Node>;
using TreeNode = tree_node_<htmlcxx::HTML::Node>;

struct Element {
    const TreeNode* node;
    std::map<std::string, std::string> attributes;

    const std::string* Attribute(const char* name) const
    {
        const auto found = attributes.find(name);
        return found == attributes.end() ? nullptr : &found->second;
    }
    bool HasClass(const char* value) const
    {
        const std::string* cls = Attribute("class");
        return cls && *cls == value;
    }
};

// A later value for a key already filed is ignored.
template <class Map>
void Store(Map& map, std::string key, std::string value)
{
    map.emplace(std::move(key), std::move(value));
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a blank-separated class list names `name`.
bool HasClassToken(const std::string& classes, std::string_view name)
{
    for (std::size_t at = 0; at < classes.size();) {
        while (at < classes.size() && IsBlank(classes[at]))
            ++at;
        std::size_t end = at;
        while (end < classes.size() && !IsBlank(classes[end]))
            ++end;
        if (std::string_view(classes).substr(at, end - at) == name)
            return true;
        at = end;
    }
    return false;
}

template <class Map>
std::vector<CMyString> Values(const Map& map)
{
    std::vector<CMyString> values;
    values.reserve(map.size());
    for (const auto& entry : map)
        values.emplace_back(entry.second);
    return values;
}

} // namespace

bool CBaiduResultPage::NumericKeyLess::operator()(const std::string& a, const std::string& b) const
{
    return std::forward_as_tuple(LeadingNumber(a), a) < std::forward_as_tuple(LeadingNumber(b), b);
}

// Walks the document tree once, in document order, keeping the chain of
// elements above the current one.
class CBaiduResultPage::Reader {
public:
    explicit Reader(CBaiduResultPage& page) : page_(page) {}

    void Read(const HtmlTree& tree)
    {
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            const TreeNode* node = it.node;
            while (!chain_.empty() && chain_.back().node != node->parent)
                chain_.pop_back();
            if (!node->data.isTag())
                continue;
            Element element{node, ParseAttributes(node->data.text())};
            Apply(element);
            chain_.push_back(std::move(element));
        }
    }

private:
    void Apply(const Element& element)
    {
        if (IsResultPageMark(element))
            page_.resultPage_ = true;
        const std::string& tag = element.node->data.tagName();
        if (SameLetters(tag, "span") || SameLetters(tag, "div")) {
            if (element.HasClass(kShowUrlClass) || element.HasClass(kClassicShowUrlClass))
                StoreText(page_.naturalTexts_, AncestorId(), element);
            else if (element.HasClass(kTopUrlClass))
                StoreText(page_.topTexts_, AncestorId(), element);
            else if (element.HasClass(kRightBlockClass))
                Store(page_.promotionLinks3_, OwnAttribute(element, "id"), FirstChildHref(element));
            else if (!element.Attribute("class"))
                StoreText(page_.topTexts_, DataClickKey(kTopPpimBlockClass), element);
        } else if (SameLetters(tag, "font")) {
            if (element.HasClass(kRightUrlClass))
                StoreText(page_.rightTexts_, AncestorId(), element);
        } else if (SameLetters(tag, "h3")) {
            if (element.HasClass(kNaturalTitleClass))
                Store(page_.naturalLinks_, ParentId(), FirstChildHref(element));
            else if (element.HasClass(kTopTitleClass))
                StoreIfKeyed(page_.promotionLinks1_, DataClickKey(kTopFirstBlockClass), FirstChildHref(element));
        } else if (SameLetters(tag, "a")) {
            if (element.HasClass(kTopPpimTitleClass))
                StoreIfKeyed(page_.promotionLinks2_, DataClickKey(kTopPpimBlockClass), OwnAttribute(element, "href"));
        }
    }

    // The result container, a numbered result block, or the notice that
    // nothing was found.
    static bool IsResultPageMark(const Element& element)
    {
        const std::string* id = element.Attribute("id");
        const std::string* classes = element.Attribute("class");
        if (id && *id == kResultContainerId)
            return true;
        if (!classes)
            return false;
        return HasClassToken(*classes, kNothingFoundClass) ||
               (id && IsNumber(*id) && HasClassToken(*classes, kResultBlockClass));
    }

    // The element's first child as text: the tag name of a child element,
    // else the child's text exactly as in the page. An address wrapped in a
    // further span gives no text.
    template <class Map>
    static void StoreText(Map& map, const std::optional<std::string>& key, const Element& element)
    {
        const TreeNode* child = element.node->first_child;
        const std::string text = !child ? std::string() : child->data.isTag() ? child->data.tagName() : child->data.text();
        if (key && !SameLetters(text, "span"))
            Store(map, *key, text);
    }

    template <class Map>
    static void StoreIfKeyed(Map& map, const std::optional<std::string>& key, std::string value)
    {
        if (key)
            Store(map, *key, std::move(value));
    }

    static std::string OwnAttribute(const Element& element, const char* name)
    {
        const std::string* value = element.Attribute(name);
        return value ? *value : std::string();
    }

    static std::string FirstChildHref(const Element& element)
    {
        const TreeNode* child = element.node->first_child;
        if (!child || !child->data.isTag())
            return {};
        return OwnAttribute(Element{child, ParseAttributes(child->data.text())}, "href");
    }

    // The chain's elements above the current one, nearest first.
    template <class Visit>
    std::optional<std::string> SearchAncestors(Visit visit) const
    {
        const std::size_t reach = std::min(kAncestorReach, chain_.size());
        for (std::size_t i = 0; i < reach; ++i) {
            if (auto found = visit(chain_[chain_.size() - 1 - i]))
                return found;
        }
        return std::nullopt;
    }

    std::optional<std::string> AncestorId() const
    {
        return SearchAncestors([](const Element& ancestor) -> std::optional<std::string> {
            const std::string* id = ancestor.Attribute("id");
            return id ? std::optional<std::string>(*id) : std::nullopt;
        });
    }

    std::string ParentId() const { return chain_.empty() ? std::string() : OwnAttribute(chain_.back(), "id"); }

    // The last two characters of the data-click value of the nearest block
    // of this class (all of a shorter value).
    std::optional<std::string> DataClickKey(const char* blockClass) const
    {
        return SearchAncestors([blockClass](const Element& ancestor) -> std::optional<std::string> {
            if (!ancestor.HasClass(blockClass))
                return std::nullopt;
            const std::string click = OwnAttribute(ancestor, "data-click");
            return click.substr(click.size() - std::min<std::size_t>(2, click.size()));
        });
    }

    CBaiduResultPage& page_;
    std::vector<Element> chain_;
};

void CBaiduResultPage::Parse(const std::string& page)
{
    // A page too deep or too tangled for the parser reads as a page without
    // results; its tree is never built.
    if (!HtmlTreeCost::Of(page).Affordable())
        return;
    htmlcxx::HTML::ParserDom parser;
    Reader(*this).Read(parser.parseTree(page));
}

std::vector<CMyString> CBaiduResultPage::NaturalLinks() const { return Values(naturalLinks_); }
std::vector<CMyString> CBaiduResultPage::PromotionLinks1() const { return Values(promotionLinks1_); }
std::vector<CMyString> CBaiduResultPage::PromotionLinks2() const { return Values(promotionLinks2_); }
std::vector<CMyString> CBaiduResultPage::PromotionLinks3() const { return Values(promotionLinks3_); }

std::vector<CMyString> CBaiduResultPage::NaturalDates() const
{
    static const CPerlRegex date("20\\d{2}-\\d{1,2}-\\d{1,2}", CPerlRegex::kBounded);
    std::vector<CMyString> dates;
    dates.reserve(naturalTexts_.size());
    for (const auto& [key, text] : naturalTexts_) {
        const auto found = date.SearchRightmost(text);
        dates.emplace_back(found ? std::string(found->Group(text, 0)) : std::string("0000-00-00"));
    }
    return dates;
}

int CBaiduResultPage::FindNaturalPosition(const char* domain) const
{
    if (!domain)
        return -1;
    for (const auto& [key, text] : naturalTexts_) {
        if (text.find(domain) != std::string::npos)
            return LeadingNumber(key);
    }
    return -1;
}

int CBaiduResultPage::FindPromotionPosition(const char* domain, int* side) const
{
    int found = -1;
    int position = -1;
    if (domain) {
        const auto first = [domain](const PromotionMap& map) {
            return std::find_if(map.begin(), map.end(),
                                [domain](const auto& entry) { return entry.second.find(domain) != std::string::npos; });
        };
        if (const auto top = first(topTexts_); top != topTexts_.end()) {
            found = 1;
            position = LastDigit(top->first);
        } else if (const auto right = first(rightTexts_); right != rightTexts_.end()) {
            found = 2;
            position = LastDigit(right->first) + 1;
        }
    }
    if (side)
        *side = found;
    return position;
}
