#pragma once

#include "DBConnection.h"

#include <optional>

// A kept connection that belongs to one session (sign-in) at a time: each
// session gets a connection of its own, bound to the sign-in its first call
// runs under, so a new sign-in, perhaps to another organisation's database,
// never reads through the last one's account. One thread uses it at a time.
class SessionConnection {
public:
    CDBConnection& For(int session)
    {
        if (session_ != session) {
            connection_.reset();
            connection_.emplace();
            session_ = session;
        }
        return *connection_;
    }

private:
    std::optional<CDBConnection> connection_;
    std::optional<int> session_;
};
