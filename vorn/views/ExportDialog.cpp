/*
 * Two helpers around a spreadsheet export. ChooseExportPath builds a time-stamped default name,
 * runs the save dialog and returns the choice as a UTF-8 path. TellExportOutcome reads the
 * completion message's payload and shows a box only when the export did not succeed.
 */
#include "ExportDialog.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "ExcelWriter.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "MessageLayer.h"
#include "SheetExport.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

std::string ChooseExportPath(QWidget* owner, const std::wstring& title)
{
    // Zero-padded, and without the colons and spaces file systems and
    // shells stumble over.
    const QString defaultName = QString::fromStdWString(title) + u'_' +
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) +
                                QStringLiteral(".xlsx");
    // A QPointer clears itself when the widget is destroyed, so after the modal dialog returns it
    // tells whether the owner still exists.
    const QPointer<QWidget> stillThere(owner);
    const QString chosen = GetSaveFileName(owner, {}, defaultName,
                                           QStringLiteral("Microsoft Excel(*.xls *.xlsx);;ALL Files(*)"));
    // A window that closed while the dialog was up exports nothing.
    if (chosen.isEmpty() || (owner && !stillThere))
        return std::string();
    return XlsxSavePath(chosen.toStdString());
}

void TellExportOutcome(QWidget* owner, const Message& done, const wchar_t* failed)
{
    const auto* outcome = done.Payload<ExportOutcome>();
    // wParam 1 marks a written file, so nothing is shown; a message without an ExportOutcome
    // payload is ignored as well.
    if (done.wParam == 1 || !outcome)
        return;
    std::wstring text = failed + codepage::Utf8ToWide(outcome->path);
    if (!outcome->error.empty())
        text += L"\n" + codepage::Utf8ToWide(outcome->error);
    ShowMessageBox(owner, text, kAppTitle);
}
