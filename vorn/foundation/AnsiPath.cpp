/*
 * Converts a code-page path to UTF-8 by way of wide text; null counts as empty.
 */
#include "AnsiPath.h"

#include "CodePage.h"

std::string AnsiPathToNative(const char* ansiPath)
{
    return codepage::WideToUtf8(codepage::AnsiToWide(ansiPath ? ansiPath : ""));
}
