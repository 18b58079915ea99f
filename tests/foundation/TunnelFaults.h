#pragma once

#include "ChildProcess.h"
#include "FakeMySqlServer.h"
#include "TempFolder.h"

#include <string>

// What the tests of tunnel faults share.

// The plink processes this test process has started that still run.
int PlinkChildren();

// A fake MySQL server of another local user (nobody, when the tests run as
// root; else another process of ours) listening on 127.0.0.1:port, that asks
// clients for their password in clear and records what they send. Listens
// once constructed; ends with the object.
class ForeignListener {
public:
    ForeignListener(unsigned short port, ClearTextAsk ask);

    unsigned short Port() const { return port_; }
    // Every byte clients have sent it.
    std::string Received() const;

private:
    unsigned short port_;
    TempFolder folder_;
    platform::ChildProcess process_;
};
