/*
 * Converts the text as it will be stored, refusing a character that does not convert, or converted
 * bytes beyond width minus one, the NUL's byte.
 */
#include "FieldText.h"

#include "StoredText.h"

std::optional<std::wstring> FieldRefusal(const std::wstring& text, std::size_t width, const std::wstring& label,
                                         FieldEcho echo)
{
    const StoredAnsi stored = ToStoredAnsi(text);
    if (stored.refusal)
        return echo == FieldEcho::Quoted ? label + *stored.refusal : label + L"中含有系统不支持的字符，请修改！";
    const std::size_t limit = width - 1;
    if (stored.ansi.size() > limit)
        return label + L"过长（最多" + std::to_wstring(limit) + L"个字节，一个汉字占两个字节），请修改！";
    return std::nullopt;
}
