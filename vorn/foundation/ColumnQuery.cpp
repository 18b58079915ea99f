/*
 * Splits the one accepted statement into its column title and sheet name.
 */
#include "ColumnQuery.h"

#include <regex>

std::optional<ColumnQuery> ParseColumnQuery(std::wstring_view statement)
{
    // The title is one run of non-blanks, so "select Name from [Sheet1$]" gives Name and Sheet1.
    static const std::wregex kForm(LR"(^\s*SELECT\s+(\S+)\s+FROM\s+\[([^\]]+)\$\]\s*$)",
                                   std::regex::icase);
    std::wcmatch match;
    if (!std::regex_match(statement.data(), statement.data() + statement.size(), match, kForm))
        return std::nullopt;
    return ColumnQuery{match[1].str(), match[2].str()};
}
