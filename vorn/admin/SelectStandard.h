#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"
#include "RuleJobs.h"
#include "VornDialog.h"

#include <map>
#include <optional>
#include <string>

class CMyListCtrl;
class FrameWrites;
class QPushButton;

// "选择标准": the scoring rules, one row each (id, name). Everyone may view
// a rule and pick one for scoring; adding, changing and deleting are for
// administrators and refused to others, also when their buttons are
// bypassed. The rules load on a thread when the dialog starts; each change
// is a write of the frame's and shows in the list when it is stored.
//
//   CSelectStandard dialog(administrator, writes, this);
//   if (dialog.exec() == QDialog::Accepted)
//       content = dialog.GetSelectedRuleContent();
class CSelectStandard : public CVornDialog {
public:
    CSelectStandard(bool administrator, FrameWrites& writes, QWidget* parent = nullptr);
    ~CSelectStandard() override;

    // Starts the load; exec() does it first.
    void OnInitDialog();
    int exec() override;
    void accept() override;

    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnView();

    // The picked rule's content; empty when none is picked (after telling
    // the user) or it is not in the list.
    std::wstring GetSelectedRuleContent();
    // The picked rule as the list has it; nullopt as above.
    std::optional<RuleRecord> GetSelectedRule();
    // The id text of the picked row: the rule the list shows picked, empty
    // when none is (also once the picked rule was deleted).
    std::wstring PickedId() const;

    CMyListCtrl* List() const { return list_; }
    QPushButton* AddButton() const { return addButton_; }
    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* ModifyButton() const { return modifyButton_; }
    QPushButton* ViewButton() const { return viewButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    LRESULT WindowProc(Message& message);
    void OnRulesLoaded(Message& message);
    void OnRuleAdded(Message& message);
    void OnRuleDeleted(Message& message);
    void OnRuleUpdated(Message& message);

    void AppendRow(const RuleRecord& rule);
    // The row showing the id text, -1 for none.
    int RowOf(const std::wstring& idText) const;
    // The picked rule, or null after telling the user `noPick`; `noRule`
    // is told when the pick is no rule (null: nothing is told).
    const RuleRecord* PickedRule(const wchar_t* noPick, const wchar_t* noRule);
    void Tell(const wchar_t* text);

    const bool administrator_;
    MessagePort* port_;
    CMyListCtrl* list_;  // 1300
    QPushButton* addButton_;     // 2025
    QPushButton* deleteButton_;  // 2032
    QPushButton* modifyButton_;  // 2033
    QPushButton* viewButton_;    // 2034
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    // The listed rules by their id text ("%d" of ruleid).
    std::map<std::wstring, RuleRecord> rules_;
    bool initialised_ = false;
    // Last: its threads are joined before the window goes.
    RuleJobs jobs_;
};
