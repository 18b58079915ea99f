#pragma once

#include "ChildProcess.h"
#include "StackEnv.h"
#include "TempFolder.h"

#include <string>

// A MariaDB and an sshd of one test's own, for tests that take the database
// down: the shared stack's servers are never stopped. The sshd listens on a
// loopback address of this process's own, on the tunnel's SSH port, lets the
// shared stack's tunnel account in and forwards only to this MariaDB; it
// logs every login. The MariaDB has the shared stack's database account.
// Both end with the object.
class PrivateStack {
public:
    // Throws std::runtime_error when a server does not come up.
    explicit PrivateStack(const StackEnv& shared);
    ~PrivateStack();
    PrivateStack(const PrivateStack&) = delete;
    PrivateStack& operator=(const PrivateStack&) = delete;

    // Its values, in the shared stack's keys.
    const StackEnv& Env() const { return env_; }

    // Shuts MariaDB down and waits until it has ended.
    void StopMariaDb();
    // Starts it again on its data, port and socket; returns once it answers.
    void StartMariaDb();

    // How many SSH logins the sshd has let in so far.
    int SshLogins() const;

private:
    void StartSshd(const StackEnv& shared);

    TempFolder folder_;
    unsigned short mysqlPort_ = 0;
    std::string sshAddress_;
    StackEnv env_;
    platform::ChildProcess mariadb_;
    platform::ChildProcess sshd_;
};
