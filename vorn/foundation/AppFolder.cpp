/*
 * Gives the program's folder as wide and code-page text, and the local time as text.
 */
#include "AppFolder.h"

#include "CodePage.h"
#include "LocalTime.h"
#include "ProgramFolder.h"

#include <cstdio>

std::wstring GetAppDirectory() { return codepage::Utf8ToWide(platform::ProgramFolder()); }

std::string GetModuleDirectory()
{
    std::wstring folder = GetAppDirectory();
    // The slash is added only to a known folder, so an unknown one stays empty instead of becoming
    // "/".
    return folder.empty() ? std::string() : codepage::WideToAnsi(folder) + "/";
}

std::string GetLocalTimeString()
{
    platform::LocalTime t = platform::LocalTimeNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}
