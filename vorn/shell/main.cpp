/*
 * Program entry: builds the Qt and application objects, routes termination signals through the
 * application's own exit, runs start-up and the loop, then shuts down whether start-up succeeded
 * or not.
 */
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
    CVornApp app;
    // Built after app, so it is destroyed before the app it holds by reference.
    TerminationWatch endOnSignal([&app](std::function<void()> ended) { app.EndProgram(std::move(ended)); });
    // Kept when start-up fails or the updater takes over.
    int status = 1;
    if (app.InitInstance())
        status = QApplication::exec();
    // The window's close may have ended the loop first.
    if (endOnSignal.ExitStatus() != 0)
        status = endOnSignal.ExitStatus();
    app.ExitInstance();
    return status;
}
