#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// The row of OK and Cancel at the foot of a dialog, right-aligned: OK is the
// default button and runs the dialog's accept(), Cancel its reject() (both
// as the dialog overrides them). The caller puts the row in its layout.
QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton* ok, QPushButton* cancel);
