/*
 * Lists the scoring rules, and lets an administrator add, delete and modify them through
 * CRuleEdit, with the database work on jobs_. exec loads the list once; answers come back as
 * messages on port_, which WindowProc sends on by id. rules_ maps the id text of each row to its
 * record, and rows are found by that text in column 0, not by index. OK needs a picked row, and
 * GetSelectedRule then hands out a copy of its record.
 */
#include "SelectStandard.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DialogButtons.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "RuleEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr wchar_t kChooseRule[] = L"请选择评分的规则！";
constexpr wchar_t kNotice[] = L"提示";

std::wstring IdText(int ruleid) { return std::to_wstring(ruleid); }

QString FromAnsi(const std::string& text) { return QString::fromStdWString(codepage::AnsiToWide(text)); }

} // namespace

// Non-administrators get the change buttons disabled; each change handler checks administrator_
// again.
CSelectStandard::CSelectStandard(bool administrator, FrameWrites& writes, QWidget* parent)
    : CVornDialog(parent), administrator_(administrator),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      list_(new CMyListCtrl),
      addButton_(new QPushButton(QStringLiteral("添加"))),
      deleteButton_(new QPushButton(QStringLiteral("删除"))),
      modifyButton_(new QPushButton(QStringLiteral(" 修改"))),
      viewButton_(new QPushButton(QStringLiteral("查看"))),
      okButton_(new QPushButton(QStringLiteral("确定"))),
      cancelButton_(new QPushButton(QStringLiteral("取消"))), jobs_(writes)
{
    setWindowTitle(QStringLiteral("选择标准"));
    list_->InsertColumn(0, QStringLiteral("规则ID"), 150);
    list_->InsertColumn(1, QStringLiteral("规则名"), 200);
    for (QPushButton* change : {addButton_, deleteButton_, modifyButton_})
        change->setEnabled(administrator_);

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {addButton_, deleteButton_, modifyButton_, viewButton_})
        commands->addWidget(button);
    commands->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(commands);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(OkCancelRow(*this, okButton_, cancelButton_));
    resize(460, 300);

    connect(addButton_, &QPushButton::clicked, this, &CSelectStandard::OnAdd);
    connect(deleteButton_, &QPushButton::clicked, this, &CSelectStandard::OnDelete);
    connect(modifyButton_, &QPushButton::clicked, this, &CSelectStandard::OnModify);
    connect(viewButton_, &QPushButton::clicked, this, &CSelectStandard::OnView);
}

CSelectStandard::~CSelectStandard() = default;

void CSelectStandard::OnInitDialog()
{
    // A second exec does not load again, which would append every rule a second time.
    if (initialised_)
        return;
    initialised_ = true;
    // The answer comes back as WM_DLG_RESULT on port_'s handle.
    jobs_.Load(port_->Handle());
}

int CSelectStandard::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

LRESULT CSelectStandard::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_DLG_RESULT:
        OnRulesLoaded(message);
        break;
    case WM_DLG_RESULT2:
        OnRuleAdded(message);
        break;
    case WM_DLG_RESULT3:
        OnRuleDeleted(message);
        break;
    case WM_DLG_RESULT4:
        OnRuleUpdated(message);
        break;
    }
    return 0;
}

void CSelectStandard::OnRulesLoaded(Message& message)
{
    const auto* rules = message.Payload<std::vector<RuleRecord>>();
    // A wParam other than 1 and a missing payload both count as a failed load.
    if (message.wParam != 1 || !rules) {
        Tell(L"下载规则列表失败！");
        return;
    }
    for (const RuleRecord& rule : *rules)
        AppendRow(rule);
}

void CSelectStandard::OnRuleAdded(Message& message)
{
    // A Failure payload means the write did not happen; the list stays as it was.
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(this, *failure, L"添加规则列表失败！", kNotice);
        return;
    }
    const auto* rule = message.Payload<RuleRecord>();
    if (!rule)
        return;
    AppendRow(*rule);
}

// By the rule's id, not by a remembered row: two deletes in a row each
// remove their own rule.
void CSelectStandard::OnRuleDeleted(Message& message)
{
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(this, *failure, L"删除规则列表失败！", kNotice);
        return;
    }
    const auto* rule = message.Payload<RuleRecord>();
    if (!rule)
        return;
    const std::wstring idText = IdText(rule->ruleid);
    // Erasing an id that is gone does nothing, and RowOf then gives -1, so no row is removed.
    rules_.erase(idText);
    if (const int row = RowOf(idText); row >= 0)
        list_->DeleteItem(row);
}

void CSelectStandard::OnRuleUpdated(Message& message)
{
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(this, *failure, L"更新规则列表失败！", kNotice);
        return;
    }
    const auto* rule = message.Payload<RuleRecord>();
    if (!rule)
        return;
    const std::wstring idText = IdText(rule->ruleid);
    // Only the name column changes; the id in column 0 stays the row's key.
    rules_[idText] = *rule;
    if (const int row = RowOf(idText); row >= 0)
        list_->SetItemText(row, 1, FromAnsi(rule->rulename));
}

std::wstring CSelectStandard::PickedId() const
{
    const int row = list_->PickedRow();
    // Empty when no row is picked, which accept and PickedRule take as no choice.
    return row < 0 ? std::wstring() : list_->GetItemText(row, 0).toStdWString();
}

void CSelectStandard::AppendRow(const RuleRecord& rule)
{
    const std::wstring idText = IdText(rule.ruleid);
    // Appended at the end; the id text in column 0 is what RowOf and PickedId read back.
    const int row = list_->InsertItem(list_->topLevelItemCount(), QString::fromStdWString(idText));
    list_->SetItemText(row, 1, FromAnsi(rule.rulename));
    rules_[idText] = rule;
}

int CSelectStandard::RowOf(const std::wstring& idText) const
{
    const QString id = QString::fromStdWString(idText);
    // A linear search over the rows by id text; -1 when none matches.
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (list_->GetItemText(row, 0) == id)
            return row;
    }
    return -1;
}

// With noRule null, a picked row that has no record returns null without a message.
const RuleRecord* CSelectStandard::PickedRule(const wchar_t* noPick, const wchar_t* noRule)
{
    const std::wstring picked = PickedId();
    if (picked.empty()) {
        Tell(noPick);
        return nullptr;
    }
    auto found = rules_.find(picked);
    if (found != rules_.end())
        return &found->second;
    if (noRule)
        Tell(noRule);
    return nullptr;
}

void CSelectStandard::OnAdd()
{
    if (!administrator_)
        return;
    CRuleEdit editor(this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // The -1 id is replaced by the id the insert returns before the answer adds the row.
    jobs_.Insert(port_->Handle(), {-1, codepage::WideToAnsi(editor.GetRuleName()),
                                   codepage::WideToAnsi(editor.BuildRuleContent())});
}

void CSelectStandard::OnDelete()
{
    if (!administrator_)
        return;
    const RuleRecord* rule = PickedRule(L"请选择需要删除的规则！", nullptr);
    if (!rule)
        return;
    // The question lets queued messages run: the rule is copied before it.
    const RuleRecord picked = *rule;
    if (ShowMessageBox(this, L"是否要删除规则" + Quoted(codepage::AnsiToWide(picked.rulename)) + L"？", kAppTitle,
                       MB_YESNO) == IDYES)
        jobs_.Delete(port_->Handle(), picked);
}

void CSelectStandard::OnModify()
{
    if (!administrator_)
        return;
    constexpr wchar_t kChooseUpdate[] = L"请选择需要更新的规则！";
    const RuleRecord* rule = PickedRule(kChooseUpdate, kChooseUpdate);
    if (!rule)
        return;
    // rule points into rules_, which messages handled during the editor's loop can change, so its
    // id and name are copied first.
    const int ruleid = rule->ruleid;
    const std::string shownName = rule->rulename;
    CRuleEdit editor(this);
    editor.SetEditMode(codepage::AnsiToWide(rule->rulename), codepage::AnsiToWide(rule->rulecontent));
    if (editor.exec() != QDialog::Accepted)
        return;
    // shownName lets a failure name the rule as the list showed it before editing.
    jobs_.Update(port_->Handle(),
                 {ruleid, codepage::WideToAnsi(editor.GetRuleName()), codepage::WideToAnsi(editor.BuildRuleContent())},
                 shownName);
}

// Open to every user; the viewer's result is ignored.
void CSelectStandard::OnView()
{
    constexpr wchar_t kChooseView[] = L"请选择需要查看的规则！";
    const RuleRecord* rule = PickedRule(kChooseView, kChooseView);
    if (!rule)
        return;
    CRuleEdit viewer(this);
    viewer.SetViewMode(codepage::AnsiToWide(rule->rulename), codepage::AnsiToWide(rule->rulecontent));
    viewer.exec();
}

void CSelectStandard::accept()
{
    // OK is refused, with a message, until a row is picked.
    if (PickedId().empty()) {
        Tell(kChooseRule);
        return;
    }
    QDialog::accept();
}

std::wstring CSelectStandard::GetSelectedRuleContent()
{
    const std::optional<RuleRecord> rule = GetSelectedRule();
    // Empty when no rule was picked or the picked row has no record.
    return rule ? codepage::AnsiToWide(rule->rulecontent) : std::wstring();
}

std::optional<RuleRecord> CSelectStandard::GetSelectedRule()
{
    // A copy, so the caller keeps the record even after rules_ changes.
    const RuleRecord* rule = PickedRule(kChooseRule, nullptr);
    return rule ? std::optional<RuleRecord>(*rule) : std::nullopt;
}

void CSelectStandard::Tell(const wchar_t* text) { ShowMessageBox(this, text, kNotice); }
