#pragma once

#include "DataRecords.h"
#include "DialogSave.h"
#include "VornDialog.h"

#include <string>

class FrameWrites;
class QLineEdit;

// The department name dialog: name (2016, required), number (2017) and note
// (2014), of which only the name is stored. OK checks the name and saves it
// as a write of the frame's; the dialog ends with OK once the save
// succeeded, and stays open with a message and the reason when it failed,
// the typed texts kept. Cancel does
// nothing while a save runs.
class CDepartmentDialog : public CVornDialog {
public:
    // The department as stored: id, name and parent id (valid after OK).
    const DepartmentRecord& Department() const { return department_; }

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* NumberEdit() const { return number_; }
    QLineEdit* NoteEdit() const { return note_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    bool Saving() const { return save_.Busy(); }

    void accept() override;
    void reject() override;

protected:
    // The worker's part, `write`: stores the department and answers it as
    // stored; it gets a copy and nothing of the dialog. `name`: the write as
    // the record names it, from the department shown and the one typed.
    struct Store {
        DepartmentRecord (*write)(DepartmentRecord department);
        std::wstring (*name)(const DepartmentRecord& shown, const DepartmentRecord& typed);
    };

    // `under`: the department the write goes under, as the user knows it
    // (部门“推广部”), which names it when it has been deleted meanwhile.
    CDepartmentDialog(QWidget* parent, FrameWrites& writes, const QString& caption, Store store,
                      std::wstring under);

    DepartmentRecord department_{};

private:
    QLineEdit* name_;
    QLineEdit* number_;
    QLineEdit* note_;
    QPushButton* ok_;
    QPushButton* cancel_;
    const Store store_;
    const std::wstring under_;
    DialogSave<DepartmentRecord> save_;
};

// "增加部门": a new department below the parent (0: at the top), which
// `parentName` names as the user knows it (部门“推广部”).
//
//   CAddDepartment dialog(owner, writes, parentId, L"部门“推广部”");
//   if (dialog.exec() == QDialog::Accepted) use(dialog.Department());  // with its new id
class CAddDepartment : public CDepartmentDialog {
public:
    CAddDepartment(QWidget* parent, FrameWrites& writes, int parentId, std::wstring parentName = {});
};

// Renames a department, which `shownName` names as the user knows it; the
// name edit starts with its current name.
class CUpdateDepartment : public CDepartmentDialog {
public:
    CUpdateDepartment(QWidget* parent, FrameWrites& writes, const DepartmentRecord& department,
                      std::wstring shownName = {});
};
