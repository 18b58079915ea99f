#pragma once

#include "DBConnection.h"

#include <optional>

// A kept connection that belongs to one session (sign-in) at a time: the
// connection made for one session is closed before it serves another, so a
// new sign-in, perhaps to another organisation's database, never reads
// through the last one's account. One thread uses it at a time.
class SessionConnection {
public:
    CDBConnection& For(int session)
    {
        if (session_ != session) {
            connection_.close();
            session_ = session;
        }
        return connection_;
    }

private:
    CDBConnection connection_;
    std::optional<int> session_;
};
