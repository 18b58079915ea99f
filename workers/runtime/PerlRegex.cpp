/*
 * Wraps PCRE2: the constructor compiles the pattern and tries JIT, and each search makes its own
 * match data, so one compiled expression can serve several threads. MatchAt runs one attempt and
 * copies the offset vector into spans. Bounded expressions share one match context holding the
 * step and depth limits.
 */
#include "PerlRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

// Plenty for any page a search engine or a media site serves.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;

pcre2_match_context* BoundedContext()
{
    // Built once, on first use. If it cannot be made it is null, and PCRE2's default limits apply.
    static pcre2_match_context* const context = [] {
        pcre2_match_context* made = pcre2_match_context_create(nullptr);
        if (made) {
            pcre2_set_match_limit(made, kMatchLimit);
            pcre2_set_depth_limit(made, kDepthLimit);
        }
        return made;
    }();
    return context;
}

uint32_t CompileOptions(unsigned flags)
{
    uint32_t options = 0;
    if (flags & CPerlRegex::kSingleLine)
        options |= PCRE2_DOTALL;
    if (flags & CPerlRegex::kIgnoreCase)
        options |= PCRE2_CASELESS;
    if (flags & CPerlRegex::kUtf8)
        options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    return options;
}

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

// One attempt of `code` at `start` (or from it on, unless anchored), with
// the limits the expression was made with.
std::optional<CPerlRegex::Match> MatchAt(const pcre2_code* code, bool bounded, std::string_view text,
                                         std::size_t start, uint32_t options, pcre2_match_data* data)
{
    // A start equal to the text's size is allowed, so a pattern that can match empty text matches
    // at the end.
    if (!data || start > text.size())
        return std::nullopt;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int found = pcre2_match(code, subject, text.size(), start, options, data, bounded ? BoundedContext() : nullptr);
    if (found == PCRE2_ERROR_JIT_STACKLIMIT && !bounded) // the interpreter's limits are wider
        found = pcre2_match(code, subject, text.size(), start, options | PCRE2_NO_JIT, data, nullptr);
    // A negative result covers both no match and a limit reached, so both read as no match.
    if (found <= 0)
        return std::nullopt;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    CPerlRegex::Match match;
    match.spans.resize(pcre2_get_ovector_count(data));
    // Only the first `found` pairs are copied; groups beyond them, and unset ones, stay at npos.
    // Example: "(a)|(b)" on "b" gives found 3, with group 1 left at npos.
    for (std::size_t i = 0; i < match.spans.size() && i < static_cast<std::size_t>(found); ++i) {
        if (offsets[2 * i] != PCRE2_UNSET)
            match.spans[i] = {offsets[2 * i], offsets[2 * i + 1]};
    }
    return match;
}

} // namespace

std::string_view CPerlRegex::Match::Group(std::string_view text, std::size_t group) const
{
    if (group >= spans.size() || spans[group].begin == std::string_view::npos)
        return {};
    return text.substr(spans[group].begin, spans[group].end - spans[group].begin);
}

CPerlRegex::CPerlRegex(std::string_view pattern, unsigned flags) : bounded_((flags & kBounded) != 0)
{
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), CompileOptions(flags), &error,
                          &errorOffset, nullptr);
    if (code_)
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE); // the interpreter serves where JIT is not available
}

CPerlRegex::~CPerlRegex() { pcre2_code_free(code_); }

std::optional<CPerlRegex::Match> CPerlRegex::Search(std::string_view text, std::size_t start) const
{
    if (!code_)
        return std::nullopt;
    const MatchData data(pcre2_match_data_create_from_pattern(code_, nullptr));
    return MatchAt(code_, bounded_, text, start, 0, data.get());
}

std::optional<CPerlRegex::Match> CPerlRegex::SearchRightmost(std::string_view text) const
{
    if (!code_)
        return std::nullopt;
    const MatchData data(pcre2_match_data_create_from_pattern(code_, nullptr));
    // Tries an anchored match at each start from the text's size down to 0, up to size+1 attempts.
    // Example: "ab" in "abab" fails at 4 and 3 and matches [2,4) at 2.
    for (std::size_t start = text.size() + 1; start-- > 0;) {
        if (auto match = MatchAt(code_, bounded_, text, start, PCRE2_ANCHORED, data.get()))
            return match;
    }
    return std::nullopt;
}
