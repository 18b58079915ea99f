/*
 * Parses an answer header held as one string. The constructor takes the status from the first
 * line, and Field scans the later lines for the name at the start of a line, followed by optional
 * blanks and a colon. FieldHasToken and ContentLength both build on Field, so each sees only the
 * first field of that name.
 */
#include "HttpResponseHeader.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    // A CR is trimmed only at the end, which removes the CR of a CRLF line, since lines are cut at
    // LF.
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int ParseStatus(std::string_view firstLine)
{
    if (firstLine.substr(0, 5) != "HTTP/")
        return 0;
    const std::size_t space = firstLine.find(' ');
    if (space == std::string_view::npos)
        return 0;
    std::string_view code = firstLine.substr(space + 1);
    while (!code.empty() && code.front() == ' ')
        code.remove_prefix(1);
    // The code must be exactly three digits followed by a blank, CR or nothing: "HTTP/1.1 404 Not
    // Found" gives 404, while "HTTP/1.1 2000" gives 0.
    if (code.size() < 3 || !IsDigit(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2]) ||
        (code.size() > 3 && !IsBlank(code[3]) && code[3] != '\r'))
        return 0;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

} // namespace

CHttpResponseHeader::CHttpResponseHeader(std::string text) : text_(std::move(text))
{
    status_ = ParseStatus(std::string_view(text_).substr(0, text_.find('\n')));
}

bool CHttpResponseHeader::IsHttp10() const { return text_.compare(0, 9, "HTTP/1.0 ") == 0; }

std::optional<std::string_view> CHttpResponseHeader::Field(std::string_view name) const
{
    std::string_view rest(text_);
    rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // past the status line
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // At least one character must follow the name, and blanks may come before the colon, so
        // "Location : /x" is found, while "Locations: /x" is skipped because an 's' is not a
        // colon.
        if (line.size() <= name.size() || !SameLetters(line.substr(0, name.size()), name))
            continue;
        std::string_view after = line.substr(name.size());
        while (!after.empty() && IsBlank(after.front()))
            after.remove_prefix(1);
        if (!after.empty() && after.front() == ':')
            return Trimmed(after.substr(1));
    }
    return std::nullopt;
}

bool CHttpResponseHeader::FieldHasToken(std::string_view name, std::string_view token) const
{
    std::optional<std::string_view> value = Field(name);
    while (value && !value->empty()) {
        // Each comma-separated part is trimmed and compared whole: "gzip, Chunked" holds
        // "chunked", while "xchunked" does not.
        const std::size_t comma = std::min(value->find(','), value->size());
        if (SameLetters(Trimmed(value->substr(0, comma)), token))
            return true;
        value->remove_prefix(std::min(comma + 1, value->size()));
    }
    return false;
}

std::uint64_t CHttpResponseHeader::ContentLength() const
{
    const std::optional<std::string_view> value = Field("Content-Length");
    std::uint64_t length = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = 0; value && i < value->size() && IsDigit((*value)[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>((*value)[i] - '0');
        // (kMax - digit) / 10 is the largest length that can still take this digit without
        // wrapping; past it, length sticks at kMax.
        length = length > (kMax - digit) / 10 ? kMax : length * 10 + digit;
    }
    return length;
}
