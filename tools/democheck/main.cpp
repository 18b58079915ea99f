// The demo's headless check: starts the program as it starts for a user,
// saves the account through the sign-in dialog's add button, signs in with
// it by a double click on its row and waits for the session to load. With
// --query it then selects the category in the tree, clicks 开始查询, waits
// for the run to end and prints the monitor's rows as shown, columns 1-8
// separated by tabs. Any message box the program would show counts as a
// failure and is printed instead. Connection and search-host settings come
// from the environment, as for the program.
//
//   vorn-demo-check GROUP-ID ACCOUNT [--query CATEGORY] < password
#include "DemoSteps.h"
#include "MessageBox.h"
#include "VornApp.h"

#include <QApplication>

#include <iostream>
#include <string>

namespace {

struct Arguments {
    std::string groupId;
    std::string account;
    std::string password;
    std::string category;  // empty: no query
};

bool RunSteps(DemoSteps& steps, const Arguments& arguments)
{
    if (!steps.SignIn(arguments.groupId, arguments.account, arguments.password))
        return false;
    std::cout << "demo check: signed in as " << steps.SignedInAs() << std::endl;
    if (arguments.category.empty())
        return true;
    if (!steps.OpenCategory(QString::fromLocal8Bit(arguments.category)) || !steps.RunQuery())
        return false;
    for (const QStringList& row : steps.Rows())
        std::cout << row.join(QLatin1Char('\t')).toStdString() << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool query = argc == 5 && std::string(argv[3]) == "--query";
    if (argc != 3 && !query) {
        std::cerr << "usage: vorn-demo-check GROUP-ID ACCOUNT [--query CATEGORY] < password\n";
        return 2;
    }
    // Read before Qt takes the options it knows out of argv.
    Arguments arguments{argv[1], argv[2], {}, query ? argv[4] : ""};
    std::getline(std::cin, arguments.password);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    MessageBoxRecorder boxes;
    CVornApp app;
    if (!app.InitInstance()) {
        std::cerr << "demo check: the program did not start\n";
        return 1;
    }
    int status = 0;
    {
        DemoSteps steps(app, boxes);
        if (!RunSteps(steps, arguments)) {
            std::cerr << "demo check: " << steps.Failure() << "\n";
            status = 1;
        }
    }
    app.ExitInstance();
    return status;
}
