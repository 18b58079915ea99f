#pragma once

namespace platform {

// SIGTERM, SIGHUP and SIGINT ask the program to end the normal way: each
// writes its number as one byte to a pipe that the event loop watches, as
// little more is safe inside a signal handler. The same signal again ends
// the program at once (its children still end with it), unless
// TakeOverRepeatedSignals was called. Returns the pipe's read end
// (non-blocking, close-on-exec; the same on every call, which arms the
// handlers again and forgets the signals seen), or -1 when no pipe could be
// made.
int CatchTerminationSignals();

// From now on the same signal again (a second Ctrl-C) is written as its
// number to the pipe whose read end this returns, instead of ending the
// program at once: the reader ends it, at once, having said why. The same
// read end on every call; -1 when no pipe could be made.
int TakeOverRepeatedSignals();

} // namespace platform
