/*
 * Decides each command's enabled and ticked state through fixed checks run in order, each
 * returning as soon as it applies. CommandStateFor handles the ids outside 31111-34199 first: rank
 * modes, view toggles and looks, with everything else enabled. It then checks commands without
 * behaviour, the site address, sign-in and administrator rights, and finally SignedInEnabled's
 * range rules. RefreshCommandFlags updates the two window-following flags those rules read.
 */
#include "CommandRules.h"

namespace {

bool InRange(unsigned int id, unsigned int first, unsigned int last)
{
    // Both ends are inclusive.
    return id >= first && id <= last;
}

bool IsViewToggle(unsigned int id)
{
    return id == command::kViewCaptionBar || id == command::kViewOutputWnd ||
           id == command::kViewStatusBar;
}

bool ViewVisible(unsigned int id, const FrameSnapshot& frame)
{
    switch (id) {
    case command::kViewCaptionBar:
        return frame.captionBarVisible;
    case command::kViewOutputWnd:
        return frame.logPaneVisible;
    default:
        // Only kViewStatusBar reaches the default, since callers pass ids that IsViewToggle
        // accepted.
        return frame.statusBarVisible;
    }
}

// Moving a category, the advanced search, disabling an account and the log
// command have no behaviour: shown disabled, so nobody waits for them.
bool HasNoBehaviour(unsigned int id)
{
    return id == 31113 || id == 31214 || id == 31414 || id == 32113;
}

// The maker's pages, whose addresses come from VORN_SITE_URL.
bool NeedsSiteAddress(unsigned int id)
{
    return id == command::kCustomerCentre || id == command::kManual || id == command::kConsulting ||
           id == command::kConsultingButton || id == command::kHomePage;
}

// Projects, departments and users are the administrator's alone.
bool NeedsAdministrator(unsigned int id)
{
    // 31311 lies in this range, so a non-administrator sees it disabled even though
    // SignedInEnabled always enables it.
    return InRange(id, 31311, 31499) || InRange(id, 32787, 32789);
}

// The rules for 31111-34199 after sign-in, in their order; the first that
// speaks decides, and an id no rule names stays enabled.
bool SignedInEnabled(unsigned int id, const FrameSnapshot& frame, const CommandFlags& flags)
{
    if (InRange(id, 31111, 31199))
        return flags.category;
    if (InRange(id, 31211, 31215))
        return flags.listCommands;
    if (id == 31311)
        return true;
    if (InRange(id, 31312, 31399))
        return !frame.departmentItemIsRoot && flags.department;
    if (InRange(id, 31400, 31499))
        return flags.userCommands;
    if (id == 32788 || id == 32789)
        return frame.projectsWindowOpen && frame.projectsTreeHasSelection;
    if (InRange(id, 34111, 34199))
        return true;
    if (id == 32112)
        return frame.currentMonitorRunning;
    if (id == 32111 || id == 32113)
        return !frame.currentMonitorRunning;
    // While the inclusion frame is open, 32862 is enabled only during a run, and 32861, 32863 and
    // 32864 only outside one. With the frame closed, all four fall through to enabled.
    if (InRange(id, 32861, 32864) && frame.inclusionFrameOpen)
        return (id == 32862) == frame.inclusionRunning;
    return true;
}

} // namespace

void RefreshCommandFlags(const FrameSnapshot& frame, CommandFlags& flags)
{
    if (frame.activeChildIsMonitor)
        flags.listCommands = frame.activeMonitorHasSelection;
    if (frame.accountWindowOpen)
        flags.userCommands = frame.accountWindowHasSelection;
}

CommandState CommandStateFor(unsigned int id, const FrameSnapshot& frame, const CommandFlags& flags)
{
    if (id == command::kNaturalRank || id == command::kPromotionRank)
        return {true, (id == command::kNaturalRank) == (frame.rankMode == 1)};
    if (IsViewToggle(id))
        return {frame.signedIn, frame.signedIn && ViewVisible(id, frame)};
    if (InRange(id, command::kFirstLook, command::kLastLook))
        return {true, int(id) == frame.applicationLook};
    // Any other id outside the handled ranges is enabled and never ticked.
    if (!InRange(id, 31111, 34199))
        return {true, false};
    // This check comes before sign-in, so 32113 stays disabled even though SignedInEnabled would
    // otherwise decide it.
    if (HasNoBehaviour(id))
        return {false, false};
    // The third value carries the text explaining why the page cannot open.
    if (NeedsSiteAddress(id) && !frame.siteAddressSet)
        return {false, false, QStringLiteral("未设置 VORN_SITE_URL（厂商网站地址），无法打开此页面")};
    // Before sign-in only 32899-32903 are enabled, and the site pages among them only if they
    // passed the address check above.
    if (!frame.signedIn)
        return {InRange(id, 32899, 32903), false};
    if (NeedsAdministrator(id) && !frame.administrator)
        return {false, false};
    return {SignedInEnabled(id, frame, flags), false};
}
