#pragma once

#include <QDialog>

// The frame of every dialog of the program, message boxes and file dialogs
// included: a title and a close button, never a minimise or maximise button.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The base of the program's dialogs: a QDialog in the program's frame, kept
// at the size it first shows with, as a dialog box is. Window managers that
// give every dialog a maximise button whatever it asks for (openbox) leave
// it out for a window that cannot change size.
class CVornDialog : public QDialog {
public:
    explicit CVornDialog(QWidget* parent = nullptr) : QDialog(parent, kDialogWindowFlags) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        if (minimumSize() != maximumSize())
            setFixedSize(size());
        QDialog::showEvent(event);
    }
};
