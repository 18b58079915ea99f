#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the narrow code page of the program (GBK, code page
// 936), UTF-8 and wide text (std::wstring, UTF-32 here). Conversion is
// piecewise: a character the target lacks becomes '?' (GBK) or U+FFFD
// (UTF-8 and wide), and a byte sequence the source cannot decode becomes
// the same replacement; nothing else of the text is lost.
namespace codepage {

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// The text in GBK, or nothing when it holds a character GBK lacks (or one
// that would not read back the same): the conversion for text that is
// stored, where a '?' in its place would make it another text.
std::optional<std::string> WideToAnsiExact(std::wstring_view wide);
// Whether the bytes are GBK throughout, none of them read as '?'.
bool IsWholeAnsi(std::string_view ansi);

} // namespace codepage
