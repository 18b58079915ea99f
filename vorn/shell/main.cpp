#include "ProcessHardening.h"
#include "TerminationWatch.h"
#include "VornApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::KeepSecretsOutOfDumps();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    TerminationWatch endOnSignal;
    CVornApp app;
    int status = 1;
    if (app.InitInstance())
        status = QApplication::exec();
    app.ExitInstance();
    return status;
}
