#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one statement the sheet reader answers: one column, by its title,
// from one sheet: "SELECT <title> FROM [<sheet>$]", keywords in any case.
struct ColumnQuery {
    std::wstring column;
    std::wstring sheet;
};

// Nullopt for any other statement.
std::optional<ColumnQuery> ParseColumnQuery(std::wstring_view statement);
