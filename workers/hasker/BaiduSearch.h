#pragma once

#include "FindNaturalRankPos.h"
#include "HttpComponent.h"
#include "MyString.h"
#include "Released.h"
#include "ResultBlocks.h"
#include "ResultPageCheck.h"

#include <atomic>
#include <vector>

namespace BAIDUSEARCH_QV {

// The URL engine's reader of one Baidu result page (not the keyword
// engine's reader of the same name): fetches page 1..5 of a keyword, cuts it
// into result blocks by their ids and answers questions about them. It
// belongs to one thread; Stop may come from any other, and from then on
// every operation fails at once.
class IBaiduSearch {
public:
    virtual void Release() = 0;
    virtual void Stop() = 0;
    // Empties the page and the natural list and lets pages be fetched again;
    // a rank resolver once stopped stays stopped.
    virtual void Reset() = 0;
    // True when Baidu answered with its result page; LastOutcome says how
    // the query ended.
    virtual bool Search(const char* keyword, int page) = 0;
    // True when the page has a right-hand promotion block.
    virtual bool Parse() = 0;
    virtual bool GetNaturalLinks(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual bool GetPromotionLinks1(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual bool GetPromotionLinks2(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual bool GetPromotionLinks3(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual bool GetRightTexts(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual bool GetNaturalDates(std::vector<MYSTRING_QV::CMyString>& out) = 0;
    virtual int FindNaturalPosition(const char* pattern) = 0;
    // The rank of `url` over all pages (place on page p + (p-1)*10); -1
    // when no natural link of this page leads to it, or when stopped.
    virtual int FindNaturalRank(const char* url) = 0;
    virtual int FindPromotionPosition(const char* pattern, int* group) = 0;
    // How the last Search ended; NoAnswer before the first, and after a
    // Search that was stopped.
    virtual QueryOutcome LastOutcome() const = 0;

protected:
    IBaiduSearch() = default;
    IBaiduSearch(const IBaiduSearch&) = default;
    IBaiduSearch& operator=(const IBaiduSearch&) = default;
    ~IBaiduSearch() = default;
};

// Null when the reader or its HTTP client or resolver cannot be made.
IBaiduSearch* CreateBaiduSearch();

class CBaiduSearch final : public IBaiduSearch {
public:
    CBaiduSearch(Released<IHttpComponent> http, Released<IFindNaturalRankPos> resolver);
    CBaiduSearch(const CBaiduSearch&) = delete;
    CBaiduSearch& operator=(const CBaiduSearch&) = delete;

    void Release() override;
    void Stop() override;
    void Reset() override;
    bool Search(const char* keyword, int page) override;
    bool Parse() override;
    bool GetNaturalLinks(std::vector<MYSTRING_QV::CMyString>& out) override;
    bool GetPromotionLinks1(std::vector<MYSTRING_QV::CMyString>& out) override;
    bool GetPromotionLinks2(std::vector<MYSTRING_QV::CMyString>& out) override;
    bool GetPromotionLinks3(std::vector<MYSTRING_QV::CMyString>& out) override;
    bool GetRightTexts(std::vector<MYSTRING_QV::CMyString>& out) override;
    bool GetNaturalDates(std::vector<MYSTRING_QV::CMyString>& out) override;
    int FindNaturalPosition(const char* pattern) override;
    int FindNaturalRank(const char* url) override;
    int FindPromotionPosition(const char* pattern, int* group) override;
    QueryOutcome LastOutcome() const override { return outcome_; }

private:
    ~CBaiduSearch() = default;

    Released<IHttpComponent> http_;
    MYSTRING_QV::CMyString page_;  // the last page fetched, ANSI
    std::atomic<bool> stopped_{false};
    CResultBlocks blocks_{page_, stopped_};
    int pageNumber_ = 1;
    QueryOutcome outcome_ = QueryOutcome::NoAnswer;
    Released<IFindNaturalRankPos> resolver_;
};

} // namespace BAIDUSEARCH_QV
