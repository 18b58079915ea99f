/*
 * Runs the Qt event loop in short slices until `done` holds or the deadline passes.
 */
#include "PumpUntil.h"

#include <QCoreApplication>

#include <thread>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // `done` is tested before the deadline, so a condition already true succeeds even with a zero
    // limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
