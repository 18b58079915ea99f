/*
 * Test helpers that drive the shell from outside. PumpUntil spins the Qt event loop until a
 * condition holds or a time limit passes. OpenMonitor builds on it: it selects a category that
 * FindTreeItem located, then waits for that category's monitor to load. UseProfiles writes
 * connection.ini sections and exports the file's path. EntryDialogAnswer polls for a modal
 * CLoginDlg and answers it.
 */
#include "SignInFixtures.h"

#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "MainFrm.h"
#include "MyMFCShellTreeCtrl.h"
#include "StepBounds.h"

#include "LoginDlg.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is checked once more after the loop, so one met during the last processEvents
    // batch still counts; false means the limit passed first.
    return done();
}

void UseProfile(const TempFolder& folder, const ConnectionProfile& profile)
{
    UseProfiles(folder, {{"default", profile}});
}

void UseProfiles(const TempFolder& folder, const std::vector<std::pair<std::string, ConnectionProfile>>& sections)
{
    const std::string path = folder / "connection.ini";
    {
        // The inner scope closes the stream, so the file is flushed before chmod and setenv refer
        // to it.
        std::ofstream file(path);
        for (const auto& [section, profile] : sections)
            file << "[" << section << "]\n"
                 << "ssh_host = " << profile.sshHost << "\n"
                 << "ssh_user = " << profile.sshUser << "\n"
                 << "ssh_password = " << profile.sshPassword << "\n"
                 << "ssh_host_key = " << profile.hostKey << "\n"
                 << "mysql_user = " << profile.mysqlUser << "\n"
                 << "mysql_password = " << profile.mysqlPassword << "\n"
                 << "mysql_database = " << profile.mysqlDatabase << "\n";
    }
    // Owner read and write only, since the file holds passwords.
    chmod(path.c_str(), 0600);
    setenv("VORN_PROFILE", path.c_str(), 1);
}


EntryDialogAnswer::EntryDialogAnswer(std::function<void(CLoginDlg&)> fill)
{
    poll_.setInterval(1);
    QObject::connect(&poll_, &QTimer::timeout, [this, fill] {
        auto* entry = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
        if (!entry)
            return;
        // The dialog is closed just below, so each dialog is counted when it is answered.
        ++opened;
        if (!fill) {
            entry->reject();
            return;
        }
        fill(*entry);
        entry->accept();
    });
    poll_.start();
}

HTREEITEM FindTreeItem(const CMyMFCShellTreeCtrl& tree, const std::string& name)
{
    HTREEITEM found = kNoTreeItem;
    auto walk = [&](auto& self, HTREEITEM item) -> void {
        const std::string text = tree.GetItemText(item).toStdString();
        // Matches the exact text or a prefix "name(", e.g. "种植牙(306)" for "种植牙"; the walk goes on
        // after a match, so the last match in pre-order wins.
        if (text == name || text.rfind(name + "(", 0) == 0)
            found = item;
        for (HTREEITEM child : tree.GetChildItems(item))
            self(self, child);
    };
    for (HTREEITEM top : tree.GetChildItems(kNoTreeItem))
        walk(walk, top);
    return found;
}

CChildFrame* OpenMonitor(CMainFrame& frame, const std::string& category)
{
    const HTREEITEM item = FindTreeItem(*frame.CategoryPane()->Tree(), category);
    if (item == kNoTreeItem)
        return nullptr;
    frame.CategoryPane()->Tree()->SelectItem(item);
    CChildFrame* monitor = nullptr;
    PumpUntil([&] {
        monitor = dynamic_cast<CChildFrame*>(frame.MonitorOf(item));
        return monitor && monitor->HasLoaded();
    }, step_bounds::kDatabaseStep.count());
    // Rechecked because PumpUntil may have returned on its bound with no loaded monitor.
    return monitor && monitor->HasLoaded() ? monitor : nullptr;
}
