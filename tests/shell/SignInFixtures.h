#pragma once

#include "ConnectionProfile.h"
#include "TempFolder.h"
#include "TreeItem.h"

#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CChildFrame;
class CLoginDlg;
class CMainFrame;
class CMyMFCShellTreeCtrl;

// Runs the event loop until `done` holds or `limitMs` have passed.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);

// The tree item whose text is `name` (UTF-8) or starts with `name(`, as a
// category with its keyword count does; kNoTreeItem when none.
HTREEITEM FindTreeItem(const CMyMFCShellTreeCtrl& tree, const std::string& name);

// Selects the category in the frame's tree as a click does and waits a
// database step's bound until its monitor has loaded its keywords; null when
// it did not.
CChildFrame* OpenMonitor(CMainFrame& frame, const std::string& category);

// Writes the profile as [default] of an owner-only connection.ini in
// `folder` and points $VORN_PROFILE at it.
void UseProfile(const TempFolder& folder, const ConnectionProfile& profile);
// The same with a section per group id (or "default").
void UseProfiles(const TempFolder& folder, const std::vector<std::pair<std::string, ConnectionProfile>>& sections);

// Answers every entry dialog that opens while it lives: `fill` sets its
// edits, then OK is pressed (or Cancel, when `fill` is empty).
class EntryDialogAnswer {
public:
    explicit EntryDialogAnswer(std::function<void(CLoginDlg&)> fill = {});
    int opened = 0;

private:
    QTimer poll_;
};
