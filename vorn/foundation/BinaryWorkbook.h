#pragma once

#include "HelperProcess.h"
#include "Workbook.h"

#include <memory>
#include <string>

// Binary workbooks (.xls) are read by a helper program of ours,
// vorn-xls-reader, one run per question: FreeXL, which reads the format,
// crashes and stalls on damaged files, and in a process of its own that
// costs only the run. The helper gets the path, the sheet and the title as
// operands and sends back only the wanted column (see XlsReaderMain.cpp).

struct BinaryReaderHelper {
    std::string program;
    HelperLimits limits;
};

// vorn-xls-reader beside the program, with limits no sound workbook comes
// near.
BinaryReaderHelper DefaultBinaryReaderHelper();

// Null when the helper does not open the file.
std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path, const BinaryReaderHelper& helper);
