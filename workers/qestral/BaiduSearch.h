#pragma once

#include "BaiduResultPage.h"
#include "FetchPage.h"
#include "HttpComponent.h"
#include "MyString.h"

#include <atomic>
#include <vector>

namespace BAIDUSEARCH_QV {

// The Baidu result page of one keyword, fetched and read once. Calling
// order: Search, Parse, then the getters and searches; Stop may come from
// another thread at any time, after which every call gives false, -1 or
// nothing; Release last.
class IBaiduSearch {
public:
    virtual void Release() = 0;
    virtual void Stop() = 0;
    // Keyword in the program's code page.
    virtual bool Search(const char* keyword) = 0;
    // Reads the page; false when it is no result page (or when stopped).
    virtual bool Parse() = 0;
    virtual bool GetNaturalLinks(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    virtual bool GetPromotionLinks1(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    virtual bool GetPromotionLinks2(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    virtual bool GetPromotionLinks3(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    virtual bool GetNaturalDates(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    virtual int FindNaturalPosition(const char* domain) = 0;
    virtual int FindPromotionPosition(const char* domain, int* side) = 0;
    // Which step of the last Search failed; None after one that worked.
    virtual FetchFailure GetSearchFailure() = 0;

protected:
    IBaiduSearch() = default;
    IBaiduSearch(const IBaiduSearch&) = default;
    IBaiduSearch& operator=(const IBaiduSearch&) = default;
    ~IBaiduSearch() = default;
};

class CBaiduSearch final : public IBaiduSearch {
public:
    CBaiduSearch();
    CBaiduSearch(const CBaiduSearch&) = delete;
    CBaiduSearch& operator=(const CBaiduSearch&) = delete;

    void Release() override;
    void Stop() override;
    bool Search(const char* keyword) override;
    bool Parse() override;
    bool GetNaturalLinks(std::vector<MYSTRING_QV::CMyString>* out) override;
    bool GetPromotionLinks1(std::vector<MYSTRING_QV::CMyString>* out) override;
    bool GetPromotionLinks2(std::vector<MYSTRING_QV::CMyString>* out) override;
    bool GetPromotionLinks3(std::vector<MYSTRING_QV::CMyString>* out) override;
    bool GetNaturalDates(std::vector<MYSTRING_QV::CMyString>* out) override;
    int FindNaturalPosition(const char* domain) override;
    int FindPromotionPosition(const char* domain, int* side) override;
    FetchFailure GetSearchFailure() override { return failure_; }

private:
    ~CBaiduSearch();

    bool Hand(std::vector<MYSTRING_QV::CMyString>* out, std::vector<MYSTRING_QV::CMyString> values) const;

    IHttpComponent* http_;
    std::atomic<bool> stopped_{false};
    FetchFailure failure_ = FetchFailure::None;
    MYSTRING_QV::CMyString page_;
    CBaiduResultPage results_;
};

// Null when allocation fails.
IBaiduSearch* CreateBaiduSearch();

} // namespace BAIDUSEARCH_QV
