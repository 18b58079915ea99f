#pragma once

#include "DBConnection.h"

#include <optional>

// A kept connection that belongs to one sign-in at a time: each sign-in a
// request names gets a connection of its own, bound to it, so a request of
// one organisation's session never reads through another one's account,
// and one of an ended sign-in is refused. One thread uses it at a time.
class SessionConnection {
public:
    CDBConnection& For(SignInId signIn)
    {
        if (signIn_ != signIn) {
            connection_.reset();
            connection_.emplace(signIn);
            signIn_ = signIn;
        }
        return *connection_;
    }

private:
    std::optional<CDBConnection> connection_;
    std::optional<SignInId> signIn_;
};
