#pragma once

#include "Thread.h"

#include <memory>

// The program's closer thread: a window or dialog that goes while its
// threads may still wait on the network or the database hands them over
// here, and they are joined on the closer thread, not on the UI thread, so
// the window goes at once. Whatever a handed thread reads must be its own
// (values, shared state), never the window's.
namespace closer {

// Joins the thread on the closer thread; returns at once.
void JoinLater(std::unique_ptr<platform::Thread> thread);

// Waits until every thread handed over so far has been joined: at program
// exit, once the windows are gone.
void JoinHandedThreads();

} // namespace closer
