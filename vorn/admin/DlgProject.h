#pragma once

#include "VornDialog.h"

#include <array>
#include <string>

class QLineEdit;
class QPushButton;

// The five texts of a project as the project dialog collects them.
struct ProjectForm {
    std::wstring projectname;
    std::wstring area;
    std::wstring shortword;
    std::wstring manincharge;
    std::wstring comment;

    bool operator==(const ProjectForm&) const = default;
};

// Creates or edits a project's texts; the caller stores them.
//
//   CDlgProject dialog(mainWindowWidget);
//   dialog.SetCaption(L"修改项目");
//   dialog.SetEditMode(true);
//   dialog.SetForm(formOfTheProject);   // edit mode: the edits start with it
//   if (dialog.exec() == QDialog::Accepted)
//       save(dialog.GetForm());
//
// OK refuses an empty project name (any other text may be empty); the form
// changes only when the dialog is confirmed.
class CDlgProject : public CVornDialog {
public:
    enum Field { kProjectName, kArea, kShortWord, kManInCharge, kComment, kFieldCount };

    explicit CDlgProject(QWidget* parent = nullptr);
    ~CDlgProject() override;

    void SetCaption(const std::wstring& caption) { caption_ = caption; }
    void SetEditMode(bool editMode) { editMode_ = editMode; }
    void SetForm(const ProjectForm& form) { form_ = form; }
    const ProjectForm& GetForm() const { return form_; }

    // Caption and, in edit mode, the form's texts; exec() does it first.
    void OnInitDialog();
    int exec() override;
    void accept() override;

    QLineEdit* Edit(Field field) const { return edits_[field]; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    std::array<QLineEdit*, kFieldCount> edits_{};  // 1029 to 1033
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    std::wstring caption_;
    bool editMode_ = false;
    ProjectForm form_;
};
