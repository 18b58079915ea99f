#include "ProcessHardening.h"
#include "QtTranslations.h"
#include "TerminationWatch.h"
#include "VornApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::KeepSecretsOutOfDumps();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    if (!InstallQtTranslations())
        qWarning("Qt's Chinese texts are missing (package qt6-translations-l10n)");
    TerminationWatch endOnSignal;
    CVornApp app;
    int status = 1;
    if (app.InitInstance())
        status = QApplication::exec();
    app.ExitInstance();
    return status;
}
