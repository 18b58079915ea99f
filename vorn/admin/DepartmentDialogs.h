#pragma once

#include "DataRecords.h"
#include "DialogSave.h"
#include "VornDialog.h"

#include <string>

class QLineEdit;
class SerialWorker;

// The department name dialog: name (2016, required), number (2017) and note
// (2014), of which only the name is stored. OK checks the name and saves it
// on the worker; the dialog ends with OK once the save succeeded, and stays
// open with a message when it failed, the typed texts kept. Cancel does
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
    // The worker's part: stores the department and answers it as stored.
    // It gets a copy and nothing of the dialog.
    using StoreFunction = std::optional<DepartmentRecord> (*)(DepartmentRecord department);

    CDepartmentDialog(QWidget* parent, SerialWorker& worker, const QString& caption, StoreFunction store);

    DepartmentRecord department_{};

private:
    QLineEdit* name_;
    QLineEdit* number_;
    QLineEdit* note_;
    QPushButton* ok_;
    QPushButton* cancel_;
    const StoreFunction store_;
    DialogSave<DepartmentRecord> save_;
};

// "增加部门": a new department below the parent.
//
//   CAddDepartment dialog(owner, worker, parentId);
//   if (dialog.exec() == QDialog::Accepted) use(dialog.Department());  // with its new id
class CAddDepartment : public CDepartmentDialog {
public:
    CAddDepartment(QWidget* parent, SerialWorker& worker, int parentId);
};

// Renames a department; the name edit starts with its current name.
class CUpdateDepartment : public CDepartmentDialog {
public:
    CUpdateDepartment(QWidget* parent, SerialWorker& worker, const DepartmentRecord& department);
};
