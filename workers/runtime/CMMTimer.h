#pragma once

#include "MMTimer.h"
#include "PeriodicTimer.h"

#include <memory>
#include <mutex>
#include <vector>

// IMMITimer over a platform periodic timer.
class CMMTimer final : public IMMITimer {
public:
    CMMTimer() = default;
    CMMTimer(const CMMTimer&) = delete;
    CMMTimer& operator=(const CMMTimer&) = delete;

    void Release() override;
    void Initialize(IMMITimerNotify* notify, UINT delayMs, UINT resolutionMs) override;
    bool AddTimer(int periodTicks, int id) override;
    void RemoveTimer(int id) override;

private:
    struct Entry {
        int id;
        int period;
        int countdown;
    };
    // Held around every OnTimer. It outlives the timer object, so a tick
    // whose callback released the timer can still let go of it.
    struct CallbackGate {
        std::mutex calling;
    };

    ~CMMTimer() = default;

    void Tick(const std::stop_token& stop, CallbackGate& gate);
    std::vector<int> CountDown(IMMITimerNotify** notify);
    bool HasEntry(int id);
    // Empties the list and hands out the tick, which the caller destroys
    // outside the list lock (destroying it waits for its thread).
    std::unique_ptr<platform::PeriodicTimer> StopUnderLock();
    void WaitForCallbackInProgress();

    std::mutex listLock_;
    std::vector<Entry> entries_;
    IMMITimerNotify* notify_ = nullptr;
    UINT delayMs_ = 0;
    std::unique_ptr<platform::PeriodicTimer> ticker_;
    std::shared_ptr<CallbackGate> gate_ = std::make_shared<CallbackGate>();
};
