#pragma once

#include <QString>

#include <vector>

class QWidget;

// File dialogs of the program: every window asks for a file through these
// two, so tests can see and answer them. Filters use Qt's syntax, e.g.
// "Microsoft Excel(*.xls *.xlsx);;ALL Files(*)". An empty result is a cancel.
// A dialog opens in the folder where a file of its filter was last chosen
// during this run, else in the user's home folder.

// A file to read.
QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& filter);
// A file to write, offered under `defaultName` (a file name); a file that exists is
// written only after the user agreed to replace it.
QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& defaultName,
                        const QString& filter);

// One dialog as it was asked for.
struct FileDialogCall {
    bool save = false;
    QString caption;
    QString defaultName;
    QString filter;
    QString folder;  // where it opens
};

// For tests: while one lives, dialogs are not shown but recorded and
// answered with the path it holds (empty = cancel). Recorders nest; the
// newest one answers. The overwrite question still goes to the message box.
class FileDialogRecorder {
public:
    explicit FileDialogRecorder(QString answer = {});
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    void SetAnswer(QString answer) { answer_ = std::move(answer); }
    const std::vector<FileDialogCall>& Calls() const { return calls_; }

private:
    friend QString RecordFileDialog(const FileDialogCall& call);

    QString answer_;
    std::vector<FileDialogCall> calls_;
    FileDialogRecorder* outer_;
};
