#pragma once

#include "SheetCells.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One column of cell values as the .xls reader process hands it back over
// its pipe. Cells may hold any bytes, line feeds included, so every value
// travels with its length: the 4-byte row of the column's title, a 4-byte
// count of cells, then per cell a kind
// byte ('E' empty, 'T' UTF-8 text, 'N' number in shortest round-trip text,
// 'B' boolean "0" or "1", 'D' a date: its row in decimal, a blank and its
// UTF-8 text, 'F' a formula without its result, no bytes), a 4-byte length
// and the value's bytes. Numbers are little-endian.

// The descriptor the reader process writes its answer to.
inline constexpr int kReaderAnswerFd = 3;

// The most records a column of the binary format can have: its sheets end
// at 65,536 rows, and the first of them holds the titles.
inline constexpr unsigned int kMaxWireCells = 65535;

std::string EncodeColumn(const SheetColumn& column);

// Nullopt for anything but one whole, well-formed column.
std::optional<SheetColumn> DecodeColumn(std::string_view bytes);
