/*
 * Start arms the watchdog under armLock_, and EndLoop disarms under it, so a loop that ends at
 * once still disarms only after the arm. The other calls go straight to the runner.
 */
#include "Controller.h"

bool CController::Start(IRunable* body, IMMITimerNotify* notify)
{
    std::lock_guard lock(armLock_);
    if (!runner_.Start(body, -1))
        return false;
    watchdog_.Arm(notify);
    return true;
}

void CController::EndLoop()
{
    std::lock_guard lock(armLock_);
    watchdog_.Disarm();
}

bool CController::Post(UINT message, WPARAM wParam) { return runner_.PostMsg(message, wParam, 0); }

void CController::RequestStop() { runner_.RequestStop(); }

void CController::Join() { runner_.Join(); }

void CController::Release() { runner_.JoinAndRelease(); }
