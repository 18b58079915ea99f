#pragma once

#include <string>

class QWidget;

// Asks where a window's rows go: a save dialog offering
// "<title>_<y-m-d h：m：s>.xlsx" (local time, no leading zeros). The chosen
// path in UTF-8, with ".xlsx" added to a name without extension; empty when
// the user cancelled or the window went while the dialog was up.
std::string ChooseExportPath(QWidget* owner, const std::wstring& title);
