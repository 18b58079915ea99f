#include "SqlText.h"

#include "CodePage.h"
#include "MySql.h"

CSqlText& CSqlText::operator<<(SqlPiece piece)
{
    text_ += piece.text;
    return *this;
}

CSqlText& CSqlText::operator<<(int value)
{
    text_ += std::to_string(value);
    return *this;
}

CSqlText& CSqlText::operator<<(unsigned value)
{
    text_ += std::to_string(value);
    return *this;
}

CSqlText& CSqlText::operator<<(QuotedText value)
{
    // Escaped as UTF-8, never as GBK: a GBK character's second byte can be
    // 0x5C, which an escape working on GBK bytes would take for a backslash.
    text_ += '\'';
    text_ += db_.Escape(codepage::WideToUtf8(codepage::AnsiToWide(value.ansi)));
    text_ += '\'';
    return *this;
}
