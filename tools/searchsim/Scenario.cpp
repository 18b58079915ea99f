#include "Scenario.h"

#include "LinkToken.h"
#include "Url.h"

#include <cctype>
#include <set>
#include <stdexcept>

namespace searchsim {
namespace {

// An "inurl:" query matches with or without scheme and closing slash.
std::string InclusionKey(std::string_view url)
{
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.front())))
        url.remove_prefix(1);
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.back())))
        url.remove_suffix(1);
    if (url.starts_with("http://"))
        url.remove_prefix(7);
    if (url.ends_with('/'))
        url.remove_suffix(1);
    return std::string(url);
}

// Returns a pointer into the map itself, or nullptr when the key is absent.
template <typename Map>
const typename Map::mapped_type* Find(const Map& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

Scenario::Scenario(Hosts hosts) : hosts_(std::move(hosts)) {}

void Scenario::AddKeyword(const std::string& keyword, KeywordResults results)
{
    // Both limits are checked before storing, so a rejected call leaves any earlier entry for the
    // keyword in place.
    if (results.top.size() > kMaxTopPromotions)
        throw std::invalid_argument("at most 9 top promotions per keyword");
    if (results.right.size() > kMaxRightPromotions)
        throw std::invalid_argument("at most 10 right promotions per keyword");
    // A second call for the same keyword replaces the first, as do repeated calls in the other Add
    // methods.
    keywords_[keyword] = std::move(results);
}

void Scenario::Add360Keyword(const std::string& keyword, std::vector<So360Result> results)
{
    keywords360_[keyword] = std::move(results);
}

void Scenario::AddPage(std::string_view url, MediaPage page)
{
    pages_[RequestKey(url)] = std::move(page);
}

void Scenario::AddRedirect(std::string_view url, Redirect redirect)
{
    redirects_[RequestKey(url)] = std::move(redirect);
}

void Scenario::AddIndexed(std::string_view url, IndexedEntry entry)
{
    indexed_[InclusionKey(url)] = std::move(entry);
}

void Scenario::SetResultDelivery(Delivery delivery)
{
    resultDelivery_ = delivery;
}

const KeywordResults* Scenario::FindKeyword(const std::string& keyword) const
{
    return Find(keywords_, keyword);
}

const std::vector<So360Result>* Scenario::Find360Keyword(const std::string& keyword) const
{
    return Find(keywords360_, keyword);
}

const MediaPage* Scenario::FindPage(const std::string& requestKey) const
{
    return Find(pages_, requestKey);
}

const Redirect* Scenario::FindRedirect(const std::string& requestKey) const
{
    return Find(redirects_, requestKey);
}

const IndexedEntry* Scenario::FindIndexed(std::string_view url) const
{
    return Find(indexed_, InclusionKey(url));
}

std::vector<std::string> Scenario::ServedHosts() const
{
    std::set<std::string> others;
    auto addUrl = [&](std::string_view url) {
        // Empty and relative URLs (leading '/') name no host of their own and are skipped.
        if (!url.empty() && url.front() != '/')
            others.insert(HostOf(url));
    };
    // A request key starts with its host, so the text before the first '/' is taken; a key without
    // '/' is taken whole.
    auto addKey = [&](const std::string& key) { others.insert(key.substr(0, key.find('/'))); };

    for (const auto& [key, page] : pages_)
        addKey(key);
    for (const auto& [key, redirect] : redirects_) {
        addKey(key);
        // Only absolute locations add a host. A relative one stays on the redirect's own host,
        // which addKey has already added.
        if (redirect.location.find("://") != std::string::npos)
            addUrl(redirect.location);
    }
    for (const auto& [keyword, results] : keywords_) {
        for (const auto& result : results.natural)
            addUrl(result.target);
        for (const auto* side : {&results.top, &results.right})
            for (const auto& promotion : *side)
                addUrl(promotion.target);
    }
    for (const auto& [keyword, results] : keywords360_) {
        for (const auto& result : results) {
            addUrl(result.target);
            for (const auto& link : result.sitelinks)
                addUrl(link.url);
        }
    }
    for (const auto& [url, entry] : indexed_)
        addUrl(url);

    // Both engines come first and appear once. The other hosts follow in the set's sorted order,
    // without duplicates.
    std::vector<std::string> hosts{hosts_.baidu, hosts_.so360};
    for (const auto& host : others)
        if (host != hosts_.baidu && host != hosts_.so360)
            hosts.push_back(host);
    return hosts;
}

std::string Scenario::KeywordUrl(std::string_view keyword) const
{
    return "http://" + hosts_.baidu + "/s?wd=" + PercentEncode(keyword);
}

std::string Scenario::RankedUrl(std::string_view keyword, int page) const
{
    // Page 1 gives pn=0 and page 5 gives pn=40, which the Router reads as offsets.
    return KeywordUrl(keyword) + "&pn=" + std::to_string(page * 10 - 10);
}

std::string Scenario::InclusionUrl(std::string_view url) const
{
    // The whole "inurl:" query, colon included, goes through PercentEncode.
    return KeywordUrl("inurl:" + std::string(url));
}

std::string Scenario::BaiduSearches() const
{
    // The trailing '*' makes this a prefix pattern that covers keyword, ranked and inclusion
    // queries together.
    return "http://" + hosts_.baidu + "/s?*";
}

std::string Scenario::So360Searches() const
{
    return "http://" + hosts_.so360 + "/s?*";
}

std::string Scenario::So360Url(std::string_view keyword) const
{
    return "http://" + hosts_.so360 + "/s?ie=utf-8&q=" + PercentEncode(keyword);
}

std::string Scenario::NaturalLink(std::string_view target) const
{
    // Natural results link through /link, promotions through /baidu.php; the Router answers both
    // by decoding the token and redirecting.
    return "http://" + hosts_.baidu + "/link?url=" + EncodeLinkToken(target);
}

std::string Scenario::PromotionLink(std::string_view target) const
{
    return "http://" + hosts_.baidu + "/baidu.php?url=" + EncodeLinkToken(target);
}

} // namespace searchsim
