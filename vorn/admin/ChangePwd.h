#pragma once

#include "DialogSave.h"
#include "VornDialog.h"

#include <array>
#include <string>

class FrameWrites;
class QLineEdit;

// "更改密码": the login name (shown, not editable), the old password and the
// new one twice, every password box masked and empty at first. OK (2005)
// checks the boxes and changes the password as a write of the frame's; the
// dialog ends with OK once exactly one row changed, and stays open with a
// message and the reason when the old password was wrong or the save
// failed. Cancel (2006) ends it at once, also while the change runs (the
// write holds copies only).
//
//   CChangePwd dialog(owner, writes, user.userid);
//   if (dialog.exec() == QDialog::Accepted) tell("修改密码成功！");
class CChangePwd : public CVornDialog {
public:
    enum Box { kLoginName, kOldPassword, kNewPassword, kNewPasswordAgain, kBoxCount };  // 2001 to 2004

    CChangePwd(QWidget* parent, FrameWrites& writes, const std::string& userid);

    QLineEdit* Edit(Box box) const { return edits_[box]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    const std::string userid_;
    std::array<QLineEdit*, kBoxCount> edits_{};
    QPushButton* ok_;
    QPushButton* cancel_;
    DialogSave<bool> save_;
};
