#include "Controller.h"

bool CController::Start(IRunable* body, IMMITimerNotify* notify)
{
    std::lock_guard lock(armLock_);
    if (runner_)
        return false;
    runner_ = CreateRunner();
    if (!runner_)
        return false;
    runner_->Start(body, -1, 0, 0);
    watchdog_.Arm(notify);
    return true;
}

void CController::EndLoop()
{
    std::lock_guard lock(armLock_);
    watchdog_.Disarm();
}

bool CController::Post(UINT message, WPARAM wParam)
{
    return runner_ && runner_->PostMsg(message, wParam, 0);
}

void CController::RequestStop()
{
    if (runner_)
        runner_->RequestStop();
}

void CController::Join()
{
    if (runner_)
        runner_->Join(INFINITE);
}

void CController::Release()
{
    if (!runner_)
        return;
    runner_->Join(INFINITE);
    runner_->Release();
    runner_ = nullptr;
}
