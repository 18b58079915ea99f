#pragma once

#include <string>
#include <vector>

// The keyword column of a monitor's exported workbook, read back through
// the program's own reader, in UTF-8; empty when it cannot be read.
std::vector<std::string> ReadExportedKeywords(const std::string& path);
