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

// The selection after the user checked and unchecked rows against the
// selection `shown`: its parts as they stand where the user left their row
// as it was (parts naming no row too: the user could not see them),
// without those of the rows unchecked, and the rows newly checked added;
// joined by "," without blanks, in the order of their numbers. Positions
// that would take the text past kMaxSelectionBytes are left out whole.
std::string ChosenSelection(const std::string& shown, const std::vector<bool>& checked);
