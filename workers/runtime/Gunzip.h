#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Inflates a gzip or zlib stream (told apart by its header) into `out`.
// False for an empty input, a damaged or incomplete stream, or an output
// that would pass maxOutput bytes; `out` holds what was inflated before.
bool Gunzip(std::string_view in, std::string& out, std::size_t maxOutput);
