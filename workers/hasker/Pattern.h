#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct pcre2_real_code_8;

// A Perl-style pattern over the bytes of a page (GBK or UTF-8 alike), always
// in single-line mode: the dot also matches line feeds. A pattern that does
// not compile, or a match that exceeds the engine's limits, matches nothing.
// One object may be used by several threads at once.
class CPattern {
public:
    enum class Case { Sensitive, Ignore };

    struct Match {
        std::size_t start = 0;
        std::size_t end = 0;
        std::string_view group1{};  // empty when the pattern has no group 1
    };

    explicit CPattern(std::string_view pattern, Case matchCase = Case::Sensitive);
    ~CPattern();
    CPattern(const CPattern&) = delete;
    CPattern& operator=(const CPattern&) = delete;

    bool IsValid() const { return code_ != nullptr; }

    // The first match that starts at or after `from`.
    std::optional<Match> Find(std::string_view text, std::size_t from = 0) const;
    // The right-most match: the one that starts last, as a search from the
    // text's end finds it.
    std::optional<Match> FindLast(std::string_view text) const;
    bool Matches(std::string_view text) const { return Find(text).has_value(); }

private:
    pcre2_real_code_8* code_ = nullptr;
};
