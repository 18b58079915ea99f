#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A category's fingerprint selection, the 1-based positions of its chosen
// fingerprint names joined by "," ("2,5"), as a list of its parts: so that a
// change of the selection is a change of a list (LineChange.h).

// The longest selection a category record holds; a longer one would be
// cut inside a number.
inline constexpr std::size_t kMaxSelectionBytes = 254;

// The parts between the commas without the blanks around them; empty ones
// dropped.
std::vector<std::string> SelectionParts(std::string_view selection);

// The parts joined by "," without blanks, in the order of their numbers, as
// the fingerprint dialog writes them. Parts that would take the text past
// kMaxSelectionBytes are left out whole.
std::string SelectionOfParts(std::vector<std::string> parts);
