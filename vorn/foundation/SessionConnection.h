#pragma once

#include "DBConnection.h"

#include <cstdint>
#include <optional>
#include <utility>

// A kept connection that belongs to one session (sign-in) at a time: each
// session gets a connection of its own, so a new sign-in, perhaps to
// another organisation's database, never reads through the last one's
// account. One thread uses it at a time.
class SessionConnection {
public:
    // For the frame's session generation `session`: bound to the sign-in
    // its first call runs under.
    CDBConnection& For(int session) { return Use({Kind::Generation, std::uint64_t(session)}, std::nullopt); }
    // For the sign-in a request names: a request of an ended sign-in is
    // refused, never served by the current one's account.
    CDBConnection& ForSignIn(SignInId signIn) { return Use({Kind::SignIn, signIn}, signIn); }

private:
    enum class Kind { Generation, SignIn };
    using Key = std::pair<Kind, std::uint64_t>;

    CDBConnection& Use(Key key, std::optional<SignInId> signIn)
    {
        if (key_ != key) {
            connection_.reset();
            if (signIn)
                connection_.emplace(*signIn);
            else
                connection_.emplace();
            key_ = key;
        }
        return *connection_;
    }

    std::optional<CDBConnection> connection_;
    std::optional<Key> key_;
};
