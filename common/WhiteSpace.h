#pragma once

#include <string>
#include <string_view>

// The white space around a text the user typed or imported, which no one
// means as part of it: every character Unicode names white space, the
// full-width blank U+3000 and the no-break spaces among them. Every dialog,
// import and list comparison trims with these, so a line compares alike
// wherever it came from.

bool IsWhiteSpace(wchar_t c);

// The text without the white space at either end.
std::wstring_view TrimWhiteSpace(std::wstring_view text);

// Every line of the text ("\n" apart) trimmed so.
std::wstring TrimEachLine(std::wstring_view text);

// The same as TrimWhiteSpace for a text in the program's code page (GBK), which holds of
// these characters the ASCII ones and U+3000 (bytes A1 A1). Double-byte
// characters are walked whole, so a trail byte is never taken for a blank.
std::string_view TrimAnsiWhiteSpace(std::string_view ansi);
