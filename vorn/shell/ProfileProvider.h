#pragma once

#include "ConnectionProfile.h"
#include "MessageLayer.h"
#include "WorkerThread.h"

#include <atomic>
#include <memory>
#include <string>

// What travels with WM_LOGIN_PROFILE: the sign-in attempt it belongs to (a
// later attempt drops it), and the profile (wParam 1) or, when the profile
// stage ended without one (wParam 3, lParam 0), why: empty after a cancel.
struct ProfileDelivery {
    unsigned attempt = 0;
    ConnectionProfile profile;
    std::wstring failure;
};

// The connection-profile provider of the sign-in: reads the profile of a
// group id from the profile file on a thread of its own and posts it to the
// sign-in dialog.
class CProfileProvider {
public:
    CProfileProvider() = default;
    // Waits for a fetch that still runs.
    ~CProfileProvider();
    CProfileProvider(const CProfileProvider&) = delete;
    CProfileProvider& operator=(const CProfileProvider&) = delete;

    // Starts a fetch; false when no thread could be started.
    bool Start(HWND signInDialog, unsigned attempt, const std::string& groupId);
    // The running fetch then delivers no profile and posts (3, 0) instead.
    void Stop();

private:
    void Fetch(HWND signInDialog, unsigned attempt, std::string groupId,
               std::shared_ptr<const std::atomic<bool>> stop);

    CWorkerThread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
};
