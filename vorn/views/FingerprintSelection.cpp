/*
 * Parses and rebuilds the comma-separated selection text. SelectedPositions is the only parser,
 * and CheckedRows, SelectedNames and ChosenSelection read positions through it, so all three agree
 * on which parts count. ChosenSelection splits with SelectionParts and joins with
 * SelectionOfParts.
 */
#include "FingerprintSelection.h"

#include <charconv>
#include <string_view>
#include <utility>

std::vector<std::size_t> SelectedPositions(const std::string& selection, std::size_t rowCount)
{
    std::vector<std::size_t> positions;
    std::string_view rest = selection;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        // The last part has no comma after it, so rest becomes empty and the loop ends.
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);

        const std::size_t first = part.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        part.remove_prefix(first);
        std::size_t position = 0;
        // from_chars stops at the first non-digit, so "3x" reads as 3. A sign or a value too large
        // sets an error, and then the part names nothing.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), position);
        if (error == std::errc{} && position >= 1 && position <= rowCount)
            positions.push_back(position);
    }
    return positions;
}

std::vector<bool> CheckedRows(const std::string& selection, std::size_t rowCount)
{
    std::vector<bool> checked(rowCount, false);
    for (std::size_t position : SelectedPositions(selection, rowCount))
        checked[position - 1] = true;
    return checked;
}

std::vector<std::string> SelectedNames(const std::string& selection, const std::vector<std::string>& names)
{
    std::vector<std::string> chosen;
    for (std::size_t position : SelectedPositions(selection, names.size()))
        chosen.push_back(names[position - 1]);
    return chosen;
}

std::string ChosenSelection(const std::string& shown, const std::vector<bool>& checked)
{
    std::vector<bool> named(checked.size(), false);
    std::vector<std::string> parts;
    for (std::string& part : SelectionParts(shown)) {
        const std::vector<std::size_t> position = SelectedPositions(part, checked.size());
        if (!position.empty()) {
            // Only a part's first position counts. Its row is marked as named so it is not
            // appended again below, and the part is dropped when that row is now unchecked. E.g.
            // shown "2, x,5" over 4 rows with only row 1 checked: "2" is dropped, " x" and "5" are
            // kept, and "1" is appended.
            named[position.front() - 1] = true;
            if (!checked[position.front() - 1])
                continue;
        }
        parts.push_back(std::move(part));
    }
    for (std::size_t row = 0; row < checked.size(); ++row)
        if (checked[row] && !named[row])
            parts.push_back(std::to_string(row + 1));
    return SelectionOfParts(std::move(parts));
}
