#pragma once

#include <string>
#include <vector>

// Result exports as .xlsx workbooks: one worksheet "sheet1" whose every cell
// is a string, so a value such as "=1+1" or "007" reads back exactly as it
// was shown. Cells are UTF-8.

// `path`, with ".xlsx" added when its file name has no extension.
std::string XlsxSavePath(const std::string& path);

// Writes `rows` (the first row usually the titles) to a new workbook at
// `path`. The workbook is written beside `path` and renamed over it only when
// complete, so a failure leaves any earlier file as it was. False, with the
// reason in `error`, when it cannot be written.
bool WriteTextSheet(const std::string& path, const std::vector<std::vector<std::string>>& rows,
                    std::string* error);
