#pragma once

#include <string>

class QWidget;
struct Message;

// Asks where a window's rows go: a save dialog offering
// "<title>_<yyyy-MM-dd hh-mm-ss>.xlsx" (local time). The chosen
// path in UTF-8, with ".xlsx" added to a name without extension; empty when
// the user cancelled or the window went while the dialog was up.
std::string ChooseExportPath(QWidget* owner, const std::wstring& title);

// Answers a WM_EXPORT_DONE (SheetExport.h): a failed export is told as
// `failed` followed by its file and the writer's reason; a written one says
// nothing.
void TellExportOutcome(QWidget* owner, const Message& done, const wchar_t* failed);
