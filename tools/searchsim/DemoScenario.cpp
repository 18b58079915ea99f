/*
 * Builds a repeatable demo world for the search simulator: the organisation's own sites, media
 * sites and rival clinics, and for each keyword a Baidu result list, promotions, a So360 list and
 * the article pages those results link to. DemoBuilder seeds a separate Prng from each keyword, so
 * one keyword's rankings do not depend on the others. The shared article counter does carry over,
 * so article URLs depend on the order in which keywords are built. Build runs AddKeyword over
 * kKeywords and then AddUnrankedArticles, filling scenario_ and organisation_, which are moved out
 * at the end.
 */
#include "DemoScenario.h"

#include "Prng.h"

#include <algorithm>
#include <cstdio>

namespace searchsim {
namespace {

// Each site's charset and delivery are passed unchanged into every MediaPage served from it.
struct Site {
    const char* host;
    const char* name;
    Charset charset;
    Delivery delivery;
};

const Site kOwnSites[] = {
    {"www.ruihekq.com", "北京瑞禾口腔医院", Charset::Utf8, {true, Framing::Chunked}},
    {"www.ruihe-dental.cn", "瑞禾齿科", Charset::Gbk, {false, Framing::ContentLength}},
};

const Site kMediaSites[] = {
    {"health.jinghuanews.cn", "京华健康网", Charset::Utf8, {true, Framing::Chunked}},
    {"www.yayi365.com", "牙医365", Charset::Gbk, {false, Framing::ContentLength}},
    {"bbs.kouqiangjia.com", "口腔家论坛", Charset::Gbk, {false, Framing::Chunked}},
    {"news.dongfang-daily.cn", "东方日报网", Charset::Utf8, {true, Framing::ContentLength}},
    {"life.beiqing-online.cn", "北青在线", Charset::Utf8, {false, Framing::ContentLength}},
    {"www.jiankangzixun.net", "健康资讯网", Charset::Gbk, {true, Framing::ContentLength}},
    {"zhidao.wenda58.com", "58问答", Charset::Utf8, {false, Framing::UntilClose}},
    {"baike.yiliao120.com", "医疗百科", Charset::Utf8, {true, Framing::Chunked}},
};

struct Rival {
    Site site;
    const char* phone;
};

const Rival kRivals[] = {
    {{"www.meiya-kq.com", "美雅口腔", Charset::Utf8, {true, Framing::Chunked}}, "400-820-3355"},
    {{"www.baiyakq.cn", "佰雅齿科", Charset::Gbk, {false, Framing::ContentLength}}, "010-84561234"},
    {{"www.jiaxin-dental.com", "嘉信口腔", Charset::Utf8, {false, Framing::Chunked}}, "400-006-1212"},
};

const char* const kKeywords[] = {
    "北京种植牙",     "种植牙价格",     "种植牙多少钱一颗", "北京种植牙哪家好", "半口种植牙",     "全口种植牙费用",
    "即刻种植牙",     "微创种植牙",     "进口种植牙品牌",   "老人种植牙",       "种植牙疼吗",     "种植牙能用多久",
    "种植牙后注意事项", "牙齿矫正",     "牙齿矫正多少钱",   "隐形矫正价格",     "北京牙齿矫正哪家好", "儿童牙齿矫正",
    "正畸需要多久",   "烤瓷牙价格",     "全瓷牙多少钱",     "烤瓷牙危害",       "贴面牙",         "牙齿美白",
    "冷光美白牙齿",   "洗牙多少钱",     "补牙多少钱",       "根管治疗费用",     "智齿拔除",       "拔牙后多久可以种牙",
    "牙周炎治疗",     "牙龈出血怎么办", "牙齿松动怎么办",   "北京口腔医院排名", "朝阳口腔医院",   "口腔医院哪家好",
};

const char kOrganisation[] = "瑞禾口腔";
const char kPhone[] = "400-660-8765";
const char kLandline[] = "010-65988765";
const char kAddress[] = "建国路88号";
// Caps the inclusion checks taken from keyword results, so at most 24 of the 36 keywords
// contribute one; AddUnrankedArticles adds its three beyond this cap.
constexpr size_t kMaxUrlChecks = 24;

// Dead is a ranked result whose link is kept but whose page is never registered.
enum class Kind { Own, OwnMedia, Media, Rival, Dead };

// Replaces every "{kw}" with keyword and every "{site}" with site. The search resumes after the
// inserted value, so a value that itself contains a mark is not expanded again, and an empty value
// simply deletes the mark.
std::string Fill(std::string text, const std::string& keyword, const std::string& site)
{
    for (auto [mark, value] : {std::pair<std::string, const std::string&>{"{kw}", keyword}, {"{site}", site}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

template <size_t N>
std::string Pick(const char* const (&options)[N], Prng& prng)
{
    return options[prng.Below(N)];
}

const char* const kMediaTitles[] = {"{kw}的注意事项有哪些_{site}", "{kw}前需要了解的五件事_{site}",
                                    "专家谈{kw}：别被低价迷惑_{site}", "{kw}后如何护理？_{site}",
                                    "{kw}常见误区盘点_{site}"};
const char* const kOwnMediaTitles[] = {"{kw}哪家好？瑞禾口腔专家为您解读_{site}", "北京{kw}推荐：瑞禾口腔_{site}",
                                       "瑞禾口腔：{kw}常见问题解答_{site}"};
const char* const kOwnTitles[] = {"{kw}_北京瑞禾口腔医院官网", "{kw}多少钱-瑞禾口腔", "【瑞禾口腔】{kw}专家团队"};
const char* const kRivalTitles[] = {"{kw}_{site}官网", "{site}{kw}特惠活动进行中"};

const char* const kGeneralParagraphs[] = {
    "近年来，{kw}逐渐成为市民关注的话题。业内专家表示，患者在选择治疗方案前，应先到正规口腔医疗机构进行全面检查，根据自身情况制定方案。",
    "专家提醒，{kw}并不是越便宜越好，材料、医生经验和术后维护都会影响最终效果，市民应警惕低价促销背后的隐患。",
    "治疗后要注意口腔卫生，按时复查。一般来说，良好的护理习惯可以有效延长修复体的使用寿命。",
    "关于{kw}的费用，不同医院之间差异较大，通常与所用材料品牌和手术难度有关，建议多方比较后再做决定。",
};

class DemoBuilder {
public:
    explicit DemoBuilder(std::chrono::sys_days today) : today_(today) {}

    Demo Build()
    {
        organisation_.name = kOrganisation;
        for (const Site& site : kOwnSites)
            organisation_.domains.push_back(std::string(site.host).substr(4));
        organisation_.fingerprints = {kPhone, kLandline, kAddress};
        // Keywords are built in list order; besides the output containers, only the article
        // counter carries over from one keyword to the next.
        for (const char* keyword : kKeywords) {
            organisation_.keywords.push_back(keyword);
            AddKeyword(keyword);
        }
        // Runs after all keywords, so its articles take the highest numbers and its checks come
        // after the capped keyword checks.
        AddUnrankedArticles();
        return Demo{std::move(scenario_), std::move(organisation_)};
    }

private:
    std::chrono::year_month_day Day(int daysAgo) const
    {
        return std::chrono::year_month_day{today_ - std::chrono::days(daysAgo)};
    }

    // Result pages print dates both with and without leading zeros.
    static std::string DateText(std::chrono::year_month_day day, bool padded)
    {
        // Month 3 and day 5 print as "-03-05" when padded and as "-3-5" otherwise; 16 bytes fit a
        // four-digit year in either form.
        char text[16];
        const int year = static_cast<int>(day.year());
        const unsigned month = static_cast<unsigned>(day.month());
        const unsigned dayOfMonth = static_cast<unsigned>(day.day());
        if (padded)
            std::snprintf(text, sizeof text, "%d-%02u-%02u", year, month, dayOfMonth);
        else
            std::snprintf(text, sizeof text, "%d-%u-%u", year, month, dayOfMonth);
        return text;
    }

    std::string ArticleUrl(const Site& site, std::chrono::year_month_day day)
    {
        char month[16];
        std::snprintf(month, sizeof month, "%d%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()));
        // The path is /news/<year><two-digit month>/<number>.html, where the number is 100000 plus
        // the pre-incremented counter: the first article is 100001, and numbers never repeat
        // within one builder.
        return "http://" + std::string(site.host) + "/news/" + month + "/" +
               std::to_string(100000 + ++articles_) + ".html";
    }

    void AddArticle(const std::string& url, const Site& site, const std::string& title, const std::string& date,
                    std::vector<std::string> paragraphs)
    {
        scenario_.AddPage(url, MediaPage{title, site.name, date, std::move(paragraphs), site.charset, site.delivery});
    }

    std::vector<std::string> GeneralParagraphs(const std::string& keyword, Prng& prng) const
    {
        std::vector<std::string> out;
        // Takes three of the four paragraphs in cyclic order from a random start; first = 2 yields
        // paragraphs 2, 3 and 0, so no page repeats a paragraph.
        const size_t first = prng.Below(std::size(kGeneralParagraphs));
        for (size_t i = 0; i < 3; ++i)
            out.push_back(Fill(kGeneralParagraphs[(first + i) % std::size(kGeneralParagraphs)], keyword, ""));
        return out;
    }

    // The organisation's contact lines; each page carries one or two of them.
    std::vector<std::string> ContactParagraphs(Prng& prng) const
    {
        const std::string lines[] = {std::string("医院地址：北京市朝阳区") + kAddress + "（地铁大望路站C口）。",
                                     std::string("预约咨询电话：") + kPhone + "（免费）。",
                                     std::string("门诊电话：") + kLandline + "，周一至周日 8:30-20:00。"};
        const size_t first = prng.Below(3);
        std::vector<std::string> out{lines[first]};
        if (prng.Chance(50))
            out.push_back(lines[(first + 1) % 3]);
        return out;
    }

    NaturalResult MakeResult(Kind kind, const std::string& keyword, Prng& prng, bool fresh)
    {
        // The media site, day, date padding, image flag and general paragraphs are drawn before
        // the switch for every kind. Reordering these draws would change every later result of the
        // keyword.
        const Site& media = kMediaSites[prng.Below(std::size(kMediaSites))];
        // Fresh results are dated today; otherwise the age comes from Below(600) shifted by one,
        // so it is never today.
        const std::chrono::year_month_day day = Day(fresh ? 0 : 1 + static_cast<int>(prng.Below(600)));
        const std::string date = DateText(day, prng.Chance(50));
        NaturalResult result;
        result.date = date;
        result.withImage = prng.Chance(6);
        std::vector<std::string> paragraphs = GeneralParagraphs(keyword, prng);
        switch (kind) {
        case Kind::Own: {
            // The first own site is used when Chance(70) holds, the second otherwise.
            const Site& own = kOwnSites[prng.Chance(70) ? 0 : 1];
            result.title = Fill(Pick(kOwnTitles, prng), keyword, own.name);
            result.target = "http://" + std::string(own.host) + "/xiangmu/" + prng.Hex(6) + ".html";
            // Own pages, like OwnMedia pages below, get contact lines appended; these carry the
            // phone, landline and address that make up the organisation's fingerprints.
            result.snippet = Fill("北京瑞禾口腔医院，专注{kw}十余年，主任医师亲诊，预约电话", keyword, "") + kPhone + "...";
            for (std::string& line : ContactParagraphs(prng))
                paragraphs.push_back(std::move(line));
            AddArticle(result.target, own, result.title, date, std::move(paragraphs));
            break;
        }
        case Kind::OwnMedia:
            result.title = Fill(Pick(kOwnMediaTitles, prng), keyword, media.name);
            result.target = ArticleUrl(media, day);
            result.snippet = Fill("据了解，北京瑞禾口腔医院开展{kw}项目已有十余年，拥有多名经验丰富的主任医师...", keyword, "");
            // Places the organisation paragraph after the first general paragraph, so it reads
            // second on the page.
            paragraphs.insert(paragraphs.begin() + 1, Fill("据了解，北京瑞禾口腔医院开展{kw}项目已有十余年，拥有多名经验丰富的主任医师。", keyword, ""));
            for (std::string& line : ContactParagraphs(prng))
                paragraphs.push_back(std::move(line));
            AddArticle(result.target, media, result.title, date, std::move(paragraphs));
            break;
        case Kind::Media:
        case Kind::Dead:
            result.title = Fill(Pick(kMediaTitles, prng), keyword, media.name);
            result.target = ArticleUrl(media, day);
            result.snippet = Fill("{kw}是很多人关心的问题。专家表示，选择正规医院、了解治疗过程和术后护理，对效果非常重要...", keyword, "");
            // Only media and dead results set the display markup; the other kinds keep its
            // default.
            result.display = prng.Chance(4) ? DisplayMarkup::NestedSpan : DisplayMarkup::Text;
            if (kind == Kind::Media) // a dead result keeps its link, but its page is gone
                AddArticle(result.target, media, result.title, date, std::move(paragraphs));
            break;
        case Kind::Rival: {
            const Rival& rival = kRivals[prng.Below(std::size(kRivals))];
            result.title = Fill(Pick(kRivalTitles, prng), keyword, rival.site.name);
            result.target = "http://" + std::string(rival.site.host) + "/" + prng.Hex(8) + ".html";
            result.snippet = Fill("{site}{kw}，正规资质，专家坐诊，限时优惠中...", keyword, rival.site.name);
            // A rival's page ends with the rival's own phone number, not the organisation's.
            paragraphs.push_back(Fill("如需了解{kw}详情，欢迎致电{site}咨询热线：", keyword, rival.site.name) + rival.phone + "。");
            AddArticle(result.target, rival.site, result.title, date, std::move(paragraphs));
            break;
        }
        }
        return result;
    }

    std::vector<Kind> RankKinds(Prng& prng) const
    {
        // A keyword ranks 12 plus Below(39) results. The roll bands out of 100 are: under 12
        // OwnMedia, 12 to 61 Media, 62 to 81 Rival, 82 and 83 Dead, and 84 upward Media again, so
        // Media takes 66 of the 100 values.
        std::vector<Kind> kinds(12 + prng.Below(39));
        for (Kind& kind : kinds) {
            const size_t roll = prng.Below(100);
            kind = roll < 12 ? Kind::OwnMedia : roll < 62 ? Kind::Media : roll < 82 ? Kind::Rival : roll < 84 ? Kind::Dead : Kind::Media;
        }
        // The first two overrides land within the first page; the third may land anywhere in the
        // list. They run in this order, so a later Own can overwrite the OwnMedia just placed.
        const size_t firstPage = std::min<size_t>(kinds.size(), Scenario::kResultsPerPage);
        if (prng.Chance(70))
            kinds[prng.Below(firstPage)] = Kind::OwnMedia;
        if (prng.Chance(65))
            kinds[prng.Below(firstPage)] = Kind::Own;
        if (prng.Chance(40))
            kinds[prng.Below(kinds.size())] = Kind::Own;
        return kinds;
    }

    Promotion MakePromotion(bool own, const std::string& keyword, Prng& prng)
    {
        // The own promotion always uses the first own site; any other promotion picks a rival at
        // random.
        const Site& site = own ? kOwnSites[0] : kRivals[prng.Below(std::size(kRivals))].site;
        Promotion promotion;
        promotion.title = own ? keyword + "_瑞禾口腔_主任医师亲诊" : Fill("{site}-{kw}限时优惠", keyword, site.name);
        promotion.target = "http://" + std::string(site.host) + "/zt/" + prng.Hex(6) + ".html?from=baidu";
        promotion.snippet = own ? std::string("瑞禾口腔，十余年口腔诊疗经验，预约电话") + kPhone + "。"
                                : Fill("{site}专业{kw}，正规资质，预约即享优惠。", keyword, site.name);
        promotion.displayUrl = std::string(site.host);
        // A promotion's landing page is dated today with padding and holds the snippet plus one
        // offer paragraph.
        AddArticle(promotion.target, site, promotion.title, DateText(Day(0), true),
                   {promotion.snippet, Fill("现在预约{kw}，可享受免费口腔检查一次。", keyword, "")});
        return promotion;
    }

    std::vector<Promotion> Promotions(size_t count, bool withOwn, const std::string& keyword, Prng& prng)
    {
        // When no own promotion is wanted, ownAt equals count, an index the loop never reaches.
        // For example, count 3 with an own promotion and Below giving 1 makes the second promotion
        // the organisation's.
        const size_t ownAt = withOwn && count > 0 ? prng.Below(count) : count;
        std::vector<Promotion> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(MakePromotion(i == ownAt, keyword, prng));
        return out;
    }

    std::vector<So360Result> So360Results(const KeywordResults& results, Prng& prng) const
    {
        // Takes at most the first 15 natural results and shuffles them with a Fisher–Yates pass
        // driven by prng. The loop below keeps up to 10, so the So360 list reorders the Baidu top
        // results.
        std::vector<NaturalResult> pool(results.natural.begin(),
                                        results.natural.begin() + static_cast<long>(std::min<size_t>(results.natural.size(), 15)));
        for (size_t i = pool.size(); i > 1; --i)
            std::swap(pool[i - 1], pool[prng.Below(i)]);
        std::vector<So360Result> out;
        for (size_t i = 0; i < pool.size() && i < 10; ++i) {
            So360Result item{pool[i].title, pool[i].target, pool[i].snippet, pool[i].date, {}};
            // A substring match on the first own host is enough to grant the four sitelinks under
            // that site.
            if (item.target.find(kOwnSites[0].host) != std::string::npos) {
                const std::string home = std::string("http://") + kOwnSites[0].host;
                item.sitelinks = {{"种植牙", home + "/zhongzhiya/"}, {"牙齿矫正", home + "/jiaozheng/"},
                                  {"专家团队", home + "/zhuanjia/"}, {"来院路线", home + "/luxian/"}};
            }
            out.push_back(std::move(item));
        }
        return out;
    }

    void AddKeyword(const std::string& keyword)
    {
        // Seeding from the keyword makes every draw for it repeat between runs, as long as the
        // draw order below is kept.
        Prng prng(keyword);
        KeywordResults results;
        // Only the first OwnMedia result can be dated today: the flag is cleared once checkUrl is
        // set. When Chance(60) fails, none is.
        bool freshOwnMedia = prng.Chance(60);
        std::string checkUrl;
        IndexedEntry checkEntry;
        for (Kind kind : RankKinds(prng)) {
            const bool fresh = kind == Kind::OwnMedia && freshOwnMedia;
            results.natural.push_back(MakeResult(kind, keyword, prng, fresh));
            // The first OwnMedia result becomes the keyword's inclusion check, and its title, date
            // and snippet are kept as the entry the index answers with.
            if (kind == Kind::OwnMedia && checkUrl.empty()) {
                freshOwnMedia = false;
                checkUrl = results.natural.back().target;
                checkEntry = {results.natural.back().title, results.natural.back().date, results.natural.back().snippet};
            }
        }
        // The own promotion goes on top when this holds. On the right it appears only when it is
        // not on top and Chance(40) holds; that draw is made only when ownOnTop is false. Top gets
        // 0 to 3 promotions, right 0 to 4.
        const bool ownOnTop = prng.Chance(55);
        results.top = Promotions(prng.Below(4), ownOnTop, keyword, prng);
        results.right = Promotions(prng.Below(5), !ownOnTop && prng.Chance(40), keyword, prng);
        results.topMarkup = prng.Chance(50) ? TopMarkup::EcFirst : TopMarkup::PpimTop;
        results.minPageBytes = 60000 + prng.Below(60000);

        // Keywords without an OwnMedia result, and all keywords after the cap is reached, add no
        // check. For a checked URL, Chance(70) decides whether it is indexed; otherwise the
        // inclusion page must report it as not found.
        if (!checkUrl.empty() && organisation_.urlChecks.size() < kMaxUrlChecks) {
            organisation_.urlChecks.push_back({checkUrl, keyword});
            if (prng.Chance(70))
                scenario_.AddIndexed(checkUrl, checkEntry);
        }
        // The So360 list is built before results is moved into the scenario on the next line.
        scenario_.Add360Keyword(keyword, So360Results(results, prng));
        scenario_.AddKeyword(keyword, std::move(results));
    }

    // Articles that rank for none of the keywords: indexed or not, their
    // rank stays unknown.
    void AddUnrankedArticles()
    {
        // A fixed seed keeps these three articles the same across runs; they are dated 0 to 89
        // days back and are never linked from any result list.
        Prng prng(std::string_view("unranked"));
        for (int i = 0; i < 3; ++i) {
            const Site& media = kMediaSites[prng.Below(std::size(kMediaSites))];
            const std::string keyword = kKeywords[prng.Below(std::size(kKeywords))];
            const std::chrono::year_month_day day = Day(static_cast<int>(prng.Below(90)));
            const std::string date = DateText(day, true);
            const std::string title = Fill(Pick(kOwnMediaTitles, prng), keyword, media.name);
            const std::string url = ArticleUrl(media, day);
            std::vector<std::string> paragraphs = GeneralParagraphs(keyword, prng);
            for (std::string& line : ContactParagraphs(prng))
                paragraphs.push_back(std::move(line));
            // Only the first article is indexed, with its first paragraph as the snippet; the
            // paragraph is copied here before AddArticle moves the paragraphs.
            if (i == 0)
                scenario_.AddIndexed(url, {title, date, paragraphs.front()});
            AddArticle(url, media, title, date, std::move(paragraphs));
            // All three articles are checked, regardless of kMaxUrlChecks.
            organisation_.urlChecks.push_back({url, keyword});
        }
    }

    std::chrono::sys_days today_;
    Scenario scenario_;
    DemoOrganisation organisation_;
    // Shared by all keywords and promotions so that ArticleUrl numbers stay unique.
    int articles_ = 0;
};

} // namespace

Demo MakeDemo(std::chrono::sys_days today)
{
    return DemoBuilder(today).Build();
}

std::vector<std::string> AddKeywordCopies(Demo& demo, int count)
{
    const std::vector<std::string>& base = demo.organisation.keywords;
    std::vector<std::string> copies;
    for (int i = 0; i < count; ++i) {
        // Copy i takes base[i % size] with the suffix i+1. With the 36 demo keywords, i = 36 gives
        // the first keyword followed by "37".
        const std::string& like = base[size_t(i) % base.size()];
        copies.push_back(like + std::to_string(i + 1));
        // A copy gets copies of the original's Baidu and So360 results where they exist.
        // organisation.keywords is never changed, so the reference base stays valid throughout the
        // loop.
        if (const KeywordResults* results = demo.scenario.FindKeyword(like))
            demo.scenario.AddKeyword(copies.back(), *results);
        if (const auto* results = demo.scenario.Find360Keyword(like))
            demo.scenario.Add360Keyword(copies.back(), *results);
    }
    return copies;
}

} // namespace searchsim
