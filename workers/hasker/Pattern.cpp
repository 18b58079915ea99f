/*
 * Wraps a PCRE2 8-bit pattern. The constructor compiles it in DOTALL mode, adds CASELESS when
 * asked, and tries JIT. Find makes fresh match data on each call, so concurrent calls share only
 * the compiled code. FindLast repeats Find from one byte past each match start and keeps the last
 * match it gets.
 */
#include "Pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

} // namespace

CPattern::CPattern(std::string_view pattern, Case matchCase)
{
    uint32_t options = PCRE2_DOTALL;
    if (matchCase == Case::Ignore)
        options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // On a compile error code_ stays null, the error code and offset are dropped, and every Find
    // returns nothing.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &errorOffset,
                          nullptr);
    if (code_)
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);  // without JIT the interpreter serves
}

CPattern::~CPattern() { pcre2_code_free(code_); }

std::optional<CPattern::Match> CPattern::Find(std::string_view text, std::size_t from) const
{
    if (!code_ || from > text.size())
        return std::nullopt;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(code_, nullptr));
    if (!data)
        return std::nullopt;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = pcre2_match(code_, subject, text.size(), from, 0, data.get(), nullptr);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)  // the interpreter's limits are wider
        rc = pcre2_match(code_, subject, text.size(), from, PCRE2_NO_JIT, data.get(), nullptr);
    if (rc < 0)
        return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    Match match{ovector[0], ovector[1], {}};
    // rc above 1 means a pair for group 1 was set, but the group can still be unset when it took
    // no part in the match; then group1 stays empty.
    if (rc > 1 && ovector[2] != PCRE2_UNSET)
        match.group1 = text.substr(ovector[2], ovector[3] - ovector[2]);
    return match;
}

std::optional<CPattern::Match> CPattern::FindLast(std::string_view text) const
{
    std::optional<Match> last;
    for (auto match = Find(text); match; match = Find(text, match->start + 1)) {
        last = match;
        // A match starting at the text's end leaves no later start, and stopping here keeps the
        // next `from` within the text.
        if (match->start >= text.size())
            break;
    }
    return last;
}
