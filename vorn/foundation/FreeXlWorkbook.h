#pragma once

#include "Workbook.h"

#include <memory>
#include <string>

// A binary workbook read with FreeXL. For the .xls reader process only:
// FreeXL is not safe on damaged files (see BinaryWorkbook.h).
// Null when FreeXL cannot open the file.
std::unique_ptr<Workbook> OpenFreeXlWorkbook(const std::string& path);
