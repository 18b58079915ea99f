/*
 * Builds the pattern and compiles it once at construction; each Matches call only runs the
 * compiled regex.
 */
#include "FingerprintMatcher.h"

using MYSTRING_QV::CMyString;

CFingerprintMatcher::CFingerprintMatcher(const std::vector<CMyString>& fingerprints)
    : pattern_(Pattern(fingerprints)), regex_(pattern_, CPerlRegex::kUtf8 | CPerlRegex::kBounded)
{
}

std::string CFingerprintMatcher::Pattern(const std::vector<CMyString>& fingerprints)
{
    std::string pattern;
    // Example: fingerprints a and b give a|b, one fingerprint gives itself, and none gives an
    // empty pattern.
    for (size_t i = 0; i < fingerprints.size(); ++i) {
        if (i > 0)
            pattern += '|';
        pattern += fingerprints[i].ToUtf8();
    }
    return pattern;
}

bool CFingerprintMatcher::Matches(std::string_view utf8Page) const
{
    return !pattern_.empty() && regex_.Matches(utf8Page);
}
