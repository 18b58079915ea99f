#pragma once

#include "MessageLayer.h"
#include "WorkerThread.h"

// The one load of the fingerprint or the group-URL dialog: it runs once on
// its own thread with the values it was given (counted as work of the
// sign-in it was made under), reads the database on a
// connection of its own and posts its result to the dialog's handle
// (nothing reaches a dialog that is gone). The dialog goes at once: a load
// still waiting on the database is joined on the closer thread.
//
//   WM_FINGERPRINT_NAMES_LOADED  wParam 1 + payload std::vector<std::string>, 0 failed
//   WM_GROUP_URLS_LOADED         wParam 1 + payload std::string, 0 failed
// Texts in the program's code page.
class DialogLoader {
public:
    DialogLoader() = default;
    ~DialogLoader();
    DialogLoader(const DialogLoader&) = delete;
    DialogLoader& operator=(const DialogLoader&) = delete;

    bool LoadFingerprintNames(HWND dialog);
    bool LoadGroupUrls(HWND dialog, int projectid);

private:
    CWorkerThread thread_;
};
