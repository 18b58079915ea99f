#include "CodePage.h"
#include "WhiteSpace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WhiteSpace, TrimsEveryUnicodeBlankAndNothingElse)
{
    struct Case {
        std::wstring text;
        std::wstring trimmed;
    };
    const Case cases[] = {
        {L"  种植牙  ", L"种植牙"},
        {L"\u3000\u3000全角空格\u3000", L"全角空格"},
        {L"\u3000\u3000", L""},
        {L"\t\r\n\v\f词\u00A0\u2002\u2009\u200A\u202F\u205F\u1680\u0085\u2028\u2029", L"词"},
        {L"中 间\u3000留着", L"中 间\u3000留着"},
        // Invisible, but not white space: left for the checks to name.
        {L"\u200B零宽\uFEFF", L"\u200B零宽\uFEFF"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(TrimWhiteSpace(c.text)), c.trimmed) << codepage::WideToUtf8(c.text);
}

TEST(WhiteSpace, TrimsTheSameInTheProgramsCodePage)
{
    const std::wstring texts[] = {
        L"  种植牙  ", L"\u3000\u3000全角空格\u3000", L"\u3000\u3000", L"\t词\r", L"中 间\u3000留着",
        // 啊 is B0 A1 and 、 is A1 A2: trail and lead bytes that look like half a blank.
        L"啊\u3000", L"\u3000、啊", L"啊啊",
    };
    for (const std::wstring& text : texts) {
        const std::string ansi = codepage::WideToAnsi(text);
        EXPECT_EQ(std::string(TrimAnsiWhiteSpace(ansi)), codepage::WideToAnsi(TrimWhiteSpace(text)))
            << codepage::WideToUtf8(text);
    }
    // A lead byte cut off at the end stays.
    EXPECT_EQ(TrimAnsiWhiteSpace(" a\xA1"), "a\xA1");
}

} // namespace
