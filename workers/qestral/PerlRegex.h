#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

// A Perl-syntax regular expression (PCRE2). One compiled expression may be
// searched from several threads at once. Every search is bounded by a match
// limit, so a hostile page cannot make it backtrack for long; a search that
// reaches the limit counts as no match.
class CPerlRegex {
public:
    enum Flag : unsigned {
        kNone = 0,
        kSingleLine = 1u << 0, // a dot matches line breaks too
        kIgnoreCase = 1u << 1,
        kMultiLine = 1u << 2,  // ^ and $ at every line
        kUtf8 = 1u << 3,       // pattern and text are UTF-8; broken sequences in the text just never match
    };

    struct Match {
        // Byte offsets [begin, end) of the whole match and of each group;
        // a group that took no part is empty at npos.
        struct Span {
            std::size_t begin = std::string_view::npos;
            std::size_t end = std::string_view::npos;
        };
        std::vector<Span> spans;

        std::size_t Begin() const { return spans[0].begin; }
        std::size_t End() const { return spans[0].end; }
        std::string_view Group(std::string_view text, std::size_t group) const;
    };

    // A pattern that cannot be compiled matches nothing.
    explicit CPerlRegex(std::string_view pattern, unsigned flags = kNone);
    CPerlRegex(const CPerlRegex&) = delete;
    CPerlRegex& operator=(const CPerlRegex&) = delete;
    ~CPerlRegex();

    bool IsValid() const { return code_ != nullptr; }

    // The first match at or after `start`.
    std::optional<Match> Search(std::string_view text, std::size_t start = 0) const;
    bool Matches(std::string_view text) const { return Search(text).has_value(); }
    // The match that begins furthest to the right: what a search from the
    // end of the text towards its start finds.
    std::optional<Match> SearchRightmost(std::string_view text) const;

private:
    std::optional<Match> MatchAt(std::string_view text, std::size_t start, bool anchored) const;

    pcre2_real_code_8* code_ = nullptr;
};
