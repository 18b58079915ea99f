#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// How the tag names of a page are compared: byte for byte, or with ASCII
// letters in either case.
enum class TagCase { Exact, Ignore };

// Where an element ends whose opening tag ends at `from`: just after the
// closing tag that matches it, each further "<name" counting as one level
// deeper and each "</name>" as one level back. None when the text ends first.
std::optional<std::size_t> ElementEnd(std::string_view text, std::size_t from, std::string_view name, TagCase tagCase);
