/*
 * Implements CMyString, a std::string in GBK that also fills IString's slots, along with the text
 * helpers the worker libraries call. Each entry point that takes a C string sends null through
 * OrEmpty, so null reads as empty text. Format, Replace and StripHtml build a new string and move
 * it in; the other edits work in place. Conversions to UTF-8 and back go through wide text, using
 * the codepage functions. The free functions at the end forward to the static members for callers
 * outside the namespace.
 */
#include "MyString.h"

#include "CodePage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string_view>

namespace MYSTRING_QV {
namespace {

// The six ASCII blanks only. Bytes of 0x80 and above never count, so the Trim members leave a
// full-width blank (A1 A1) in place.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Used by the operator<< overloads, so a number is appended in the form the stream prints it by
// default.
template <typename T>
std::string Decimal(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A span that opens with `open` and runs to the nearest `close` after it.
struct Span {
    std::string_view open;
    std::string_view close;
};

// Cuts out every span of the given kinds, left to right: the span that
// starts first goes, and the search goes on where it was cut, as a lazy
// "open.*?close" alternation matched with the dot taking every byte would.
// Each kind's searches only move forward: the close found for one opening
// is also the nearest for any later opening before it. So every byte is
// looked at a bounded number of times, whatever the text.
std::string CutSpans(const std::string& text, std::initializer_list<Span> kinds)
{
    struct Next {
        Span kind;
        size_t open = 0;        // the kind's next opening at or after the cut
        size_t close = 0;       // where the nearest close after that opening starts
        bool searched = false;  // open and close have been looked for
        bool exhausted = false; // no span of this kind is left
    };
    std::vector<Next> next;
    for (const Span& kind : kinds)
        next.push_back({kind});

    std::string kept;
    kept.reserve(text.size());
    size_t from = 0;
    for (;;) {
        Next* first = nullptr;
        for (Next& found : next) {
            if (found.exhausted)
                continue;
            // A kind is searched again only when its remembered opening lies before the cut, that
            // is inside the span just removed. Otherwise its earlier find still stands.
            if (!found.searched || found.open < from) {
                found.open = text.find(found.kind.open, from);
                const size_t after = found.open == std::string::npos ? found.open : found.open + found.kind.open.size();
                // The close is looked up again only when the old one starts before the end of the
                // new opening. A close still ahead of it is still the nearest.
                if (after != std::string::npos && (!found.searched || found.close < after))
                    found.close = text.find(found.kind.close, after);
                found.searched = true;
                // A later opening cannot find a close either.
                found.exhausted = after == std::string::npos || found.close == std::string::npos;
                if (found.exhausted)
                    continue;
            }
            // The earliest opening wins. On a tie the kind listed first keeps it, since only a
            // strictly smaller position replaces it.
            if (!first || found.open < first->open)
                first = &found;
        }
        if (!first)
            break;
        // For "a<b>c<d" with {"<", ">"}, the span at 1..3 goes, "a" is kept and from becomes 4.
        // The "<" at 5 has no ">" after it, so the kind is exhausted and "c<d" is kept whole,
        // giving "ac<d".
        kept.append(text, from, first->open - from);
        from = first->close + first->kind.close.size();
    }
    kept.append(text, from, std::string::npos);
    return kept;
}

} // namespace

// A null pointer gives an empty string.
CMyString::CMyString(const char* text) : std::string(OrEmpty(text)) {}
CMyString::CMyString(std::string text) : std::string(std::move(text)) {}

CMyString& CMyString::operator=(const CMyString& other)
{
    // Copies the text; the IString base holds no state to copy.
    std::string::operator=(other);
    return *this;
}

CMyString& CMyString::operator=(const char* text)
{
    std::string::operator=(OrEmpty(text));
    return *this;
}

CMyString& CMyString::operator=(const std::string& text)
{
    std::string::operator=(text);
    return *this;
}

CMyString& CMyString::operator+=(const char* text)
{
    append(OrEmpty(text));
    return *this;
}

CMyString& CMyString::operator+=(const std::string& text)
{
    append(text);
    return *this;
}

CMyString& CMyString::operator+=(const CMyString& text)
{
    append(text);
    return *this;
}

CMyString CMyString::operator+(const char* text) const
{
    CMyString joined(*this);
    joined += text;
    return joined;
}

CMyString& CMyString::operator<<(const char* text) { return *this += text; }
CMyString& CMyString::operator<<(int value) { return *this += Decimal(value); }
CMyString& CMyString::operator<<(unsigned int value) { return *this += Decimal(value); }
CMyString& CMyString::operator<<(unsigned short value) { return *this += Decimal(value); }
CMyString& CMyString::operator<<(CMyString text) { return *this += text; }

// Always returns 0.
int CMyString::Clear()
{
    clear();
    return 0;
}

int CMyString::GetLength() { return static_cast<int>(size()); }
// Points at the string's own bytes, so writes through it change the text in place. The length
// stays size() whatever is written.
char* CMyString::GetBuffer() { return data(); }
void CMyString::AppendChar(char c) { push_back(c); }
// Goes through operator=(const char*), so null assigns empty text.
void CMyString::Assign(const char* text) { *this = text; }

const char* CMyString::GetString() const { return c_str(); }

bool CMyString::operator==(const CMyString& other) const
{
    return std::strcmp(c_str(), other.c_str()) == 0;
}

// A null part is searched as the empty string, which find always locates, so Contains(nullptr) is
// true.
bool CMyString::Contains(const char* part) const { return find(OrEmpty(part)) != npos; }

void CMyString::MakeLower()
{
    for (char& c : *this)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

void CMyString::TrimLeft()
{
    size_t first = 0;
    while (first < size() && IsBlank((*this)[first]))
        ++first;
    // Counts the leading blanks first, then erases them in one step.
    erase(0, first);
}

void CMyString::TrimRight()
{
    size_t end = size();
    while (end > 0 && IsBlank((*this)[end - 1]))
        --end;
    erase(end);
}

void CMyString::Trim()
{
    TrimLeft();
    TrimRight();
}

int CMyString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf consumes the list it is given, so the measuring call gets a copy and the writing
    // call gets the original.
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure) + 1;
    va_end(measure);
    // An empty result gives needed 1, and a formatting error (-1) gives needed 0. Either way the
    // string keeps its old text and 0 is returned.
    if (needed <= 1) {
        va_end(args);
        return 0;
    }
    std::string text(static_cast<size_t>(needed), '\0');
    int written = std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Drops the terminator the buffer held. For "%d" with 42, needed is 3, written is 2, and the
    // text ends with size 2.
    text.resize(static_cast<size_t>(written));
    std::string::operator=(std::move(text));
    return written;
}

// Finds non-overlapping matches left to right, resuming after each one. Replacing "aa" by "b" in
// "aaa" gives "ba" and returns 1. An empty `with` deletes the matches, and the text is reassigned
// only when something matched.
int CMyString::Replace(const char* find, const char* with)
{
    // With null or empty `find`, null `with` or an empty string, nothing changes and the count is
    // 0.
    if (!find || !with || !*find || empty())
        return 0;
    const size_t findLength = std::strlen(find);
    std::string result;
    int count = 0;
    size_t scan = 0;
    while (scan < size()) {
        size_t hit = std::string::find(find, scan, findLength);
        if (hit == npos) {
            result.append(*this, scan, npos);
            break;
        }
        result.append(*this, scan, hit - scan);
        result.append(with);
        ++count;
        scan = hit + findLength;
    }
    if (count > 0)
        std::string::operator=(std::move(result));
    return count;
}

// Runs of separators count as one and no piece is empty. "a,,b," split on ',' gives "a" and "b";
// an empty or all-separator text gives no pieces.
std::vector<CMyString> CMyString::Split(char separator) const
{
    std::vector<CMyString> pieces;
    CMyString piece;
    for (char c : *this) {
        if (c != separator) {
            piece.push_back(c);
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

CMyString& CMyString::operator+=(char c)
{
    push_back(c);
    return *this;
}

int CMyString::ToInt() const
{
    std::istringstream in(*this);
    int value = 0;
    in >> value;  // 0 when no number; clamped to int's range on overflow
    return value;
}

CMyString CMyString::UrlEncode() const
{
    static const char hex[] = "0123456789ABCDEF";
    CMyString encoded;
    // Reserves the worst case of three output bytes per input byte.
    encoded.reserve(size() * 3);
    for (char c : *this) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // A space (0x20) becomes "%20", and a GBK byte 0xB0 becomes "%B0".
            encoded.push_back(hex[byte / 16]);
            encoded.push_back(hex[byte % 16]);
        }
    }
    return encoded;
}

void CMyString::StripHtml()
{
    // Script, style and php blocks go first, contents and all. The plain tag pass after them would
    // leave their inner text behind.
    std::string text = CutSpans(*this, {{"<script", "</script>"}, {"<style", "</style>"}, {"<php", "</php>"}});
    // "<b>x</b> y" becomes "x y", while a "<" with no ">" after it stays with everything that
    // follows it.
    std::string::operator=(CutSpans(text, {{"<", ">"}}));
    Replace("&lt;", "<");
    Replace("&gt;", ">");
    // &amp; is decoded after &lt; and &gt;, so "&amp;lt;" ends as "&lt;" rather than "<".
    Replace("&amp;", "&");
    Replace("&quot;", "\"");
    Replace("&nbsp;", " ");
}

bool CMyString::EndsWithSlash() const { return !empty() && back() == '/'; }

std::wstring CMyString::ToWide() const { return codepage::AnsiToWide(c_str()); }

// Goes GBK to wide to UTF-8; bytes the codepage cannot decode come out as U+FFFD.
CMyString CMyString::ToUtf8() const { return CMyString(codepage::WideToUtf8(ToWide())); }

CMyString CMyString::FromWide(const wchar_t* wide)
{
    // Null gives empty text; characters GBK lacks become '?'.
    return CMyString(codepage::WideToAnsi(wide ? wide : L""));
}

CMyString CMyString::FromWideUtf8(const wchar_t* wide)
{
    return CMyString(codepage::WideToUtf8(wide ? wide : L""));
}

std::wstring CMyString::AnsiToWideString(const char* ansi) { return codepage::AnsiToWide(OrEmpty(ansi)); }

std::wstring CMyString::Utf8ToWideString(const char* utf8) { return codepage::Utf8ToWide(OrEmpty(utf8)); }

CMyString CMyString::Utf8ToAnsi(const char* utf8)
{
    // Goes UTF-8 to wide to GBK, so characters GBK lacks come out as '?'.
    return FromWide(Utf8ToWideString(utf8).c_str());
}

} // namespace MYSTRING_QV

std::wstring AnsiToWide(const char* ansi) { return MYSTRING_QV::CMyString::AnsiToWideString(ansi); }

// Returns the std::string part of the converted CMyString.
std::string WideToAnsi(const wchar_t* wide) { return MYSTRING_QV::CMyString::FromWide(wide); }

std::wstring Utf8ToWide(const char* utf8) { return MYSTRING_QV::CMyString::Utf8ToWideString(utf8); }
