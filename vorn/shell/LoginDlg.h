#pragma once

#include "AccountStore.h"
#include "VornDialog.h"

class QLineEdit;

// "添加账户" / "编辑账户": the entry dialog of one saved account. The caller
// sets the title (and, to edit, the record), runs it, and after OK reads the
// record: group id, account name and password as entered (UTF-8), the last
// sign-in time as it was.
class CLoginDlg : public CVornDialog {
public:
    explicit CLoginDlg(QWidget* parent = nullptr);

    static constexpr wchar_t kAddTitle[] = L"添加账户";
    static constexpr wchar_t kEditTitle[] = L"编辑账户";

    void SetTitle(const std::wstring& title) { title_ = title; }
    void SetRecord(const AccountRecord& record) { record_ = record; }
    const AccountRecord& Record() const { return record_; }

    // Fills the edits from the title and the record; the group id cannot be
    // changed in an edit.
    void OnInitDialog();
    int exec() override;
    // Refuses an empty field with its message and stays open.
    void accept() override;

    QLineEdit* GroupIdEdit() const { return groupId_; }
    QLineEdit* AccountEdit() const { return account_; }
    QLineEdit* PasswordEdit() const { return password_; }

private:
    std::wstring title_;
    AccountRecord record_;
    QLineEdit* groupId_;   // 1013
    QLineEdit* account_;   // 1008
    QLineEdit* password_;  // 1009
};
