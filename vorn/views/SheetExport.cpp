/*
 * Writes the sheet on the calling thread, then posts the outcome with its path and any error to
 * the window.
 */
#include "SheetExport.h"

#include "ExcelWriter.h"
#include "Messages.h"

void WriteExport(HWND window, const std::string& path, const std::vector<std::vector<std::string>>& rows)
{
    ExportOutcome outcome{path, {}};
    const bool written = WriteTextSheet(path, rows, &outcome.error);
    PostMessage(window, WM_EXPORT_DONE, written ? 1 : 0, 0, MakePayload(std::move(outcome)));
}
