#pragma once

#include "SelectionList.h"

#include <cstddef>
#include <string>
#include <vector>

// A category's fingerprint selection: the 1-based positions of the chosen
// fingerprint names, joined by "," ("2,5"). Plain text in, plain flags out,
// so the fingerprint dialog only shows what these compute.

// The positions the selection names, in its order. Parts are read as
// decimal numbers after their blanks; empty parts, parts without a number
// and positions outside 1..rowCount name nothing.
std::vector<std::size_t> SelectedPositions(const std::string& selection, std::size_t rowCount);

// Which of `rowCount` rows the selection checks.
std::vector<bool> CheckedRows(const std::string& selection, std::size_t rowCount);

// The names at the selection's positions, in its order: what a query
// searches the result pages for.
std::vector<std::string> SelectedNames(const std::string& selection, const std::vector<std::string>& names);

// The positions of the checked rows in row order, joined by "," without
// blanks; empty when none is checked. Positions that would take the text
// past kMaxSelectionBytes are left out whole.
std::string SelectionText(const std::vector<bool>& checked);
