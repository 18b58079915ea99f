#pragma once

#include "MainFrm.h"
#include "MessageBox.h"
#include "ScratchDatabase.h"
#include "SignInFixtures.h"
#include "TempFolder.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A main frame on a scratch database holding two projects of one
// organisation: project 1 "瑞禾口腔" with the categories 种植牙 (three
// keywords), 牙齿矫正 (one) and below it 成人矫正 (none), its group URLs and
// three fingerprints; project 2 "第二项目" with one category; project 9 that
// nobody is in charge of. Users: "admin" (administrator, projects 1;2),
// "staff" (project 2), "nobody" (no project). Signing in sets the user as
// the sign-in dialog does and tells the frame.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs `user` in and waits until the session's categories arrived;
    // false when they did not or a message box came up.
    bool SignIn(const std::string& user);
    // Every item of the category tree in tree order, indented by two blanks
    // per level.
    std::vector<std::string> TreeTexts() const;
    // The tree item whose text starts with `name`; 0 when none.
    HTREEITEM Item(const std::string& name) const;
    // Selects the item as a click does and waits until its monitor has
    // loaded its keywords; null when it did not.
    class CChildFrame* OpenMonitor(const std::string& name);

    std::unique_ptr<ScratchDatabase> db;
    TempFolder data;
    MessageBoxRecorder boxes;
    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};
