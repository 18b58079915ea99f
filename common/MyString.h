#pragma once

#include "IString.h"

#include <string>
#include <vector>

namespace MYSTRING_QV {

// The narrow string of every deliverable: a std::string in the program's
// code page (GBK) that can also be handed across a library boundary as an
// IString. It adds no data to std::string.
class CMyString : public std::string, public IString {
public:
    CMyString() = default;
    CMyString(const char* text);
    CMyString(std::string text);
    CMyString(const CMyString& other) = default;
    ~CMyString() = default;

    CMyString& operator=(const CMyString& other);
    CMyString& operator=(const char* text);
    CMyString& operator=(const std::string& text);

    CMyString& operator+=(const char* text);
    CMyString& operator+=(const std::string& text);
    CMyString& operator+=(const CMyString& text);
    CMyString operator+(const char* text) const;

    // Stream-style appending in plain decimal; SQL texts are built this way.
    CMyString& operator<<(const char* text);
    CMyString& operator<<(int value);
    CMyString& operator<<(unsigned int value);
    CMyString& operator<<(unsigned short value);
    CMyString& operator<<(CMyString text);

    // IString
    int Clear() override;
    int GetLength() override;
    char* GetBuffer() override;
    void AppendChar(char c) override;
    void Assign(const char* text) override;

    const char* GetString() const;
    bool operator==(const CMyString& other) const;
    bool Contains(const char* part) const;

    void MakeLower();
    void TrimLeft();
    void TrimRight();
    void Trim();
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Replace(const char* find, const char* with);
    std::vector<CMyString> Split(char separator) const;

    // Members the worker libraries use.
    CMyString& operator+=(char c);
    // Leading white space, an optional sign, then digits up to the first
    // other byte; 0 when the text does not begin with a number.
    int ToInt() const;
    // Byte by byte: ASCII letters and digits stay, every other byte becomes
    // "%" and two upper-case hex digits.
    CMyString UrlEncode() const;
    // Cuts out script, style and php blocks (lower-case tags only), then
    // every tag, then decodes &lt; &gt; &amp; &quot; &nbsp; in that order.
    void StripHtml();
    bool EndsWithSlash() const;

    std::wstring ToWide() const;
    CMyString ToUtf8() const;
    static CMyString FromWide(const wchar_t* wide);
    static CMyString FromWideUtf8(const wchar_t* wide);
    static std::wstring AnsiToWideString(const char* ansi);
    static std::wstring Utf8ToWideString(const char* utf8);
    static CMyString Utf8ToAnsi(const char* utf8);
};

} // namespace MYSTRING_QV

// The main program's conversions on standard strings.
std::wstring AnsiToWide(const char* ansi);
std::string WideToAnsi(const wchar_t* wide);
std::wstring Utf8ToWide(const char* utf8);
