#include "KeywordJob.h"

#include "AnsiText.h"
#include "FetchPage.h"
#include "LocalTime.h"
#include "PageFetchPool.h"

#include <algorithm>
#include <cctype>

using MYSTRING_QV::CMyString;

namespace {

const char kNoDate[] = "0000-00-00";
const char kNone[] = "-";

CMyString OrNone(CMyString text) { return text.empty() ? CMyString(kNone) : text; }

CMyString LocalTimeText()
{
    const platform::LocalTime now = platform::LocalTimeNow();
    CMyString text;
    text.Format("%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute, now.second);
    return text;
}

// Appends `entry`, with "," before every entry but the first.
void AppendEntry(CMyString& list, const CMyString& entry)
{
    if (!list.empty())
        list += ",";
    list += entry;
}

bool IsSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

const char kBaidu[] = "百度";
const char k360[] = "360搜索";

// Why a search engine's result page could not be had: the step of its fetch
// that failed, or None when what came was no result page.
CMyString SearchFailureText(const char* engineUtf8, FetchFailure failure)
{
    const std::string engine(engineUtf8);
    const std::string unreachable = "无法连接" + engine + "：";
    switch (failure) {
    case FetchFailure::Connect: return AnsiText((unreachable + "连接失败").c_str());
    case FetchFailure::Answer: return AnsiText((unreachable + engine + "没有返回结果页").c_str());
    case FetchFailure::Body: return AnsiText((unreachable + "结果页未能收完").c_str());
    case FetchFailure::None: break;
    }
    return AnsiText((engine + "返回的不是结果页（可能需要安全验证）").c_str());
}

} // namespace

CMyString HostOfUrl(const char* url)
{
    CMyString host(url);
    const size_t scheme = host.find("://");
    if (scheme != std::string::npos && scheme > 0 &&
        std::all_of(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(scheme), IsSchemeChar))
        host.erase(0, scheme + 3);
    const size_t slash = host.find('/');
    if (slash != std::string::npos)
        host.erase(slash);
    return host;
}

CKeywordJob::CKeywordJob(const KeywordRun& run, int keywordId, const KeywordTools& tools)
    : run_(run), id_(keywordId), tools_(tools), awaitedEngine_(kBaidu)
{
}

CMyString CKeywordJob::TimeOutReason() const
{
    return AnsiText((std::string(awaitedEngine_) + "响应超时").c_str());
}

void CKeywordJob::Say(const char* stepUtf8) const
{
    run_.events.KeywordMessage(name_, AnsiText(stepUtf8));
}

// A stopped attempt names no reason: the stop says it all.
bool CKeywordJob::Fail(const char* reasonUtf8) { return Fail(AnsiText(reasonUtf8)); }

bool CKeywordJob::Fail(const CMyString& reason)
{
    if (!Stopped())
        failure_ = reason;
    return false;
}

bool CKeywordJob::Execute()
{
    if (Stopped() || !tools_.searcher || !tools_.finder || !tools_.check360 || !tools_.resolver)
        return false;
    run_.store.ClearFindings(id_);
    name_ = run_.store.KeywordName(id_);
    Say(" 开始处理0");
    if (!tools_.searcher->Search(name_.c_str())) {
        if (!Stopped())
            Say(" 抓网页失败跳过");
        return Fail(SearchFailureText(kBaidu, tools_.searcher->GetSearchFailure()));
    }
    if (!tools_.searcher->Parse()) {
        if (Stopped())
            return false;
        Say(" 百度返回的不是结果页，跳过");
        return Fail(SearchFailureText(kBaidu, FetchFailure::None));
    }
    run_.store.SetColumn(id_, CWordInfoStore::Column::SearchTime, LocalTimeText());

    Say(" 正在获取排名1");
    run_.store.SetColumn(id_, CWordInfoStore::Column::ContestRank, ContestRank());
    run_.store.SetColumn(id_, CWordInfoStore::Column::NaturalRank, NaturalRank());
    run_.events.Ranked(id_);

    std::vector<CMyString> promotion[3];
    tools_.searcher->GetPromotionLinks1(&promotion[0]);
    tools_.searcher->GetPromotionLinks2(&promotion[1]);
    tools_.searcher->GetPromotionLinks3(&promotion[2]);
    Say(" 获取推广链接跳转地址2");
    std::vector<CMyString> promotionTargets[3];
    for (int group = 0; group < 3; ++group)
        promotionTargets[group] = Resolve(promotion[group]);

    Say(" 获取百度自然排名链接3");
    std::vector<CMyString> natural;
    if (!tools_.searcher->GetNaturalLinks(&natural)) {
        if (!Stopped())
            Say(" 获取自然排名链接失败跳过");
        return Fail("百度结果页无法读取");
    }
    Say(" 正在采集信息指纹4");
    if (run_.fingerprints.empty())
        run_.events.Message(AnsiText("没有输入信息指纹 !"));
    if (Stopped() || !SearchFingerprints(natural))
        return Fail("采集信息指纹未能完成");
    if (const int unfollowed = UnfollowedLinks()) {
        if (!Stopped()) {
            CMyString text = AnsiText(" 结果链接无法打开");
            text << unfollowed << AnsiText("个，跳过");
            run_.events.KeywordMessage(name_, text);
        }
        StopCheck360();
        return Fail("无法连接百度：结果链接无法打开");
    }
    if (run_.use360 && !Got360ResultPage())
        return false;

    for (int group = 0; group < 3; ++group)
        StorePromotionRows(group + 1, promotion[group], promotionTargets[group]);
    StoreNaturalRows(natural);
    if (run_.use360)
        Store360Result();
    if (!Stopped())
        Say(" 处理完成5");
    return true;
}

// Promotion links the resolver got no answer for, and natural links none
// of whose fetches got one.
int CKeywordJob::UnfollowedLinks() const
{
    return unansweredPromotions_ + static_cast<int>(std::count(answered_.begin(), answered_.end(), 0));
}

CMyString CKeywordJob::ContestRank() const
{
    CMyString text;
    for (const CMyString& domain : run_.domains) {
        int side = -1;
        const int position = tools_.searcher->FindPromotionPosition(domain.c_str(), &side);
        if (position == -1 || (side != 1 && side != 2))
            continue;
        CMyString entry = AnsiText(side == 1 ? "顶部第" : "右侧第");
        entry << position;
        AppendEntry(text, entry);
    }
    return OrNone(text);
}

CMyString CKeywordJob::NaturalRank() const
{
    CMyString text;
    for (const CMyString& domain : run_.domains) {
        const int position = tools_.searcher->FindNaturalPosition(domain.c_str());
        if (position <= 0)
            continue;
        CMyString entry = AnsiText("第");
        entry << position;
        AppendEntry(text, entry);
    }
    return OrNone(text);
}

// Where each link leads, one after the other on the one resolver; a link
// that answered without a redirect target (or with one of a single
// character) leads to itself. Once the run is stopped the rest is not
// fetched.
std::vector<CMyString> CKeywordJob::Resolve(const std::vector<CMyString>& links)
{
    std::vector<CMyString> targets;
    targets.reserve(links.size());
    for (const CMyString& link : links) {
        if (Stopped()) {
            targets.push_back(link);
            continue;
        }
        bool answered = false;
        const CMyString location = RedirectTarget(*tools_.resolver, link.c_str(), &answered);
        unansweredPromotions_ += answered ? 0 : 1;
        targets.push_back(location.size() >= 2 ? location : link);
    }
    return targets;
}

// The natural result pages are searched, and the 360 results when asked
// for, side by side. The 360 check is always waited for, also when the
// search was stopped, so that its threads end before the engine frees it.
bool CKeywordJob::SearchFingerprints(const std::vector<CMyString>& naturalLinks)
{
    tools_.finder->SetWords(&run_.fingerprints);
    tools_.finder->SetUrls(&naturalLinks);
    tools_.finder->SetCallback(0, run_.urlCallback);
    tools_.finder->Start();
    if (run_.use360) {
        tools_.check360->SetKeyword(name_.c_str());
        for (const CMyString& fingerprint : run_.fingerprints)
            tools_.check360->AddFingerprint(fingerprint.c_str());
        tools_.check360->Start();
    }
    if (!tools_.finder->Wait()) {
        StopCheck360();
        return false;
    }
    tools_.finder->GetFoundFlags(&found_);
    tools_.finder->GetAnsweredFlags(&answered_);
    tools_.finder->GetUrls(&targets_);
    tools_.searcher->GetNaturalDates(&dates_);
    run_.store.SetColumn(id_, CWordInfoStore::Column::InfoTrace, OrNone(JoinFoundPlaces(found_)));
    return true;
}

void CKeywordJob::StopCheck360() const
{
    if (!run_.use360)
        return;
    tools_.check360->Stop();
    tools_.check360->Wait();
}

void CKeywordJob::StorePromotionRows(int group, const std::vector<CMyString>& links,
                                     const std::vector<CMyString>& targets) const
{
    std::vector<CWordInfoStore::UrlRow> rows;
    for (size_t i = 0; i < links.size(); ++i) {
        CWordInfoStore::UrlRow& row = rows.emplace_back();
        row.rankPosition = group;
        row.grade = static_cast<int>(i + 1);
        row.baiduUrl = links[i];
        row.rawUrl = targets[i];
        row.domain = HostOfUrl(targets[i].c_str());
    }
    run_.store.AddUrlRows(id_, rows);
}

// The dates come from the address lines, a list of their own: a link
// without one gets the reader's value for a missing date.
void CKeywordJob::StoreNaturalRows(const std::vector<CMyString>& links) const
{
    std::vector<CWordInfoStore::UrlRow> rows;
    for (size_t i = 0; i < links.size(); ++i) {
        CWordInfoStore::UrlRow& row = rows.emplace_back();
        row.grade = static_cast<int>(i + 1);
        row.baiduUrl = links[i];
        row.rawUrl = i < targets_.size() ? targets_[i] : links[i];
        row.domain = HostOfUrl(row.rawUrl.c_str());
        row.urlTime = i < dates_.size() ? dates_[i] : CMyString(kNoDate);
        row.haveFingerprint = i < found_.size() && found_[i] ? 1 : 0;
    }
    run_.store.AddUrlRows(id_, rows);
}

// Waits for the 360 check: the keyword is checked only when both engines
// gave a result page.
bool CKeywordJob::Got360ResultPage()
{
    awaitedEngine_ = k360;
    tools_.check360->Wait();
    if (tools_.check360->GotResultPage())
        return true;
    if (!Stopped())
        Say(" 360搜索结果页无法读取，跳过");
    return Fail(SearchFailureText(k360, tools_.check360->GetSearchFailure()));
}

void CKeywordJob::Store360Result() const
{
    CMyString result;
    tools_.check360->GetResult(&result);
    run_.store.SetColumn(id_, CWordInfoStore::Column::InfoTrace360, OrNone(result));
}
