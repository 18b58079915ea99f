/*
 * One dialog serves both adding and renaming. Each subclass seeds department_ and picks a Store
 * pair of plain functions: the write, which runs with a copy, and the name the write is recorded
 * under. accept trims and checks the name, stores it into a copy of department_, and starts the
 * save. On success the callback replaces department_ with the stored record and accepts; while a
 * save runs, OK and Cancel do nothing.
 */
#include "DepartmentDialogs.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DBSession.h"
#include "DialogButtons.h"
#include "FieldText.h"
#include "FrameWrites.h"
#include "MessageBox.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

std::wstring Shown(const char* name) { return Quoted(codepage::AnsiToWide(name)); }

DepartmentRecord InsertDepartment(DepartmentRecord department)
{
    // The returned id becomes the department's; an id of 0 or below counts as not done.
    department.ID = CDBSession().insertDepartment(department.departmentname, department.parentid);
    FrameWrites::Require(department.ID > 0, FrameWrites::kNotDone);
    return department;
}

std::wstring InsertName(const DepartmentRecord&, const DepartmentRecord& typed)
{
    return L"创建部门" + Shown(typed.departmentname);
}

DepartmentRecord RenameDepartment(DepartmentRecord department)
{
    // Answers the department as passed, its id unchanged.
    CDBSession().renameDepartment(department.ID, department.departmentname);
    return department;
}

std::wstring RenameName(const DepartmentRecord& shown, const DepartmentRecord& typed)
{
    return L"将部门" + Shown(shown.departmentname) + L"改名为" + Shown(typed.departmentname);
}

} // namespace

CDepartmentDialog::CDepartmentDialog(QWidget* parent, FrameWrites& writes, const QString& caption, Store store,
                                     std::wstring under)
    : CVornDialog(parent), name_(new QLineEdit), number_(new QLineEdit), note_(new QLineEdit),
      ok_(new QPushButton(QStringLiteral("确定"))), cancel_(new QPushButton(QStringLiteral("取消"))), store_(store),
      under_(std::move(under)),
      save_(this, ok_, writes, L"保存部门失败，请稍后重试！", [this](const DepartmentRecord& stored) {
          department_ = stored;
          QDialog::accept();
      })
{
    setWindowTitle(caption);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("部门名称：")), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("序号：")), 1, 0);
    fields->addWidget(number_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("备注：")), 2, 0);
    fields->addWidget(note_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(OkCancelRow(*this, ok_, cancel_));
}

void CDepartmentDialog::accept()
{
    // A second OK during a save is ignored, so no second write starts.
    if (save_.Busy())
        return;
    // A name of blanks is no name, as a project's or a category's.
    const std::wstring name(TrimWhiteSpace(name_->text().toStdWString()));
    if (name.empty()) {
        ShowMessageBox(this, L"请输入部门！", kAppTitle);
        return;
    }
    // Control characters are checked first, then the byte size of departmentname; only the first
    // refusal is shown.
    std::optional<std::wstring> refusal = ControlCharacterRefusal(name);
    if (!refusal)
        refusal = FieldRefusal(name, sizeof department_.departmentname, L"部门名称");
    if (refusal) {
        ShowMessageBox(this, *refusal, kAppTitle);
        return;
    }
    // Works on a copy, so department_ stays the shown department, both for the name function and
    // when the save fails.
    DepartmentRecord department = department_;
    StoreText(department.departmentname, codepage::WideToAnsi(name));
    save_.Start(store_.name(department_, department), [write = store_.write, department] { return write(department); },
                under_);
}

void CDepartmentDialog::reject()
{
    if (!save_.Busy())
        QDialog::reject();
}

CAddDepartment::CAddDepartment(QWidget* parent, FrameWrites& writes, int parentId, std::wstring parentName)
    : CDepartmentDialog(parent, writes, QStringLiteral("增加部门"), {InsertDepartment, InsertName},
                        std::move(parentName))
{
    // -1 until the insert assigns an id; a parent id of 0 puts the department at the top.
    department_.ID = -1;
    department_.parentid = parentId;
}

CUpdateDepartment::CUpdateDepartment(QWidget* parent, FrameWrites& writes, const DepartmentRecord& department,
                                     std::wstring shownName)
    : CDepartmentDialog(parent, writes, QStringLiteral("编辑部门信息"), {RenameDepartment, RenameName},
                        std::move(shownName))
{
    // Keeps the current name in department_, which RenameName quotes as the old one.
    department_ = department;
    NameEdit()->setText(QString::fromStdWString(codepage::AnsiToWide(department.departmentname)));
}
