#pragma once

// Moves the session's tunnel port to the first port of a block that this
// test process alone holds among all test processes on the machine, of this
// build or another, so that tests running side by side never open their
// tunnels on one port. The block is held from the first call until the
// process exits (a crash included); it has room for the walk of a sign-in
// that fails five times and of a fixture that skips ports someone else took.
// Every call goes back to the block's first port. Throws std::runtime_error
// when every block is held.
void MoveTunnelPortToOwnBlock();
