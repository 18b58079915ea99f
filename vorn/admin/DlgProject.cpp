/*
 * Lays out five edits from kFields, whose member pointers tie each edit to a ProjectForm text, so
 * one table drives both filling and reading. exec calls OnInitDialog first, so the caption, mode
 * and form must be set before exec. accept builds a new form from the edits and replaces form_
 * only when every check passes.
 */
#include "DlgProject.h"

#include "DialogButtons.h"
#include "MessageBox.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edits in field order: their labels and where their texts go.
struct FieldEntry {
    const char* label;
    std::wstring ProjectForm::*text;
};
// Order follows the Field enum: entry i labels edits_[i] and grid row i.
constexpr FieldEntry kFields[CDlgProject::kFieldCount] = {
    {"项目名称：", &ProjectForm::projectname}, {"项目地区：", &ProjectForm::area},
    {"项目简写：", &ProjectForm::shortword},   {"负责人：", &ProjectForm::manincharge},
    {"备注：", &ProjectForm::comment},
};

} // namespace

CDlgProject::CDlgProject(QWidget* parent)
    : CVornDialog(parent), okButton_(new QPushButton(QStringLiteral("确定"))),
      cancelButton_(new QPushButton(QStringLiteral("取消")))
{
    auto* fields = new QGridLayout;
    for (int field = 0; field < kFieldCount; ++field) {
        edits_[field] = new QLineEdit;
        fields->addWidget(new QLabel(QString::fromUtf8(kFields[field].label)), field, 0);
        fields->addWidget(edits_[field], field, 1);
    }
    fields->addWidget(new QLabel(QStringLiteral("*（必填）")), kProjectName, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(OkCancelRow(*this, okButton_, cancelButton_));
    resize(360, 230);
}

CDlgProject::~CDlgProject() = default;

void CDlgProject::OnInitDialog()
{
    setWindowTitle(QString::fromStdWString(caption_));
    if (!editMode_)
        return;
    // Only edit mode writes form_ into the edits.
    for (int field = 0; field < kFieldCount; ++field)
        edits_[field]->setText(QString::fromStdWString(form_.*kFields[field].text));
}

int CDlgProject::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Reads into a copy: a refused OK followed by Cancel leaves the caller's
// form as it was. A name of blanks is no name; every text is stored in GBK.
void CDlgProject::accept()
{
    ProjectForm typed;
    for (int field = 0; field < kFieldCount; ++field)
        typed.*kFields[field].text = edits_[field]->text().toStdWString();
    // Only the name is trimmed; the other texts are kept as typed.
    typed.projectname = std::wstring(TrimWhiteSpace(typed.projectname));
    if (typed.projectname.empty()) {
        ShowMessageBox(this, L"请填写项目名称！", L"提示");
        return;
    }
    if (const auto refusal = ControlCharacterRefusal(typed.projectname)) {
        ShowMessageBox(this, *refusal, L"提示");
        return;
    }
    // Each text, the name included, must convert for storage; the first refusal is shown and form_
    // stays as it was.
    for (const FieldEntry& field : kFields) {
        if (const auto refusal = ToStoredAnsi(typed.*field.text).refusal) {
            ShowMessageBox(this, *refusal, L"提示");
            return;
        }
    }
    form_ = std::move(typed);
    QDialog::accept();
}
