#pragma once

#include <string>
#include <vector>

// The named columns (UTF-8) of a monitor's exported workbook, one row per
// keyword, read back through the program's own reader, in UTF-8; empty when
// it cannot be read.
std::vector<std::vector<std::string>> ReadExportedColumns(const std::string& path,
                                                          const std::vector<std::string>& columns);
// The keyword column alone.
std::vector<std::string> ReadExportedKeywords(const std::string& path);
