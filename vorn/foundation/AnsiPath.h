#pragma once

#include <string>

// Paths travel through the program as narrow text in its code page, as
// everything narrow does; the file system takes UTF-8. Open files through
// this conversion, never with the code-page bytes themselves.
std::string AnsiPathToNative(const char* ansiPath);
