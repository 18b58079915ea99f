/*
 * Cuts code-page text to fit fixed-width fields: CharacterCut steps over whole GBK characters up
 * to a byte limit, and CopyToField copies that start and adds a NUL.
 */
#include "DataRecords.h"

#include <cstring>

std::size_t CharacterCut(const std::string& text, std::size_t limit)
{
    // GBK: a byte from 0x81 to 0xFE opens a two-byte character.
    std::size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        // A lead byte that ends the text counts as one byte alone.
        const std::size_t length = (lead >= 0x81 && lead <= 0xFE && end + 1 < text.size()) ? 2 : 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return end;
}

void CopyToField(char* field, std::size_t width, const std::string& text)
{
    const std::size_t length = CharacterCut(text, width - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}
