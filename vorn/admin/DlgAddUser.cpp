/*
 * Builds the user form: labelled edits, gender, birthday and rights in a grid beside a checkable
 * project list, which a worker query fills by posting WM_PROJECTS_LOADED to projectsPort_. The
 * constructor shows the record and takes shown_ from the form at once, and OnProjectsLoaded adds
 * the checked project ids to shown_. accept stops at the first message from Refusal. Otherwise it
 * builds TypedRecord and hands SaveUser to save_, which inserts in add mode and updates against
 * shown_ in edit mode. The save's callback keeps the saved record and closes the dialog.
 */
#include "DlgAddUser.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DialogButtons.h"
#include "FieldText.h"
#include "MessageBox.h"
#include "SerialWorker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One format shows, parses and stores the birthday, so a stored date reads back into the date
// edit.
constexpr char kDateFormat[] = "yyyy-MM-dd";

// Indexed by Edit: entry i labels edits_[i] on grid row i.
constexpr const char* kEditLabels[CDlgAddUser::kEditCount] = {
    "登录名：", "真实姓名：", "手机：", "QQ：", "电子邮箱：", "地址：", "工号：", "备注：", "登录密码：", "确认密码：",
};

// A text of the record as the dialog shows it, and back.
QString Shown(const char* ansi) { return QString::fromStdWString(codepage::AnsiToWide(ansi)); }

// Whether projectId is one of the ';'-separated ids, compared piece by piece and whole: in
// "3;12;7", 12 matches but 1 does not. An empty list yields one empty piece and no match.
bool NamesProject(const std::string& projectIds, int projectId)
{
    const std::string wanted = std::to_string(projectId);
    std::size_t start = 0;
    while (start <= projectIds.size()) {
        // No further ';' gives npos, capped to the size so the last piece runs to the end; "3;"
        // still visits an empty last piece.
        const std::size_t end = std::min(projectIds.find(';', start), projectIds.size());
        if (projectIds.compare(start, end - start, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs as the save's task: a throw from the database call is the failure the dialog reports, and
// the returned user is what the callback keeps as record_.
UserRecord SaveUser(CDlgAddUser::Mode mode, const UserRecord& shown, const UserRecord& user)
{
    if (mode == CDlgAddUser::kAdd)
        CDBConnection().insertUser(user);
    else
        CDBConnection().updateUser(shown, user);
    return user;
}

// The write's name: the quoted login after 新建账户, or between 修改账户 and 的资料.
std::wstring SaveName(CDlgAddUser::Mode mode, const UserRecord& user)
{
    const std::wstring login = Quoted(codepage::AnsiToWide(user.userid));
    return mode == CDlgAddUser::kAdd ? L"新建账户" + login : L"修改账户" + login + L"的资料";
}

} // namespace

// save_ takes ok_ and is declared after it, so the button exists when save_ is built.
CDlgAddUser::CDlgAddUser(QWidget* parent, FrameWrites& writes, Mode mode, const UserRecord& record,
                         std::wstring department)
    : CVornDialog(parent), mode_(mode), record_(record), department_(std::move(department)), gender_(new QComboBox),
      birthday_(new QDateEdit),
      administrator_(new QRadioButton(QStringLiteral("管理员权限"))),
      normalUser_(new QRadioButton(QStringLiteral("普通用户权限"))), projects_(new QTreeWidget),
      ok_(new QPushButton(QStringLiteral("确定"))), cancel_(new QPushButton(QStringLiteral("取消"))),
      projectsPort_(new MessagePort(this, [this](Message& message) { return OnProjectsLoaded(message); })),
      // An edit keeps its login name: what fails there is a user gone meanwhile.
      save_(this, ok_, writes,
            mode == kAdd ? L"保存账号失败（登录名可能已存在），请检查后重试！"
                         : L"保存账号失败（该账号可能已被删除），请检查后重试！",
            [this](const UserRecord& saved) {
                // QDialog::accept, not this class's accept, so the dialog closes without checking
                // and saving again.
                record_ = saved;
                QDialog::accept();
            })
{
    setWindowTitle(QStringLiteral("用户信息"));
    auto* fields = new QGridLayout;
    // Edits take rows 0 to kEditCount - 1; gender, birthday and rights follow on the next three
    // rows.
    for (int edit = 0; edit < kEditCount; ++edit) {
        edits_[edit] = new QLineEdit;
        fields->addWidget(new QLabel(QString::fromUtf8(kEditLabels[edit])), edit, 0);
        fields->addWidget(edits_[edit], edit, 1);
    }
    for (Edit password : {kPassword, kPasswordAgain})
        edits_[password]->setEchoMode(QLineEdit::Password);
    gender_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    birthday_->setDisplayFormat(QString::fromLatin1(kDateFormat));
    birthday_->setCalendarPopup(true);
    fields->addWidget(new QLabel(QStringLiteral("性别：")), kEditCount, 0);
    fields->addWidget(gender_, kEditCount, 1);
    fields->addWidget(new QLabel(QStringLiteral("出生日期：")), kEditCount + 1, 0);
    fields->addWidget(birthday_, kEditCount + 1, 1);
    auto* rights = new QHBoxLayout;
    rights->addWidget(administrator_);
    rights->addWidget(normalUser_);
    fields->addLayout(rights, kEditCount + 2, 0, 1, 2);

    // Either button checks itself and clears the other.
    for (QRadioButton* button : {administrator_, normalUser_}) {
        // The handler keeps the two exclusive instead: a click on the checked button toggles it
        // off, and the handler checks it again and clears the other.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, button] {
            administrator_->setChecked(button == administrator_);
            normalUser_->setChecked(button == normalUser_);
        });
    }

    // Headed by what it lists, the projects (not "信息指纹", the fingerprint
    // list's title).
    projects_->setColumnCount(2);
    // Column 0 holds the row number and the check box, with the project id under Qt::UserRole.
    projects_->setHeaderLabels({QString(), QStringLiteral("项目名称")});
    projects_->setRootIsDecorated(false);
    projects_->header()->resizeSection(0, 50);
    projects_->header()->resizeSection(1, 300);
    projects_->setMinimumSize(232, 296);

    auto* columns = new QHBoxLayout;
    columns->addLayout(fields);
    columns->addWidget(projects_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(OkCancelRow(*this, ok_, cancel_));

    // shown_ is taken before any project is listed, so its projectincharge stays empty until
    // OnProjectsLoaded fills it.
    ShowRecord();
    shown_ = TypedRecord();
    // The task captures only the port's handle, not the dialog, and answers only by posting.
    writes.Worker().Post([dialog = projectsPort_->Handle()] {
        std::vector<ProjectInfo> projects;
        try {
            CDBConnection().getProjectInfo(projects);
        } catch (...) {
            return;  // the list stays empty; OK then asks for a project
        }
        PostMessage(dialog, WM_PROJECTS_LOADED, 1, 0, MakePayload(std::move(projects)));
    });
}

// Add mode leaves the edits empty and starts with 男 and normal rights. Edit mode fills the texts
// and locks the login and both passwords; a birthday that does not parse leaves the date edit's
// own date.
void CDlgAddUser::ShowRecord()
{
    if (mode_ == kAdd) {
        gender_->setCurrentIndex(0);
        normalUser_->setChecked(true);
        return;
    }
    edits_[kLoginName]->setText(Shown(record_.userid));
    for (Edit locked : {kLoginName, kPassword, kPasswordAgain})
        edits_[locked]->setEnabled(false);
    edits_[kRealName]->setText(Shown(record_.realname));
    edits_[kMobile]->setText(Shown(record_.mobile));
    edits_[kQq]->setText(Shown(record_.qq));
    edits_[kEmail]->setText(Shown(record_.email));
    edits_[kAddress]->setText(Shown(record_.address));
    if (const QDate date = QDate::fromString(Shown(record_.birthday), QString::fromLatin1(kDateFormat));
        date.isValid())
        birthday_->setDate(date);
    // Any gender other than 0 shows 女, and any isadmin other than 1 shows normal rights.
    gender_->setCurrentIndex(record_.gender == 0 ? 0 : 1);
    administrator_->setChecked(record_.isadmin == 1);
    normalUser_->setChecked(record_.isadmin != 1);
}

// Other messages and a missing payload are ignored. Rows are numbered from 1 in list order; in
// edit mode a project comes checked when the record's ids name it.
LRESULT CDlgAddUser::OnProjectsLoaded(Message& message)
{
    const auto* loaded = message.Payload<std::vector<ProjectInfo>>();
    if (message.id != WM_PROJECTS_LOADED || !loaded)
        return 0;
    int row = 0;
    for (const ProjectInfo& project : *loaded) {
        auto* item = new QTreeWidgetItem(projects_, {QString::number(++row), Shown(project.projectname.c_str())});
        item->setData(0, Qt::UserRole, project.projectid);
        item->setCheckState(0, mode_ == kEdit && NamesProject(record_.projectincharge, project.projectid)
                                   ? Qt::Checked
                                   : Qt::Unchecked);
    }
    // shown_ takes the ids as the list checks them: the record's "7;3", with 3 listed before 7,
    // becomes "3;7", and an id the list lacks drops out. This matches what TypedRecord builds from
    // an untouched list.
    if (mode_ == kEdit)
        StoreText(shown_.projectincharge, CheckedProjectIds());
    projectsLoaded_ = true;
    return 0;
}

// Checked rows' ids in list order, joined by ';': ids 3 and 12 checked give "3;12", none gives an
// empty string.
std::string CDlgAddUser::CheckedProjectIds() const
{
    std::string ids;
    for (int row = 0; row < projects_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = projects_->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked)
            continue;
        if (!ids.empty())
            ids += ';';
        ids += std::to_string(item->data(0, Qt::UserRole).toInt());
    }
    return ids;
}

// Every entry of checks is evaluated, but only the first true one answers; edit mode never asks
// for the passwords.
std::optional<std::wstring> CDlgAddUser::Refusal() const
{
    const bool typesPassword = mode_ == kAdd;
    auto empty = [&](Edit edit) { return edits_[edit]->text().isEmpty(); };
    const std::pair<bool, const wchar_t*> checks[] = {
        {empty(kLoginName), L"请填写登录名！"},
        {typesPassword && empty(kPassword), L"请填写登录密码！"},
        {typesPassword && empty(kPasswordAgain), L"请填写确认密码！"},
        {empty(kRealName), L"请填写真实姓名！"},
        {empty(kMobile), L"请填写手机号码！"},
        {empty(kQq), L"请填写QQ！"},
        {typesPassword && edits_[kPassword]->text() != edits_[kPasswordAgain]->text(), L"密码不一致！"},
        {!administrator_->isChecked() && !normalUser_->isChecked(), L"请选择权限！"},
        {CheckedProjectIds().empty(), L"请选择负责的项目！"},
    };
    for (const auto& [fails, message] : checks)
        if (fails)
            return message;

    // width is the record field's size, NUL included, as FieldRefusal takes it; Hidden keeps the
    // password out of its message.
    struct Sized {
        Edit edit;
        std::size_t width;
        const wchar_t* label;
        FieldEcho echo = FieldEcho::Quoted;
    };
    // Staff number and note are not checked: TypedRecord never stores them.
    const Sized sized[] = {
        {kLoginName, sizeof record_.userid, L"登录名"}, {kPassword, sizeof record_.pwd, L"登录密码", FieldEcho::Hidden},
        {kRealName, sizeof record_.realname, L"真实姓名"}, {kMobile, sizeof record_.mobile, L"手机号码"},
        {kQq, sizeof record_.qq, L"QQ"},                  {kEmail, sizeof record_.email, L"电子邮箱"},
        {kAddress, sizeof record_.address, L"地址"},
    };
    for (const Sized& field : sized)
        if (auto refusal =
                FieldRefusal(edits_[field.edit]->text().toStdWString(), field.width, field.label, field.echo))
            return refusal;
    // The ids are digits and ';', widened only to go through the same width check.
    return FieldRefusal(codepage::AnsiToWide(CheckedProjectIds()), sizeof record_.projectincharge, L"负责的项目");
}

// Edit mode starts from record_, so fields the form does not edit, such as login, password and
// department, keep their values. Add mode starts blank, takes only the department from record_ and
// sets usertype and groupid to 1.
UserRecord CDlgAddUser::TypedRecord() const
{
    UserRecord user = record_;
    auto typed = [&](Edit edit) { return codepage::WideToAnsi(edits_[edit]->text().toStdWString()); };
    if (mode_ == kAdd) {
        user = UserRecord{};
        StoreText(user.userid, typed(kLoginName));
        user.departmentid = record_.departmentid;
        user.usertype = 1;
        user.groupid = 1;
        StoreText(user.pwd, typed(kPassword));
    }
    StoreText(user.realname, typed(kRealName));
    user.gender = gender_->currentText() == QStringLiteral("男") ? 0 : 1;
    StoreText(user.mobile, typed(kMobile));
    StoreText(user.qq, typed(kQq));
    StoreText(user.birthday, birthday_->date().toString(QString::fromLatin1(kDateFormat)).toStdString());
    StoreText(user.email, typed(kEmail));
    StoreText(user.address, typed(kAddress));
    user.isadmin = administrator_->isChecked() ? 1 : 0;
    StoreText(user.projectincharge, CheckedProjectIds());
    return user;
}

// Ignored while a save runs. The task captures copies of the mode, shown_ and the typed user, so
// it reads nothing from the dialog; department_ is the record the write goes under.
void CDlgAddUser::accept()
{
    if (save_.Busy())
        return;
    if (const auto refusal = Refusal()) {
        ShowMessageBox(this, *refusal, kAppTitle);
        return;
    }
    const UserRecord user = TypedRecord();
    save_.Start(
        SaveName(mode_, user), [mode = mode_, shown = shown_, user] { return SaveUser(mode, shown, user); },
        department_);
}

// Escape and the close button do nothing while a save runs, so the dialog stays open until the
// answer arrives.
void CDlgAddUser::reject()
{
    if (!save_.Busy())
        QDialog::reject();
}
