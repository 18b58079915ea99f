#pragma once

#include <string>
#include <vector>

// What another administrator changes in a user's row while an edit of that
// user is open: each change must outlive the edit of another column.
struct ColleagueUserChange {
    std::string name;
    std::string meanwhile;  // the other administrator's statement
    std::string column;     // the column it changed
    std::string kept;       // that column's value after the edit
};

// `department` is one the user can be moved to.
inline std::vector<ColleagueUserChange> ColleagueUserChanges(int department)
{
    const std::string moved = std::to_string(department);
    return {
        {"moved to another department", "update user set departmentid=" + moved, "departmentid", moved},
        {"administrator flag revoked", "update user set isadmin=0", "isadmin", "0"},
        {"telephone changed", "update user set telephone='021-2'", "telephone", "021-2"},
        {"mobile changed", "update user set mobile='139'", "mobile", "139"},
    };
}
