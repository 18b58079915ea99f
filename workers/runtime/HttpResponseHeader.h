#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An answer's header: its status line and its fields. A field is found by
// its name at the start of a line, case-insensitively, so X-Content-Length
// is never taken for Content-Length.
class CHttpResponseHeader {
public:
    explicit CHttpResponseHeader(std::string text);

    // The three digits after the version of the status line "HTTP/x.y";
    // 0 when the first line is no such line.
    int Status() const { return status_; }
    bool IsHttp10() const;
    // The first field of this name, its value without blanks at either end.
    std::optional<std::string_view> Field(std::string_view name) const;
    // The field's value, split at commas, holds `token` (case-insensitive).
    bool FieldHasToken(std::string_view name, std::string_view token) const;
    // The leading decimal digits of Content-Length; past 2^64-1 it stays
    // there. 0 when none.
    std::uint64_t ContentLength() const;

private:
    std::string text_;
    int status_ = 0;
};
