/*
 * Installs the crash handler with the report prefix <data folder>/<program file name>, or removes
 * it.
 */
#include "MiniDumper.h"

#include "CrashHandler.h"
#include "ProgramFolder.h"

void CMiniDumper::Install(bool showMessage)
{
    platform::InstallCrashHandler(platform::DataFolder() + "/" + platform::ProgramFileName(), showMessage);
}

void CMiniDumper::Uninstall() { platform::UninstallCrashHandler(); }
