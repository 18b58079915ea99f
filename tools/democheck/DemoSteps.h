#pragma once

#include "MyMFCShellTreeCtrl.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CMainFrame;
class CStoreUrlManagerFram;
class CVornApp;
class KeywordLoads;
class MessageBoxRecorder;

// The demo's headless check, step by step, done the way a user does it on a
// program that has started: each step waits with a bound and fails when it
// does not reach its end in time or when the program shows a message box.
// Failure() says why.
class DemoSteps {
public:
    static constexpr std::chrono::seconds kSignInLimit{120};
    static constexpr std::chrono::seconds kLoadLimit{60};
    static constexpr std::chrono::minutes kQueryLimit{10};
    static constexpr std::chrono::minutes kInclusionLimit{10};

    // The boxes are those the program shows from the start on.
    DemoSteps(CVornApp& app, const MessageBoxRecorder& boxes);
    ~DemoSteps();
    DemoSteps(const DemoSteps&) = delete;
    DemoSteps& operator=(const DemoSteps&) = delete;

    // Saves the account through the sign-in dialog's add button, signs in
    // with a double click on its row and waits until the session has loaded.
    bool SignIn(const std::string& groupId, const std::string& account, const std::string& password);
    // Selects the category in the tree (its name without the count) and
    // waits for the keyword list of its monitor.
    bool OpenCategory(const QString& name);
    // Clicks 开始查询 once the command is enabled and waits until the run
    // has ended and the list has reloaded.
    bool RunQuery();

    // Opens the inclusion check through its ribbon category, gives the
    // query sheet of 导入链接 the URLs, one a line (with the keywords line
    // by line beside them on the page 排名 when there are any), confirms it,
    // clicks 收录检测 and waits until the check has ended.
    bool RunInclusionCheck(const QStringList& urls, const QStringList& keywords);
    // Clicks 导出报表, answers the file dialog with the path and waits until
    // the report is there (it is written beside the path and renamed).
    bool ExportInclusionReport(const QString& path);

    // The user who signed in, with "(administrator)" when one.
    std::string SignedInAs() const;
    // The open monitor's rows as the list shows them: columns 1-8.
    std::vector<QStringList> Rows() const;
    // The inclusion list's rows as shown: columns 1-6.
    std::vector<QStringList> InclusionRows() const;
    // What the caption bar reads.
    QString CaptionText() const;
    const std::string& Failure() const { return failure_; }

private:
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, const std::string& what);
    bool Fail(const std::string& why);
    // False, saying what the program said, once it showed a message box.
    bool Silent();
    // Clicks the ribbon's command once it is enabled.
    bool Click(unsigned int command, const std::string& label);
    HTREEITEM FindCategory(HTREEITEM item, const QString& name) const;

    CVornApp& app_;
    CMainFrame& frame_;
    const MessageBoxRecorder& boxes_;
    std::unique_ptr<KeywordLoads> loads_;
    QPointer<CChildFrame> monitor_;
    QPointer<CStoreUrlManagerFram> inclusion_;
    QTimer wakeUp_;  // waits for events wake at least this often
    std::string failure_;
};
