#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text the user typed or imported, on its way into the program's code page
// (GBK), in which the database stores it. Text GBK cannot hold is refused
// with a message that names it: stored with '?' in place of a character, it
// would be another text. Every window and import that stores such text
// converts it here.

// A text in GBK, or the message refusing it.
struct StoredAnsi {
    std::string ansi;  // empty when refused
    std::optional<std::wstring> refusal;
};

// `text` in GBK. A text holding a character GBK lacks is refused; the
// message names the line of the text that holds it, and the character: a
// character no one can see (U+200B) by its code point and its place in
// the line.
StoredAnsi ToStoredAnsi(std::wstring_view text);

// Why a name or a keyword (one line) cannot be stored: it holds a control
// character (a tab, a line break), named as above. Nothing when it has none.
std::optional<std::wstring> ControlCharacterRefusal(std::wstring_view line);

// The line's first control character as the refusal names it, after the
// line itself ("“a	b”中的第2个字符（U+0009）"); nothing when it has none.
std::optional<std::wstring> ControlCharacterNamed(std::wstring_view line);

// A name as it is stored: trimmed of white space (WhiteSpace.h), in GBK;
// refused for a control character or one GBK lacks. Empty, and not
// refused, when it was blank: the caller asks for a name then.
StoredAnsi ToStoredName(std::wstring_view text);

// A text as a message names it: between quotes, cut short after
// `shownChars` characters.
std::wstring ShortQuoted(std::wstring_view text, std::size_t shownChars = 20);
