#pragma once

#include "FingerprintMatcher.h"
#include "MyString.h"
#include "PageCheck.h"

#include <functional>
#include <memory>
#include <vector>

// What the fingerprint search of the natural result pages and the 360 check
// share beyond a page check: every page read is searched for the
// fingerprints.
class CFingerprintCheck : public CPageCheck {
protected:
    using CPageCheck::CPageCheck;
    ~CFingerprintCheck() = default;

    // False when the check was started before or stopped for good.
    bool StartCheck(const std::vector<MYSTRING_QV::CMyString>& fingerprints);
    // Reads the page of fetch `index` and searches it; a page not read
    // leaves the fetch not done, which counts as a failure. A fetch that got
    // an answer, whatever it was, marks the page answered.
    void SearchPage(int index, const char* url, const std::function<void(const char* location)>& onRedirect = {});

private:
    std::unique_ptr<const CFingerprintMatcher> matcher_;
};
