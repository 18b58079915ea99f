/*
 * Edits a scoring rule: a name, and four value texts for each rule class. A class tree sits on the
 * left and one group of editable combo boxes on the right shows one class at a time. texts_ keeps
 * every class's texts, and KeepShownValues copies the boxes back for shownItem_'s class before
 * another class appears or OK checks the rule. The tree posts WM_CATEGORY_TREE_SELECTED to port_,
 * which hands it to WindowProc. The mode must be preset before exec, whose OnInitDialog fills the
 * tree, parses the preset and, in view mode, disables input.
 */
#include "RuleEdit.h"

#include "DialogButtons.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyMFCShellTreeCtrl.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by field, kBase first; entry i labels valueBoxes_[i].
constexpr const char* kFieldLabels[kRuleFieldCount] = {"基本绩效总值：", "上首页关键词 >", "信息指纹达到 >",
                                                       "低于上首页关键词一个关键词扣除："};

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

} // namespace

CRuleEdit::CRuleEdit(QWidget* parent)
    : CVornDialog(parent),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      tree_(new CMyMFCShellTreeCtrl(CMyMFCShellTreeCtrl::kRuleClassTree)),
      classBox_(new QGroupBox),
      nameEdit_(new QLineEdit),
      okButton_(new QPushButton(QStringLiteral("确定"))),
      cancelButton_(new QPushButton(QStringLiteral("取消")))
{
    setWindowTitle(QStringLiteral("评分规则"));
    tree_->setFixedWidth(150);

    auto* values = new QFormLayout(classBox_);
    for (int field = kBase; field < kRuleFieldCount; ++field) {
        valueBoxes_[field] = new QComboBox;
        valueBoxes_[field]->setEditable(true);
        values->addRow(QString::fromUtf8(kFieldLabels[field]), valueBoxes_[field]);
    }

    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("评分规则名称：")));
    name->addWidget(nameEdit_);

    auto* body = new QHBoxLayout;
    body->addWidget(tree_);
    body->addWidget(classBox_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addLayout(body, 1);
    layout->addLayout(OkCancelRow(*this, okButton_, cancelButton_));
    resize(520, 330);

}

CRuleEdit::~CRuleEdit() = default;

void CRuleEdit::SetEditMode(const std::wstring& name, const std::wstring& content)
{
    SetPreset(Mode::Edit, name, content);
}

void CRuleEdit::SetViewMode(const std::wstring& name, const std::wstring& content)
{
    SetPreset(Mode::View, name, content);
}

// Only stored here; OnInitDialog applies them, so call this before exec.
void CRuleEdit::SetPreset(Mode mode, const std::wstring& name, const std::wstring& content)
{
    mode_ = mode;
    presetName_ = name;
    presetContent_ = content;
}

void CRuleEdit::OnInitDialog()
{
    // A second exec would otherwise insert the class items again.
    if (initialised_)
        return;
    initialised_ = true;
    tree_->SetNotifyWnd(port_->Handle());
    for (int c = 0; c < kRuleClassCount; ++c) {
        classItems_[c] = tree_->InsertItem(QString::fromStdWString(RuleClassName(c)));
        classOfItem_[classItems_[c]] = c;
    }
    if (mode_ != Mode::New) {
        name_ = presetName_;
        nameEdit_->setText(Text(name_));
        // Every class counts as filled once preset content is parsed.
        ParseRuleContent(presetContent_);
        for (RuleClassTexts& ruleClass : texts_)
            ruleClass.filled = true;
    }
    ShowClass(kImportant);
    // Set before selecting: when the posted selection arrives, OnClassSelected finds kImportant
    // already shown and only keeps its values.
    shownItem_ = classItems_[kImportant];
    tree_->SelectItem(shownItem_);
    if (mode_ == Mode::View) {
        nameEdit_->setEnabled(false);
        for (QComboBox* box : valueBoxes_)
            box->setEnabled(false);
    }
}

int CRuleEdit::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

LRESULT CRuleEdit::WindowProc(Message& message)
{
    if (message.id == WM_CATEGORY_TREE_SELECTED)
        OnClassSelected(HTREEITEM(message.wParam));
    return 0;
}

// Keeps the boxes into the class being left, then shows the new class unless it is the same item
// or no class maps to it.
void CRuleEdit::OnClassSelected(HTREEITEM item)
{
    KeepShownValues();
    auto found = classOfItem_.find(item);
    if (item != shownItem_ && found != classOfItem_.end())
        ShowClass(found->second);
    // name_ follows the edit on each switch too.
    name_ = nameEdit_->text().toStdWString();
    shownItem_ = item;
}

void CRuleEdit::KeepShownValues()
{
    auto found = classOfItem_.find(shownItem_);
    if (found == classOfItem_.end())
        return;
    RuleClassTexts& shown = texts_[found->second];
    for (int field = kBase; field < kRuleFieldCount; ++field)
        shown.values[field] = valueBoxes_[field]->currentText().toStdWString();
    shown.filled = true;
}

void CRuleEdit::ShowClass(int ruleClass)
{
    for (int field = kBase; field < kRuleFieldCount; ++field)
        valueBoxes_[field]->setEditText(Text(texts_[ruleClass].values[field]));
    classBox_->setTitle(QString::fromStdWString(RuleClassName(ruleClass)));
}

// RuleProblem is asked first; only when it finds nothing is the name's storage form checked. The
// one message found is shown, and true means none.
bool CRuleEdit::ValidateRule()
{
    std::wstring problem = RuleProblem(name_, texts_);
    if (problem.empty())
        problem = ToStoredName(name_).refusal.value_or(std::wstring());
    if (!problem.empty())
        ShowMessageBox(this, problem, L"提示");
    return problem.empty();
}

void CRuleEdit::accept()
{
    // The shown class's values go into texts_ first, or its last edits would not be checked.
    KeepShownValues();
    // A name of blanks is no name.
    name_ = TrimWhiteSpace(nameEdit_->text().toStdWString());
    if (ValidateRule())
        QDialog::accept();
}
