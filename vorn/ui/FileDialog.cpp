#include "FileDialog.h"

#include "AppTitle.h"
#include "MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Dialogs are a UI-thread affair, so the newest recorder needs no lock.
FileDialogRecorder* activeRecorder = nullptr;

bool MayReplace(QWidget* owner, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    const std::wstring question = QFileInfo(path).fileName().toStdWString() + L" 已存在。\n要替换它吗？";
    return ShowMessageBox(owner, question, kAppTitle, MB_YESNO) == IDYES;
}

} // namespace

QString RecordFileDialog(const FileDialogCall& call)
{
    activeRecorder->calls_.push_back(call);
    return activeRecorder->answer_;
}

QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& filter)
{
    if (activeRecorder)
        return RecordFileDialog({false, caption, {}, filter});
    return QFileDialog::getOpenFileName(owner, caption, {}, filter);
}

// The question about an existing file is ours, so that it reads the same in
// every window and tests can answer it.
QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& defaultName,
                        const QString& filter)
{
    const QString path =
        activeRecorder ? RecordFileDialog({true, caption, defaultName, filter})
                       : QFileDialog::getSaveFileName(owner, caption, defaultName, filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    return MayReplace(owner, path) ? path : QString();
}

FileDialogRecorder::FileDialogRecorder(QString answer)
    : answer_(std::move(answer)), outer_(activeRecorder)
{
    activeRecorder = this;
}

FileDialogRecorder::~FileDialogRecorder() { activeRecorder = outer_; }
