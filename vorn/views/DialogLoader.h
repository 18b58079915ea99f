#pragma once

#include "MessageLayer.h"
#include "WorkerThread.h"

// The one load of the fingerprint or the group-URL dialog: it runs once on
// its own thread with the values it was given, reads the database on a
// connection of its own and posts its result to the dialog's handle
// (nothing reaches a dialog that is gone). The dialog holds the loader, so
// the thread never outlives it.
//
//   WM_FINGERPRINT_NAMES_LOADED  wParam 1 + payload std::vector<std::string>, 0 failed
//   WM_GROUP_URLS_LOADED         wParam 1 + payload std::string, 0 failed
// Texts in the program's code page.
class DialogLoader {
public:
    DialogLoader() = default;
    // Waits for a load still running.
    ~DialogLoader();
    DialogLoader(const DialogLoader&) = delete;
    DialogLoader& operator=(const DialogLoader&) = delete;

    bool LoadFingerprintNames(HWND dialog);
    bool LoadGroupUrls(HWND dialog, int projectid);

private:
    // Members only to run on the worker thread: they read nothing of the
    // loader.
    void FingerprintNamesThread(HWND dialog);
    void GroupUrlsThread(HWND dialog, int projectid);

    CWorkerThread thread_;
};
