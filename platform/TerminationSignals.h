#pragma once

namespace platform {

// SIGTERM, SIGHUP and SIGINT ask the program to end the normal way: each
// writes its number as one byte to a pipe that the event loop watches, as
// little more is safe inside a signal handler. The handler is then back to
// the signal's default action, so the same signal again ends the program at
// once (its children still end with it). Returns the pipe's read end
// (non-blocking, close-on-exec; the same on every call, which arms the
// handlers again), or -1 when no pipe could be made.
int CatchTerminationSignals();

} // namespace platform
