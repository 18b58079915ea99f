#pragma once

#include <cstring>
#include <optional>
#include <string>

// Typed texts on their way into the fixed text fields of the records. A text
// is refused, never cut: a cut login could never sign in, and a cut project
// list would name another project.

// Whether a refusal quotes the text: a password is named by its field alone.
enum class FieldEcho { Quoted, Hidden };

// Why the text cannot be stored in a field of `width` bytes (the NUL
// included): it holds a character GBK lacks, or its GBK form is too long.
// Nothing when it fits. `label` names the field in the message.
std::optional<std::wstring> FieldRefusal(const std::wstring& text, std::size_t width, const std::wstring& label,
                                         FieldEcho echo = FieldEcho::Quoted);

// The text in GBK, NUL-terminated, into a field it was checked to fit.
template <std::size_t N>
void StoreText(char (&field)[N], const std::string& ansi)
{
    std::memset(field, 0, N);
    std::memcpy(field, ansi.data(), ansi.size() < N ? ansi.size() : N - 1);
}
