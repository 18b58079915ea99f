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
    const QDateTime now = QDateTime::currentDateTime();
    const QString defaultName = QString::fromStdWString(title) +
                                QStringLiteral("_%1-%2-%3 %4：%5：%6.xlsx")
                                    .arg(now.date().year())
                                    .arg(now.date().month())
                                    .arg(now.date().day())
                                    .arg(now.time().hour())
                                    .arg(now.time().minute())
                                    .arg(now.time().second());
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
    if (done.wParam == 1 || !outcome)
        return;
    std::wstring text = failed + codepage::Utf8ToWide(outcome->path);
    if (!outcome->error.empty())
        text += L"\n" + codepage::Utf8ToWide(outcome->error);
    ShowMessageBox(owner, text, kAppTitle);
}
