/*
 * Builds the four labelled boxes from kBoxes, with the login name filled in and disabled. accept
 * checks, in order, for empty boxes, a mismatch between the new passwords, and the new password
 * through FieldRefusal. It then hands save_ a task that holds only copies of the login name and
 * the converted passwords. save_ runs that task as a write of the frame's and accepts the dialog
 * when it succeeds.
 */
#include "ChangePwd.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DialogButtons.h"
#include "FieldText.h"
#include "MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The boxes in order: label, and the message when the box is empty.
struct BoxEntry {
    const char* label;
    const wchar_t* whenEmpty;
};
// Same order as the Box enum, so a box index picks both its edit and its entry here.
constexpr BoxEntry kBoxes[CChangePwd::kBoxCount] = {
    {"登录名：", L"请填写登录名！"},
    {"旧密码：", L"请填写旧密码！"},
    {"新密码：", L"请填写新密码！"},
    {"再次输入新密码：", L"请填写再次输入新密码！"},
};

} // namespace

CChangePwd::CChangePwd(QWidget* parent, FrameWrites& writes, const std::string& userid)
    : CVornDialog(parent), userid_(userid), ok_(new QPushButton(QStringLiteral("确定"))),
      cancel_(new QPushButton(QStringLiteral("取消"))),
      save_(this, ok_, writes, L"修改密码失败！", [this](bool) { QDialog::accept(); })
{
    setWindowTitle(QStringLiteral("更改密码"));
    auto* fields = new QGridLayout;
    for (int box = 0; box < kBoxCount; ++box) {
        edits_[box] = new QLineEdit;
        // Only the login name box shows its text.
        if (box != kLoginName)
            edits_[box]->setEchoMode(QLineEdit::Password);
        fields->addWidget(new QLabel(QString::fromUtf8(kBoxes[box].label)), box, 0);
        fields->addWidget(edits_[box], box, 1);
    }
    edits_[kLoginName]->setText(QString::fromStdWString(codepage::AnsiToWide(userid)));
    edits_[kLoginName]->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(OkCancelRow(*this, ok_, cancel_));
}

void CChangePwd::accept()
{
    std::array<std::wstring, kBoxCount> texts;
    // The first empty box in order stops the check with its own message.
    for (int box = 0; box < kBoxCount; ++box) {
        texts[box] = edits_[box]->text().toStdWString();
        if (texts[box].empty()) {
            ShowMessageBox(this, kBoxes[box].whenEmpty, kAppTitle);
            return;
        }
    }
    if (texts[kNewPassword] != texts[kNewPasswordAgain]) {
        ShowMessageBox(this, L"新密码两次输入不一样，请确认！", kAppTitle);
        return;
    }
    // The new password may take at most the bytes of UserRecord::pwd.
    if (auto refusal = FieldRefusal(texts[kNewPassword], sizeof UserRecord::pwd, L"新密码", FieldEcho::Hidden)) {
        ShowMessageBox(this, *refusal, kAppTitle);
        return;
    }
    // The login name goes as it came; a password is sent only as typed, and
    // an old one GBK cannot hold matches no stored password, where a '?' in
    // its place could match one.
    save_.Start(L"修改账户" + Quoted(texts[kLoginName]) + L"的密码",
                [userid = userid_, oldPwd = codepage::WideToAnsiExact(texts[kOldPassword]),
                 newPwd = codepage::WideToAnsiExact(texts[kNewPassword])] {
                    // A failed conversion of either password and a false from changeUserPassword
                    // both end with the wrong-old-password reason.
                    FrameWrites::Require(oldPwd && newPwd &&
                                             CDBConnection().changeUserPassword(userid.c_str(), oldPwd->c_str(),
                                                                                newPwd->c_str()),
                                         L"旧密码不正确，密码未修改");
                    return true;
                });
}
