#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

// A Perl-syntax regular expression (PCRE2) over the bytes of a text, GBK and
// UTF-8 alike unless kUtf8 is given. One compiled expression may be searched
// from several threads at once. A pattern that cannot be compiled, and a
// search that reaches the engine's limits, match nothing.
class CPerlRegex {
public:
    enum Flag : unsigned {
        kNone = 0,
        kSingleLine = 1u << 0, // a dot matches line breaks too
        kIgnoreCase = 1u << 1,
        kUtf8 = 1u << 2,       // pattern and text are UTF-8; broken sequences in the text just never match
        // Every search stops after a million steps or at a depth of 10000, so
        // that outside text (fingerprints made into one pattern, hostile pages)
        // cannot keep it backtracking for long. Without it the engine's own,
        // wider limits hold, and a search that overflows the JIT stack runs
        // again on the interpreter.
        kBounded = 1u << 3,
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
        // Empty for a group the pattern does not have or that took no part.
        std::string_view Group(std::string_view text, std::size_t group) const;
    };

    explicit CPerlRegex(std::string_view pattern, unsigned flags = kNone);
    CPerlRegex(const CPerlRegex&) = delete;
    CPerlRegex& operator=(const CPerlRegex&) = delete;
    ~CPerlRegex();

    bool IsValid() const { return code_ != nullptr; }

    // The first match that begins at or after `start`.
    std::optional<Match> Search(std::string_view text, std::size_t start = 0) const;
    bool Matches(std::string_view text) const { return Search(text).has_value(); }
    // The match that begins furthest to the right: what a search from the
    // end of the text towards its start finds.
    std::optional<Match> SearchRightmost(std::string_view text) const;

private:
    const bool bounded_;
    pcre2_real_code_8* code_ = nullptr;
};
