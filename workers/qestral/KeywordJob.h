#pragma once

#include "BaiduSearch.h"
#include "FindWordURLCallBack.h"
#include "FindWordsInPage.h"
#include "HttpComponent.h"
#include "MyString.h"
#include "So360Search.h"
#include "WordEvents.h"
#include "WordInfoStore.h"

#include <atomic>
#include <vector>

// What a run of the keyword engine lends each of its jobs. The lists and
// switches are fixed before the run starts; only the stop flag changes.
struct KeywordRun {
    CWordInfoStore& store;
    const CWordEvents& events;
    const std::atomic<int>& stopFlag;
    const bool use360;
    const std::vector<MYSTRING_QV::CMyString>& fingerprints;
    const std::vector<MYSTRING_QV::CMyString>& domains;
    IFindWordURLCallBack* urlCallback;
};

// The objects of one attempt, fresh for it and owned by the engine. The
// engine's controller may stop any of them while the job uses them.
struct KeywordTools {
    BAIDUSEARCH_QV::IBaiduSearch* searcher = nullptr;
    FIND_WORD_IN_PAGE_QV::IFindWordsInPage* finder = nullptr;
    C360SEARCH_QV::I360Search* check360 = nullptr;
    IHttpComponent* resolver = nullptr;
};

// One attempt at one keyword, on its worker thread: reads the keyword's
// Baidu result page, stores where the customer's domains rank, follows the
// promotion links, has the natural result pages (and optionally the 360
// results) searched for fingerprints and stores every link.
class CKeywordJob {
public:
    CKeywordJob(const KeywordRun& run, int keywordId, const KeywordTools& tools);

    // True when the attempt reached its end; false when a result page could
    // not be had (of Baidu, or of 360 Search when it is on), a result link
    // got no answer, or the attempt was stopped.
    // The keyword's findings and links of an earlier attempt go first, so
    // that what the tables hold after a true comes from this one attempt.
    bool Execute();
    // Why the attempt failed (program code page); empty when it did not, or
    // when it was stopped.
    const MYSTRING_QV::CMyString& Failure() const { return failure_; }
    // What a time-out of the attempt is told as: the search engine it was
    // waiting for answered too slowly (program code page).
    MYSTRING_QV::CMyString TimeOutReason() const;

private:
    bool Stopped() const { return run_.stopFlag != 0; }
    void Say(const char* stepUtf8) const;
    MYSTRING_QV::CMyString ContestRank() const;
    MYSTRING_QV::CMyString NaturalRank() const;
    std::vector<MYSTRING_QV::CMyString> Resolve(const std::vector<MYSTRING_QV::CMyString>& links);
    bool SearchFingerprints(const std::vector<MYSTRING_QV::CMyString>& naturalLinks);
    bool Fail(const char* reasonUtf8);
    bool Fail(const MYSTRING_QV::CMyString& reason);
    // A 360 check that was started ends before the attempt does.
    void StopCheck360() const;
    // Result links that got no answer: they could not be followed.
    int UnfollowedLinks() const;
    bool Got360ResultPage();
    void StorePromotionRows(int group, const std::vector<MYSTRING_QV::CMyString>& links,
                            const std::vector<MYSTRING_QV::CMyString>& targets) const;
    void StoreNaturalRows(const std::vector<MYSTRING_QV::CMyString>& links) const;
    void Store360Result() const;

    const KeywordRun& run_;
    const int id_;
    const KeywordTools tools_;
    MYSTRING_QV::CMyString name_;
    MYSTRING_QV::CMyString failure_;
    // The search engine the attempt waits for (UTF-8): 360 Search once only
    // its result page is missing, else Baidu.
    const char* awaitedEngine_;
    // What the fingerprint search found, one entry per natural link.
    std::vector<char> found_;
    // Whether each natural link got an answer, and how many promotion links
    // did not: a link without an answer could not be followed.
    std::vector<char> answered_;
    int unansweredPromotions_ = 0;
    std::vector<MYSTRING_QV::CMyString> targets_;
    std::vector<MYSTRING_QV::CMyString> dates_;
};

// The host part of a URL: any scheme ("http://", "HTTPS://", …) is dropped,
// then everything from the first "/".
MYSTRING_QV::CMyString HostOfUrl(const char* url);
