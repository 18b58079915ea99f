#pragma once

#include "MyString.h"

#include <map>
#include <string>
#include <vector>

// What a Baidu result page says about one keyword: its natural results
// (links, the address lines that show where they lead, the dates in those
// lines) and three groups of promotion results. The parts of the page are
// recognised by element name and the exact class value; each finding is
// filed under a key taken from an id or a data-click attribute nearby, so
// that every list comes out in the page's result order.
class CBaiduResultPage {
public:
    // Reads a page in the program's code page; a page without the expected
    // elements, or one whose tree would cost more than any result page
    // (HtmlTreeCost), leaves every list empty.
    void Parse(const std::string& page);
    // Whether the page read was a result page by Baidu's own marks: the
    // result container, a result block, or the notice that nothing was
    // found. Anything else (a verification page, an error page, another
    // site's page, an empty body) is none, with or without results.
    bool IsResultPage() const { return resultPage_; }

    std::vector<MYSTRING_QV::CMyString> NaturalLinks() const;
    std::vector<MYSTRING_QV::CMyString> PromotionLinks1() const; // top blocks with an h3 title
    std::vector<MYSTRING_QV::CMyString> PromotionLinks2() const; // top blocks with a title link
    std::vector<MYSTRING_QV::CMyString> PromotionLinks3() const; // the right column
    // The right-most date in each natural address line, "0000-00-00" for a
    // line without one; in the order of the address lines.
    std::vector<MYSTRING_QV::CMyString> NaturalDates() const;

    // The natural position (the result's id) of the first address line that
    // contains `domain`, or -1.
    int FindNaturalPosition(const char* domain) const;
    // The promotion position of the first address line that contains
    // `domain`: top lines first (side 1), then the right column (side 2);
    // -1 with side -1 when none does.
    int FindPromotionPosition(const char* domain, int* side) const;

    // Natural results are keyed by their id read as a number, so result 10
    // follows result 9; a key without leading digits counts as 0.
    struct NumericKeyLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // Each map keeps the first value found for a key.
    using NaturalMap = std::map<std::string, std::string, NumericKeyLess>;
    using PromotionMap = std::map<std::string, std::string>;

private:
    class Reader;

    bool resultPage_ = false;
    NaturalMap naturalTexts_;
    NaturalMap naturalLinks_;
    PromotionMap topTexts_;
    PromotionMap rightTexts_;
    PromotionMap promotionLinks1_;
    PromotionMap promotionLinks2_;
    PromotionMap promotionLinks3_;
};
