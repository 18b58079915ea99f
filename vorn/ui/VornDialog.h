#pragma once

#include <QDialog>

// The frame of every dialog of the program, message boxes and file dialogs
// included: a title and a close button, never a minimise or maximise button.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The base of the program's dialogs: a QDialog in the program's frame.
class CVornDialog : public QDialog {
public:
    explicit CVornDialog(QWidget* parent = nullptr) : QDialog(parent, kDialogWindowFlags) {}
};
