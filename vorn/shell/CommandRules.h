#pragma once

#include "RibbonBar.h"

// When each command of the main frame can be chosen and shows a tick: one
// pure function of what the frame holds, run again after every message and
// command the frame handles.

// What the frame observes when the rules run.
struct FrameSnapshot {
    bool signedIn = false;
    bool administrator = false;
    // The active child window is an open keyword monitor; with selected rows.
    bool activeChildIsMonitor = false;
    bool activeMonitorHasSelection = false;
    bool departmentItemIsRoot = false;
    bool accountWindowOpen = false;
    bool accountWindowHasSelection = false;
    bool projectsWindowOpen = false;
    bool projectsTreeHasSelection = false;
    // The current category's own monitor is open and runs a query; start and
    // stop act on that monitor alone, so no other run counts.
    bool currentMonitorRunning = false;
    bool inclusionFrameOpen = false;
    bool inclusionRunning = false;
    bool captionBarVisible = false;
    bool logPaneVisible = false;
    bool statusBarVisible = false;
    int rankMode = 1;  // 1 natural ranks, 0 promotion ranks
    int applicationLook = 215;
    // VORN_SITE_URL names the maker's site: its pages can be made.
    bool siteAddressSet = false;
};

// Flags the frame keeps between runs: the category and department flags are
// set by the selection handlers; the other two follow the windows while
// there is one to follow and otherwise keep their last value.
struct CommandFlags {
    bool category = false;
    bool listCommands = false;
    bool department = false;
    bool userCommands = false;
};

// Brings the two following flags up to date.
void RefreshCommandFlags(const FrameSnapshot& frame, CommandFlags& flags);

CommandState CommandStateFor(unsigned int id, const FrameSnapshot& frame, const CommandFlags& flags);

// Commands of the frame that the rules name.
namespace command {
inline constexpr unsigned int kLogin = 30001;
inline constexpr unsigned int kViewCaptionBar = 221;
inline constexpr unsigned int kViewOutputWnd = 32850;
inline constexpr unsigned int kViewStatusBar = 59393;
inline constexpr unsigned int kNaturalRank = 34114;
inline constexpr unsigned int kPromotionRank = 34115;
inline constexpr unsigned int kFirstLook = 205;
inline constexpr unsigned int kLastLook = 219;
inline constexpr unsigned int kAbout = 57664;
inline constexpr unsigned int kExit = 57665;
inline constexpr unsigned int kCustomerCentre = 32899;
inline constexpr unsigned int kManual = 32900;
inline constexpr unsigned int kConsulting = 32901;
inline constexpr unsigned int kConsultingButton = 32903;
inline constexpr unsigned int kHomePage = 34112;
} // namespace command
