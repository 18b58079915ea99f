#pragma once

#include "DataRecords.h"
#include "DialogSave.h"
#include "VornDialog.h"

#include <array>
#include <string>
#include <vector>

class FrameWrites;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// "用户信息": adds a user to a department or edits one, with the projects the
// user is in charge of. The projects load on the worker as the dialog
// opens; in edit mode those of the user's projectincharge (ids separated
// by ";") come checked. OK runs the checks in their order, refuses any text
// too long for its field or holding a character GBK lacks, then saves as a
// write of the frame's; the dialog ends with OK once the save succeeded and
// stays open with a message and the reason when it failed. Cancel does
// nothing while a save runs.
//
// Passwords are typed in add mode only, masked; in edit mode their boxes
// stay empty and disabled, and the update never writes the password.
//
//   CDlgAddUser dialog(owner, writes, CDlgAddUser::kAdd, newUserOf(departmentId));
//   if (dialog.exec() == QDialog::Accepted) show(dialog.Record());
class CDlgAddUser : public CVornDialog {
public:
    enum Mode { kAdd, kEdit };
    enum Edit {
        kLoginName,      // 2001
        kRealName,       // 2007
        kMobile,         // 2008
        kQq,             // 2009
        kEmail,          // 2010
        kAddress,        // 2012
        kStaffNumber,    // 2013, read but not stored
        kNote,           // 2014, read but not stored
        kPassword,       // 2015
        kPasswordAgain,  // 2016
        kEditCount
    };

    // Add mode reads the record's departmentid only; edit mode shows the
    // record and saves only what the user changed in the dialog: a field
    // the dialog does not edit, or one it shows and the user left as shown,
    // keeps what the database holds, also when another administrator
    // changed it meanwhile. `department` names the record's department as
    // the user knows it (部门“推广部”), for a save refused because it has
    // been deleted meanwhile.
    CDlgAddUser(QWidget* parent, FrameWrites& writes, Mode mode, const UserRecord& record,
                std::wstring department = {});

    // The user as saved (valid after OK).
    const UserRecord& Record() const { return record_; }

    QLineEdit* EditBox(Edit edit) const { return edits_[edit]; }
    QComboBox* Gender() const { return gender_; }
    QDateEdit* Birthday() const { return birthday_; }
    QRadioButton* AdministratorButton() const { return administrator_; }
    QRadioButton* NormalUserButton() const { return normalUser_; }
    QTreeWidget* ProjectList() const { return projects_; }
    QPushButton* OkButton() const { return ok_; }
    bool Saving() const { return save_.Busy(); }
    bool ProjectsLoaded() const { return projectsLoaded_; }

    void accept() override;
    void reject() override;

private:
    void ShowRecord();
    LRESULT OnProjectsLoaded(Message& message);
    // The first failing check's message, nothing when all pass.
    std::optional<std::wstring> Refusal() const;
    std::string CheckedProjectIds() const;
    UserRecord TypedRecord() const;

    const Mode mode_;
    UserRecord record_;
    UserRecord shown_;  // the record as the form showed it, projects included
    const std::wstring department_;
    std::array<QLineEdit*, kEditCount> edits_{};
    QComboBox* gender_;
    QDateEdit* birthday_;
    QRadioButton* administrator_;  // 365
    QRadioButton* normalUser_;     // 366
    QTreeWidget* projects_;        // 1500
    QPushButton* ok_;
    QPushButton* cancel_;
    MessagePort* projectsPort_;
    bool projectsLoaded_ = false;
    DialogSave<UserRecord> save_;
};
