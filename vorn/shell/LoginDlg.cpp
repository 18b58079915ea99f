/*
 * Builds the account entry form, fills it from the record only when the title is the edit title,
 * and copies the three fields back into the record once each has passed a non-empty check. The
 * caller's title and record reach the edits through exec, which must run OnInitDialog before the
 * modal loop starts.
 */
#include "LoginDlg.h"

#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CLoginDlg::CLoginDlg(QWidget* parent)
    : CVornDialog(parent), groupId_(new QLineEdit(this)), account_(new QLineEdit(this)), password_(new QLineEdit(this))
{
    password_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLoginDlg::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("ID"), groupId_);
    layout->addRow(QStringLiteral("账户名"), account_);
    layout->addRow(QStringLiteral("密码"), password_);
    layout->addRow(buttons);
}

void CLoginDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdWString(title_));
    // Any title other than kEditTitle, kAddTitle included, clears all three edits, whatever record
    // was set.
    const bool edit = title_ == kEditTitle;
    groupId_->setText(edit ? QString::fromStdString(record_.GroupID) : QString());
    account_->setText(edit ? QString::fromStdString(record_.Account) : QString());
    password_->setText(edit ? QString::fromStdString(record_.Password) : QString());
    groupId_->setEnabled(!edit);
}

int CLoginDlg::exec()
{
    // Filling here rather than in the constructor lets SetTitle and SetRecord be called after
    // construction and still show.
    OnInitDialog();
    return QDialog::exec();
}

void CLoginDlg::accept()
{
    // Checked in form order, so with the ID and password both empty only the ID message appears.
    const std::pair<QLineEdit*, const wchar_t*> required[] = {
        {groupId_, L"ID不能为空！"},
        {account_, L"用户名不能为空！"},
        {password_, L"密码不能为空！"},
    };
    for (const auto& [edit, message] : required) {
        if (edit->text().isEmpty()) {
            ShowMessageBox(this, message, L"提示");
            return;
        }
    }
    record_.GroupID = groupId_->text().toStdString();
    record_.Account = account_->text().toStdString();
    record_.Password = password_->text().toStdString();
    QDialog::accept();
}
