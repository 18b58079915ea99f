#pragma once

#include <optional>
#include <string>
#include <string_view>

// The opaque "url=" token of a search engine's redirect link. It carries
// its target itself (scrambled, base64url), so any link the pages hand out
// resolves without a table, and the same target always gets the same link.
namespace searchsim {

std::string EncodeLinkToken(std::string_view target);
std::optional<std::string> DecodeLinkToken(std::string_view token);

} // namespace searchsim
