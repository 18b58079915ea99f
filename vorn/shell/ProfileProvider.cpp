/*
 * Reads the connection profile on a worker thread and posts the result to the sign-in dialog,
 * tagged with the caller's attempt number.
 */
#include "ProfileProvider.h"

#include "Messages.h"

CProfileProvider::~CProfileProvider()
{
    // Waits with no time limit for a running fetch to end.
    thread_.Join(INFINITE);
}

bool CProfileProvider::Start(HWND signInDialog, unsigned attempt, const std::string& groupId)
{
    // Each fetch has its own flag: stopping this one leaves a later one be.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The thread gets its own reference to the flag, so a later Start that replaces stop_ still
    // leaves this fetch its own flag to check.
    return thread_.Start(&CProfileProvider::Fetch, this, signInDialog, attempt, groupId,
                         std::shared_ptr<const std::atomic<bool>>(stop_));
}

void CProfileProvider::Stop()
{
    if (stop_)
        stop_->store(true);
}

void CProfileProvider::Fetch(HWND signInDialog, unsigned attempt, std::string groupId,
                             std::shared_ptr<const std::atomic<bool>> stop)
{
    ProfileReading reading = ReadConnectionProfile(ConnectionProfilePath(), groupId);
    ProfileDelivery delivery{attempt, {}, {}};
    // A stopped fetch posts the same wParam as a failure, but with no failure text and no profile.
    if (stop->load()) {
        PostMessage(signInDialog, WM_LOGIN_PROFILE, 3, 0, MakePayload(std::move(delivery)));
    } else if (!reading.failure.empty()) {
        delivery.failure = std::move(reading.failure);
        PostMessage(signInDialog, WM_LOGIN_PROFILE, 3, 0, MakePayload(std::move(delivery)));
    } else {
        delivery.profile = std::move(reading.profile);
        PostMessage(signInDialog, WM_LOGIN_PROFILE, 1, 0, MakePayload(std::move(delivery)));
    }
}
