#pragma once

#include <string>
#include <string_view>

class IMySQL;

// A piece of SQL written in the source: only compile-time constants qualify,
// so no text from outside can ever be appended as SQL by mistake.
struct SqlPiece {
    consteval SqlPiece(const char* piece) : text(piece) {}
    const char* text;
};

// A text value in the program's code page, to be sent between single quotes.
// A null text is sent as an empty one.
struct QuotedText {
    std::string_view ansi;
};
inline QuotedText Quote(const char* ansi) { return {ansi ? ansi : ""}; }
inline QuotedText Quote(const std::string& ansi) { return {ansi}; }

// One statement in UTF-8, built in the order it reads. Numbers go in as
// decimal; every text value is converted to UTF-8 and escaped on the
// connection that will run it, so no value can change what the statement
// does. Values without a quote or backslash read exactly as written.
class CSqlText {
public:
    explicit CSqlText(IMySQL& db) : db_(db) {}

    CSqlText& operator<<(SqlPiece piece);
    CSqlText& operator<<(int value);
    CSqlText& operator<<(unsigned value);
    CSqlText& operator<<(QuotedText value);

    const char* c_str() const { return text_.c_str(); }
    size_t size() const { return text_.size(); }

private:
    IMySQL& db_;
    std::string text_;
};
