#pragma once

#include "LoopbackListener.h"

#include <string>

// How a start of the SSH tunnel ended.
enum class TunnelStart {
    Running,         // plink runs (listening, or still connecting)
    Failed,          // plink could not be started or ended early; a new start may do
    HostKeyRefused,  // the server's host key is not the pinned one
    PortTaken,       // another program listens on the local port
    TargetRefused,   // a value plink would misread, or a password too long to hand over
    Deferred,        // asked too soon after the last restart: none was made
};

// The refusals: no new start mends them now, so they end a sign-in and a
// connect at once.
bool IsRefusal(TunnelStart outcome);

// What the user reads for a refusal, naming the local port where it helps.
std::wstring TunnelRefusalText(TunnelStart outcome, unsigned short localPort);

// The tunnel as a MySQL connection sees it.
class ITunnelLink {
public:
    struct State {
        unsigned generation = 0;  // which start of the tunnel is current
        PortListener listener = PortListener::None;
    };

    // The current start, and who listens on `localPort` right now.
    virtual State Inspect(unsigned short localPort) = 0;

    // Restarts the tunnel for a connection that failed through start
    // `failedGeneration`. When a later start's plink runs already (another
    // thread restarted it meanwhile) nothing is restarted and the answer is
    // Running: the caller simply connects again. Every restart is an SSH
    // login, so restarts come at most one per few seconds, further apart
    // while they follow each other, up to a minute; one asked sooner is
    // Deferred.
    virtual TunnelStart Restart(unsigned failedGeneration) = 0;

protected:
    ~ITunnelLink() = default;
};
