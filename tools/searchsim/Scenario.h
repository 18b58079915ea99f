#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the fixture search server answers: the script a test or the demo
// writes before the server starts. All texts are UTF-8; a page in GBK is
// converted when it is written out. Every member has an initializer, so a
// designated initializer names only the fields it needs.
namespace searchsim {

enum class Framing {
    ContentLength,
    Chunked,
    UntilClose, // no length at all: the body ends when the server closes
};

// How a page travels: gzip is applied only when the request accepts it.
struct Delivery {
    bool gzip = false;
    Framing framing = Framing::ContentLength;
    std::size_t chunkSize = 4096;
};

struct Hosts {
    std::string baidu = "www.baidu.com";
    std::string so360 = "www.so.com";
};

// How a natural result shows its address line. A nested span is what some
// results carry; a reader that takes the first child's text gets no address
// from it.
enum class DisplayMarkup { Text, NestedSpan };

struct NaturalResult {
    std::string title{};
    std::string target{};     // where the result's redirect link leads
    std::string date{};       // printed after the address ("2014-3-7"); empty: none
    std::string snippet{};
    std::string displayUrl{}; // empty: made from the target
    DisplayMarkup display = DisplayMarkup::Text;
    bool withImage = false; // a thumbnail, which nests a table (or row) in the block
};

// The two markups of the promotion blocks above the natural results: the
// "ec_first" block with an h3 title and an "ec_url" address, and the
// "ppim" block with an "EC_title" link and a bare span address.
enum class TopMarkup { EcFirst, PpimTop };

struct Promotion {
    std::string title{};
    std::string target{};     // where the promotion's redirect link leads
    std::string snippet{};
    std::string displayUrl{}; // empty: the target's host
};

struct KeywordResults {
    // In rank order. The keyword page shows the first ten; the ranked pages
    // (pn=0..40) show ten each, the last one as many as are left.
    std::vector<NaturalResult> natural{};
    std::vector<Promotion> top{};   // at most kMaxTopPromotions
    std::vector<Promotion> right{}; // at most kMaxRightPromotions
    TopMarkup topMarkup = TopMarkup::EcFirst;
    std::size_t minPageBytes = 0; // pad result pages with script data to this size
};

struct SiteLink {
    std::string title{};
    std::string url{};
};

struct So360Result {
    std::string title{};
    std::string target{}; // linked directly, as 360 pages do
    std::string snippet{};
    std::string date{};
    std::vector<SiteLink> sitelinks{}; // a nested list inside the item
};

// UTF-8 pages declare their charset in a meta element; GBK pages carry no
// charset meta at all (only the Content-Type header names it).
enum class Charset { Utf8, Gbk };

struct MediaPage {
    std::string title{}; // the title element and the heading, as given
    std::string site{};  // site name in the page's header and footer
    std::string date{};
    std::vector<std::string> paragraphs{};
    Charset charset = Charset::Utf8;
    Delivery delivery{};
};

// The first result of an "inurl:" query for an indexed URL.
struct IndexedEntry {
    std::string title{};
    std::string date{}; // empty: the entry shows no date
    std::string snippet{};
};

struct Redirect {
    std::string location{}; // sent as given, so relative targets work too
    int status = 302;
};

class Scenario {
public:
    static constexpr std::size_t kMaxTopPromotions = 9;    // block ids 3001..3009
    static constexpr std::size_t kMaxRightPromotions = 10; // block ids bdfs0..bdfs9
    static constexpr std::size_t kResultsPerPage = 10;
    static constexpr int kRankedPages = 5;

    explicit Scenario(Hosts hosts = {});

    // Throws std::invalid_argument when a promotion list is too long.
    void AddKeyword(const std::string& keyword, KeywordResults results);
    void Add360Keyword(const std::string& keyword, std::vector<So360Result> results);
    void AddPage(std::string_view url, MediaPage page);
    void AddRedirect(std::string_view url, Redirect redirect);
    // URLs without an entry are answered as not indexed.
    void AddIndexed(std::string_view url, IndexedEntry entry);
    // Result pages of both engines; default gzip and chunked, as the engines'
    // real pages come.
    void SetResultDelivery(Delivery delivery);

    const Hosts& hosts() const { return hosts_; }
    const Delivery& resultDelivery() const { return resultDelivery_; }
    const std::map<std::string, KeywordResults>& keywords() const { return keywords_; }

    const KeywordResults* FindKeyword(const std::string& keyword) const;
    const std::vector<So360Result>* Find360Keyword(const std::string& keyword) const;
    const MediaPage* FindPage(const std::string& requestKey) const;
    const Redirect* FindRedirect(const std::string& requestKey) const;
    const IndexedEntry* FindIndexed(std::string_view url) const;

    // Every host a client of this scenario may be sent to: both engines
    // first, then the hosts of pages, redirects and result targets.
    std::vector<std::string> ServedHosts() const;

    // The URLs the engines request and the links the pages hand out.
    std::string KeywordUrl(std::string_view keyword) const;
    std::string RankedUrl(std::string_view keyword, int page) const; // page 1..5
    std::string InclusionUrl(std::string_view url) const;
    std::string So360Url(std::string_view keyword) const;
    std::string NaturalLink(std::string_view target) const;
    std::string PromotionLink(std::string_view target) const;
    // Fault patterns for every search of one engine: Baidu's "/s" (keyword,
    // ranked and inclusion queries alike) and 360 Search's "/s".
    std::string BaiduSearches() const;
    std::string So360Searches() const;

private:
    Hosts hosts_;
    Delivery resultDelivery_{true, Framing::Chunked};
    std::map<std::string, KeywordResults> keywords_;
    std::map<std::string, std::vector<So360Result>> keywords360_;
    std::map<std::string, MediaPage> pages_;        // by request key
    std::map<std::string, Redirect> redirects_;     // by request key
    std::map<std::string, IndexedEntry> indexed_;   // by inclusion key
};

} // namespace searchsim
