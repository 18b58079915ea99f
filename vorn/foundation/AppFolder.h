#pragma once

#include <string>

// The program's folder, for the files that lie beside it (plink, skins).
// Files the program writes go to platform::DataFolder() instead.

// The folder without a trailing '/'; empty when the program's path cannot
// be read.
std::wstring GetAppDirectory();

// The same folder in the program's code page, with a trailing '/'; empty
// when unknown.
std::string GetModuleDirectory();

// The local time as "YYYY-MM-DD hh:mm:ss".
std::string GetLocalTimeString();
