// The demo's headless check: starts the program as it starts for a user,
// saves the demo account through the sign-in dialog's add button, signs in
// with it by a double click on its row, and says whether the main frame
// heard of the sign-in. Any message box the program would show counts as a
// failure and is printed instead.
//
//   vorn-demo-check GROUP-ID ACCOUNT < password
#include "AccountManagerDlg.h"
#include "LoginDlg.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyRibbonBar.h"
#include "VornApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <iostream>
#include <string>

namespace {

constexpr int kAccountCategory = 6;
constexpr qint64 kLimitMs = 120000;

// Fills the entry dialog of the add button as soon as it is up.
void AnswerEntryDialog(const std::string& groupId, const std::string& account, const std::string& password)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* entry = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
        if (!entry)
            return;
        poll->deleteLater();
        entry->GroupIdEdit()->setText(QString::fromStdString(groupId));
        entry->AccountEdit()->setText(QString::fromStdString(account));
        entry->PasswordEdit()->setText(QString::fromStdString(password));
        entry->accept();
    });
    poll->start(10);
}

std::string Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vorn-demo-check GROUP-ID ACCOUNT < password\n";
        return 2;
    }
    const std::string groupId = argv[1];
    const std::string account = argv[2];
    std::string password;
    std::getline(std::cin, password);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    MessageBoxRecorder boxes;
    CVornApp app;
    if (!app.InitInstance()) {
        std::cerr << "demo check: the program did not start\n";
        return 1;
    }
    CMainFrame& frame = *app.MainFrame();
    CAccountManagerDlg& signIn = *frame.SignInDialog();

    AnswerEntryDialog(groupId, account, password);
    signIn.OnAddAccount();
    const int row = signIn.List()->topLevelItemCount() - 1;
    if (row < 0 || !boxes.Calls().empty()) {
        std::cerr << "demo check: the account was not saved\n";
        app.ExitInstance();
        return 1;
    }
    PostMessage(signIn.Handle(), WM_LIST_ROW_PICKED, WPARAM(row), 1);  // what a double click posts

    QElapsedTimer clock;
    clock.start();
    UserRecord user{};
    while (clock.elapsed() < kLimitMs && boxes.Calls().empty() && !user.userid[0]) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        app.GetUserInfo(user);
    }
    QCoreApplication::processEvents();  // WM_LOGGED_IN, posted with the result

    int status = 0;
    if (!boxes.Calls().empty()) {
        std::cerr << "demo check: the program said: " << Utf8(boxes.Calls().front().text) << "\n";
        status = 1;
    } else if (!user.userid[0]) {
        std::cerr << "demo check: no sign-in within " << kLimitMs / 1000 << " s\n";
        status = 1;
    } else if (user.isadmin && !frame.Ribbon()->IsCategoryVisible(kAccountCategory)) {
        std::cerr << "demo check: signed in, but the main frame did not hear of it\n";
        status = 1;
    } else {
        std::cout << "demo check: signed in as " << user.userid << (user.isadmin ? " (administrator)" : "")
                  << "\n";
    }
    app.ExitInstance();
    return status;
}
