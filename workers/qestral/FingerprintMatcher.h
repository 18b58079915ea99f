#pragma once

#include "MyString.h"
#include "PerlRegex.h"

#include <string>
#include <string_view>
#include <vector>

// The test whether a page holds any of the fingerprints: the fingerprints,
// joined by "|" in their order and unescaped, form one regular expression
// (case-sensitive, a dot stops at line breaks). Fingerprints and pages are
// both matched as UTF-8, so a byte of a two-byte character of the program's
// code page can never be taken for a character of its own (the trail byte
// of 億 is a "|").
class CFingerprintMatcher {
public:
    // Fingerprints in the program's code page.
    explicit CFingerprintMatcher(const std::vector<MYSTRING_QV::CMyString>& fingerprints);

    // False without fingerprints and for a pattern that does not compile.
    bool Matches(std::string_view utf8Page) const;

private:
    static std::string Pattern(const std::vector<MYSTRING_QV::CMyString>& fingerprints);

    const std::string pattern_; // UTF-8
    const CPerlRegex regex_;
};
