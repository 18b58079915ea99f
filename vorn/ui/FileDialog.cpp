#include "FileDialog.h"

#include "AppTitle.h"
#include "MessageBox.h"
#include "VornDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <map>

namespace {

// Dialogs are a UI-thread affair, so the newest recorder and the folders
// need no lock.
FileDialogRecorder* activeRecorder = nullptr;

// The folder a file of each kind (its filter) was last chosen in, for this
// run of the program.
std::map<QString, QString>& LastFolders()
{
    static std::map<QString, QString> folders;
    return folders;
}

QString StartFolder(const QString& filter)
{
    const auto last = LastFolders().find(filter);
    if (last != LastFolders().end() && QFileInfo(last->second).isDir())
        return last->second;
    return QDir::homePath();
}

QString RememberFolder(const QString& filter, const QString& path)
{
    if (!path.isEmpty())
        LastFolders()[filter] = QFileInfo(path).absolutePath();
    return path;
}

bool MayReplace(QWidget* owner, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    const std::wstring question = QFileInfo(path).fileName().toStdWString() + L" 已存在。\n要替换它吗？";
    return ShowMessageBox(owner, question, kAppTitle, MB_YESNO) == IDYES;
}

QString RunDialog(QWidget* owner, const FileDialogCall& call)
{
    // On the heap and watched: queued messages run while the dialog is up,
    // and one that deletes the owner deletes the dialog with it.
    QPointer<QFileDialog> dialog = new QFileDialog(owner, call.caption, call.folder, call.filter);
    dialog->setWindowFlags(kDialogWindowFlags);
    if (call.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The question about an existing file is ours, so that it reads the
        // same in every window and tests can answer it.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(call.defaultName);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // A dialog that went with its owner counts as cancelled.
    const QStringList chosen = accepted && dialog ? dialog->selectedFiles() : QStringList();
    delete dialog.data();
    return chosen.isEmpty() ? QString() : chosen.front();
}

} // namespace

QString RecordFileDialog(const FileDialogCall& call)
{
    activeRecorder->calls_.push_back(call);
    return activeRecorder->answer_;
}

namespace {

// Starts where a file of this kind was last chosen, else in the home folder
// (never in the working folder), and remembers where this one was chosen.
QString AskForFile(QWidget* owner, FileDialogCall call)
{
    call.folder = StartFolder(call.filter);
    const QString path = activeRecorder ? RecordFileDialog(call) : RunDialog(owner, call);
    return RememberFolder(call.filter, path);
}

} // namespace

QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& filter)
{
    return AskForFile(owner, {false, caption, {}, filter, {}});
}

QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& defaultName,
                        const QString& filter)
{
    const QString path = AskForFile(owner, {true, caption, defaultName, filter, {}});
    return MayReplace(owner, path) ? path : QString();
}

FileDialogRecorder::FileDialogRecorder(QString answer)
    : answer_(std::move(answer)), outer_(activeRecorder)
{
    activeRecorder = this;
}

FileDialogRecorder::~FileDialogRecorder() { activeRecorder = outer_; }
