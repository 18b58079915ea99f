#pragma once

#include <string>
#include <string_view>

namespace searchsim {

// The bytes of a gzip member (header, deflate stream, trailer) for `data`.
std::string Gzip(std::string_view data);

} // namespace searchsim
