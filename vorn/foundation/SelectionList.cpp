/*
 * Splits a fingerprint selection into trimmed, non-empty parts, and joins parts back into one
 * comma-separated text sorted by their numbers and capped at kMaxSelectionBytes.
 */
#include "SelectionList.h"

#include <algorithm>
#include <cstdlib>

std::vector<std::string> SelectionParts(std::string_view selection)
{
    constexpr std::string_view kBlanks = " \t";
    std::vector<std::string> parts;
    // `<=` lets the part after the last comma run too: "2," gives "2" and then an empty part that
    // is dropped, and "" runs once and gives no part.
    for (std::size_t begin = 0; begin <= selection.size();) {
        std::size_t end = selection.find(',', begin);
        if (end == std::string_view::npos)
            end = selection.size();
        std::string_view part = selection.substr(begin, end - begin);
        if (const std::size_t first = part.find_first_not_of(kBlanks); first != std::string_view::npos)
            parts.emplace_back(part.substr(first, part.find_last_not_of(kBlanks) + 1 - first));
        begin = end + 1;
    }
    return parts;
}

std::string SelectionOfParts(std::vector<std::string> parts)
{
    // Parts with the same number, or with no leading number (atol gives 0), keep their given order
    // because the sort is stable.
    std::stable_sort(parts.begin(), parts.end(), [](const std::string& left, const std::string& right) {
        return std::atol(left.c_str()) < std::atol(right.c_str());
    });
    std::string text;
    for (const std::string& part : parts) {
        // The comma counts only after the first part. The first part that would pass the cap ends
        // the loop, so every part after it is left out as well.
        if (text.size() + (text.empty() ? 0 : 1) + part.size() > kMaxSelectionBytes)
            break;
        text.append(text.empty() ? "" : ",").append(part);
    }
    return text;
}
