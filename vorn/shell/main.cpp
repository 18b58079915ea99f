#include "VornApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    CVornApp app;
    int status = 1;
    if (app.InitInstance())
        status = QApplication::exec();
    app.ExitInstance();
    return status;
}
