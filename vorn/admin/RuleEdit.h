#pragma once

#include "MessageLayer.h"
#include "ScoringRule.h"
#include "TreeItem.h"
#include "VornDialog.h"

#include <array>
#include <map>
#include <string>

class CMyMFCShellTreeCtrl;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "评分规则": edits or shows one scoring rule. The three keyword classes are
// items of a tree; the four boxes show the values of the selected class and
// keep what was typed when another class is chosen.
//
//   CRuleEdit editor(this);
//   editor.SetEditMode(name, content);        // or SetViewMode, or neither: new
//   if (editor.exec() == QDialog::Accepted)
//       store(editor.GetRuleName(), editor.BuildRuleContent());
//
// OK refuses, with a message, the first problem RuleProblem finds, then a
// name GBK cannot hold.
class CRuleEdit : public CVornDialog {
public:
    explicit CRuleEdit(QWidget* parent = nullptr);
    ~CRuleEdit() override;

    void SetEditMode(const std::wstring& name, const std::wstring& content);
    void SetViewMode(const std::wstring& name, const std::wstring& content);

    const std::wstring& GetRuleName() const { return name_; }
    std::wstring BuildRuleContent() const { return ::BuildRuleContent(texts_); }
    void ParseRuleContent(const std::wstring& content) { ::ParseRuleContent(content, texts_); }
    // Tells the first problem in a box; true when there is none.
    bool ValidateRule();

    // The class tree and, for a stored rule, its texts; exec() does it first.
    void OnInitDialog();
    int exec() override;
    void accept() override;

    CMyMFCShellTreeCtrl* ClassTree() const { return tree_; }
    HTREEITEM ClassItem(RuleClass ruleClass) const { return classItems_[ruleClass]; }
    QGroupBox* ClassBox() const { return classBox_; }
    QComboBox* ValueBox(RuleField field) const { return valueBoxes_[field]; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    enum class Mode { New, Edit, View };

    LRESULT WindowProc(Message& message);
    void OnClassSelected(HTREEITEM item);
    // The boxes' texts go to the class shown so far, which counts as filled.
    void KeepShownValues();
    void ShowClass(int ruleClass);
    void SetPreset(Mode mode, const std::wstring& name, const std::wstring& content);

    MessagePort* port_;
    CMyMFCShellTreeCtrl* tree_;  // 346
    QGroupBox* classBox_;         // 2026
    std::array<QComboBox*, kRuleFieldCount> valueBoxes_{};  // 2027 to 2030
    QLineEdit* nameEdit_;         // 2031
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    std::array<HTREEITEM, kRuleClassCount> classItems_{};
    std::map<HTREEITEM, int> classOfItem_;
    HTREEITEM shownItem_ = kNoTreeItem;
    RuleTexts texts_;
    std::wstring name_;

    Mode mode_ = Mode::New;
    std::wstring presetName_;
    std::wstring presetContent_;
    bool initialised_ = false;
};
