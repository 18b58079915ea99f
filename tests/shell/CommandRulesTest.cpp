/*
 * Tests the rules that decide each ribbon command's state. Each test describes the frame as a
 * FrameSnapshot: sign-in, administrator rights, which windows are open, what is selected and
 * whether a site address is set. Where a rule depends on the windows, it runs CommandFlags through
 * RefreshCommandFlags first, then asks CommandStateFor whether an id is enabled, ticked or carries
 * a tooltip. The flags persist between refreshes: a refresh overwrites the list and user flags
 * only while their window is present. The tests cover whole id ranges per rule, administrator-only
 * commands, dead ids, site-dependent pages and the view, rank and style toggles.
 */
#include "CommandRules.h"

#include <gtest/gtest.h>

namespace {

// Signed-in baseline with the site address set, so no page command is held back by a missing site;
// every other snapshot field keeps its default.
FrameSnapshot SignedIn(bool administrator = true)
{
    FrameSnapshot frame;
    frame.signedIn = true;
    frame.administrator = administrator;
    frame.siteAddressSet = true;
    return frame;
}

// Refreshes the flags from the snapshot before asking, in that order. The flags are taken by
// value, so each call starts from the flags the case gives.
bool Enabled(unsigned int id, const FrameSnapshot& frame, CommandFlags flags = {})
{
    RefreshCommandFlags(frame, flags);
    return CommandStateFor(id, frame, flags).enabled;
}

TEST(CommandRules, BeforeSignInOnlyTheHelpCommandsOfTheRangeAreEnabled)
{
    FrameSnapshot out;
    // With the site address set, only the signed-out state can disable anything here.
    out.siteAddressSet = true;
    // All four flags set, so a disabled command can only come from the sign-in rule.
    CommandFlags everything{true, true, true, true};
    // Sweeps every id from 31111 to 34199, including ids that may be no command at all. Only the
    // help ids 32899 to 32903 may be enabled. 34114 and 34115 are skipped because the rank boxes
    // are enabled even before sign-in.
    for (unsigned int id = 31111; id <= 34199; ++id) {
        if (id == 34114 || id == 34115)
            continue;
        const bool help = id >= 32899 && id <= 32903;
        EXPECT_EQ(CommandStateFor(id, out, everything).enabled, help) << id;
    }
    // 30001 lies outside the swept range and is checked on its own.
    EXPECT_TRUE(Enabled(30001, out)) << "signing in is always possible";
}

// One row of the table: a label printed on failure, the command id, the frame, the flags handed to
// the refresh and the expected enabled state.
struct Case {
    const char* what;
    unsigned int id;
    FrameSnapshot frame;
    CommandFlags flags;
    bool enabled;
};

// Applies one change to the signed-in baseline, so each case states only what differs from it. A
// plain function pointer is enough because none of the lambdas captures anything.
FrameSnapshot With(void (*change)(FrameSnapshot&), bool administrator = true)
{
    FrameSnapshot frame = SignedIn(administrator);
    change(frame);
    return frame;
}

TEST(CommandRules, AfterSignInEachRuleDecidesItsRange)
{
    // Rows sharing a label test two ids of the same range. Designated initializers name only the
    // flags that are set; the rest stay false. With no active monitor the refresh keeps
    // listCommands as given, so 31212 stays enabled.
    const std::vector<Case> cases = {
        {"category commands follow the category flag", 31114, SignedIn(), {}, false},
        {"category commands follow the category flag", 31199, SignedIn(), {.category = true}, true},
        {"list commands without a selection in the active monitor", 31211,
         With([](FrameSnapshot& f) { f.activeChildIsMonitor = true; }), {.listCommands = true}, false},
        {"list commands with a selection in the active monitor", 31213,
         With([](FrameSnapshot& f) { f.activeChildIsMonitor = f.activeMonitorHasSelection = true; }), {}, true},
        {"no active monitor: the list flag keeps its last value", 31212, SignedIn(), {.listCommands = true}, true},
        {"a new department is always possible", 31311, SignedIn(), {}, true},
        {"department edits need a chosen department", 31312, SignedIn(), {}, false},
        {"department edits with a chosen department", 31399, SignedIn(), {.department = true}, true},
        {"new account needs a chosen department too", 31313, SignedIn(), {.department = true}, true},
        {"not on the department tree's root", 31312,
         With([](FrameSnapshot& f) { f.departmentItemIsRoot = true; }), {.department = true}, false},
        {"user commands follow the account window's selection", 31412,
         With([](FrameSnapshot& f) { f.accountWindowOpen = true; }), {.userCommands = true}, false},
        {"user commands follow the account window's selection", 31499,
         With([](FrameSnapshot& f) { f.accountWindowOpen = f.accountWindowHasSelection = true; }), {}, true},
        {"project edits need the projects window", 32788, SignedIn(), {}, false},
        {"project edits need a selected project", 32789,
         With([](FrameSnapshot& f) { f.projectsWindowOpen = true; }), {}, false},
        {"project edits with a selected project", 32788,
         With([](FrameSnapshot& f) { f.projectsWindowOpen = f.projectsTreeHasSelection = true; }), {}, true},
        {"a new project needs no window", 32787, SignedIn(), {}, true},
        {"parameters and domain statistics", 34199, SignedIn(), {}, true},
        {"query start while idle", 32111, SignedIn(), {}, true},
        {"query stop while idle", 32112, SignedIn(), {}, false},
        {"query start while the current monitor runs", 32111,
         With([](FrameSnapshot& f) { f.currentMonitorRunning = true; }), {}, false},
        {"query stop while the current monitor runs", 32112,
         With([](FrameSnapshot& f) { f.currentMonitorRunning = true; }), {}, true},
        {"inclusion commands without the frame", 32862, SignedIn(), {}, true},
        {"inclusion stop while it does not run", 32862,
         With([](FrameSnapshot& f) { f.inclusionFrameOpen = true; }), {}, false},
        {"inclusion start while it does not run", 32861,
         With([](FrameSnapshot& f) { f.inclusionFrameOpen = true; }), {}, true},
        {"inclusion export while it runs", 32864,
         With([](FrameSnapshot& f) { f.inclusionFrameOpen = f.inclusionRunning = true; }), {}, false},
        {"inclusion stop while it runs", 32862,
         With([](FrameSnapshot& f) { f.inclusionFrameOpen = f.inclusionRunning = true; }), {}, true},
        {"scoring", 32839, SignedIn(), {}, true},
        {"help", 32901, SignedIn(), {}, true},
        // Projects, departments and users are the administrator's alone.
        {"a user cannot add a project", 32787, SignedIn(false), {}, false},
        {"a user cannot edit a project", 32788,
         With([](FrameSnapshot& f) { f.projectsWindowOpen = f.projectsTreeHasSelection = true; }, false), {}, false},
        {"a user cannot add a department", 31311, SignedIn(false), {}, false},
        {"a user cannot change passwords of others", 31499,
         With([](FrameSnapshot& f) { f.accountWindowOpen = f.accountWindowHasSelection = true; }, false), {}, false},
        {"a user may still query", 32111, SignedIn(false), {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.id, c.frame, c.flags), c.enabled) << c.what << " (" << c.id << ")";
}

// Commands without behaviour are never enabled; the maker's pages need
// VORN_SITE_URL, and without it say so in their tooltip.
TEST(CommandRules, DeadCommandsAndPagesWithoutASiteAreDisabled)
{
    enum Role { kSignedOut, kUser, kAdministrator };
    enum Outcome { kDisabled, kEnabled, kNoSite };
    struct PageCase {
        Role role;
        bool site;
        std::vector<unsigned int> ids;
        Outcome outcome;
    };
    // Ids with no behaviour: they must be disabled for every role, with or without a site.
    const std::vector<unsigned int> dead = {31113, 31214, 31414, 32113};
    const std::vector<unsigned int> help = {32899, 32900, 32901, 32903};
    // Pages are the help ids plus 34112. A signed-out user with a site still gets 34112 disabled,
    // while the help pages are enabled.
    const std::vector<unsigned int> pages = {32899, 32900, 32901, 32903, 34112};
    const std::vector<PageCase> cases = {
        {kSignedOut, true, dead, kDisabled},      {kUser, true, dead, kDisabled},
        {kAdministrator, true, dead, kDisabled},  {kSignedOut, false, dead, kDisabled},
        {kUser, false, dead, kDisabled},          {kAdministrator, false, dead, kDisabled},
        {kSignedOut, true, help, kEnabled},       {kSignedOut, true, {34112}, kDisabled},
        {kUser, true, pages, kEnabled},           {kAdministrator, true, pages, kEnabled},
        {kSignedOut, false, pages, kNoSite},      {kUser, false, pages, kNoSite},
        {kAdministrator, false, pages, kNoSite},
    };
    // Every flag set: no other rule holds these commands back.
    const CommandFlags everything{true, true, true, true};
    for (const PageCase& c : cases) {
        FrameSnapshot frame;
        frame.signedIn = c.role != kSignedOut;
        frame.administrator = c.role == kAdministrator;
        // Window and selection fields are set so that, like the flags, they hold nothing back.
        frame.accountWindowOpen = frame.accountWindowHasSelection = true;
        frame.activeChildIsMonitor = frame.activeMonitorHasSelection = true;
        frame.siteAddressSet = c.site;
        for (unsigned int id : c.ids) {
            SCOPED_TRACE(::testing::Message() << "role " << c.role << ", site " << c.site << ", id " << id);
            // A fresh copy for each id, since the refresh may change it.
            CommandFlags flags = everything;
            RefreshCommandFlags(frame, flags);
            const CommandState state = CommandStateFor(id, frame, flags);
            EXPECT_EQ(state.enabled, c.outcome == kEnabled);
            // The no-site outcome needs two things at once: the command is disabled, and its
            // tooltip names VORN_SITE_URL.
            EXPECT_EQ(state.toolTip.contains(QLatin1String("VORN_SITE_URL")), c.outcome == kNoSite)
                << state.toolTip.toStdString();
        }
    }
}

TEST(CommandRules, FlagsFollowTheWindowsOnlyWhileThereIsOne)
{
    // With neither a monitor nor the account window active, the refresh leaves both set flags
    // alone. Once both windows are there without a selection, the refresh clears them.
    CommandFlags flags{.listCommands = true, .userCommands = true};
    RefreshCommandFlags(SignedIn(), flags);
    EXPECT_TRUE(flags.listCommands && flags.userCommands);
    FrameSnapshot frame = SignedIn();
    frame.activeChildIsMonitor = frame.accountWindowOpen = true;
    RefreshCommandFlags(frame, flags);
    EXPECT_FALSE(flags.listCommands || flags.userCommands);
}

// Start and stop act on the current category's own monitor: once that one
// is closed or deleted, or another category is current, a run elsewhere
// leaves nothing to stop.
TEST(CommandRules, StartAndStopFollowTheCurrentCategorysOwnMonitor)
{
    FrameSnapshot running = SignedIn();
    running.currentMonitorRunning = true;
    struct Step {
        const char* what;
        FrameSnapshot frame;
        bool stop;
    };
    const std::vector<Step> steps = {
        {"its monitor runs", running, true},
        {"the running monitor was closed or taken by a delete", SignedIn(), false},
        {"it runs again", running, true},
        {"another category is current", SignedIn(), false},
    };
    // The flags are shared across the steps. Start and stop must still follow each step's
    // currentMonitorRunning alone, whatever the step before left in them.
    CommandFlags flags;
    for (const Step& step : steps) {
        RefreshCommandFlags(step.frame, flags);
        EXPECT_EQ(CommandStateFor(32112, step.frame, flags).enabled, step.stop) << step.what;
        EXPECT_EQ(CommandStateFor(32111, step.frame, flags).enabled, !step.stop) << step.what;
    }
}

TEST(CommandRules, ViewTogglesShowTheirBarsOnlyAfterSignIn)
{
    FrameSnapshot frame;
    frame.captionBarVisible = frame.logPaneVisible = frame.statusBarVisible = true;
    // Before sign-in all three toggles are disabled and unticked, even though every bar is marked
    // visible.
    for (unsigned int id : {221u, 32850u, 59393u}) {
        EXPECT_FALSE(CommandStateFor(id, frame, {}).enabled) << id;
        EXPECT_FALSE(CommandStateFor(id, frame, {}).checked) << id;
    }
    frame.signedIn = true;
    // After sign-in, hiding only the log pane unticks 32850 alone, and the command stays enabled.
    frame.logPaneVisible = false;
    EXPECT_TRUE(CommandStateFor(221, frame, {}).checked);
    EXPECT_FALSE(CommandStateFor(32850, frame, {}).checked);
    EXPECT_TRUE(CommandStateFor(32850, frame, {}).enabled);
    EXPECT_TRUE(CommandStateFor(59393, frame, {}).checked);
}

TEST(CommandRules, RankBoxesTickByModeAndAreAlwaysEnabled)
{
    // The default rankMode ticks 34114; rankMode 0 moves the tick to 34115. Both boxes are enabled
    // even while signed out.
    FrameSnapshot frame;  // also before sign-in
    EXPECT_TRUE(CommandStateFor(34114, frame, {}).enabled);
    EXPECT_TRUE(CommandStateFor(34114, frame, {}).checked);
    EXPECT_FALSE(CommandStateFor(34115, frame, {}).checked);
    frame.rankMode = 0;
    EXPECT_FALSE(CommandStateFor(34114, frame, {}).checked);
    EXPECT_TRUE(CommandStateFor(34115, frame, {}).checked);
}

TEST(CommandRules, TheCurrentStyleIsTheTickedOne)
{
    FrameSnapshot frame;
    // applicationLook holds the id of the current style, and only that id is ticked. The other
    // styles stay enabled.
    frame.applicationLook = 217;
    EXPECT_TRUE(CommandStateFor(217, frame, {}).checked);
    EXPECT_FALSE(CommandStateFor(215, frame, {}).checked);
    EXPECT_TRUE(CommandStateFor(215, frame, {}).enabled);
}

} // namespace
