#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"
#include "PacedSteps.h"
#include "ScoreJobs.h"
#include "ScoringRule.h"
#include "SignIn.h"
#include "TreeItem.h"
#include "VornDialog.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CTreeListCtrl;
class FrameWrites;
class QLabel;
class QProgressBar;
class QPushButton;

// Whom a chosen rule and a kept score belong to: the sign-in (with its
// organisation and user) and the category scored.
struct ScoreOwner {
    SignInId signIn = kNoSignIn;
    std::wstring groupId;
    std::string userid;
    int categoryId = 0;

    bool SameSignIn(const ScoreOwner& other) const
    {
        return signIn == other.signIn && groupId == other.groupId && userid == other.userid;
    }
    bool operator==(const ScoreOwner&) const = default;
};

// "绩效分类设置": the keywords of a category by class, judged against a
// scoring rule. One object serves every opening and keeps the chosen rule
// and the last score; the rows are built anew each time. An opening on the
// keywords last scored shows that score with its verdicts again; one on
// other keywords, or after another rule was chosen, shows neither. Choosing
// another rule takes the shown score and verdicts down at once. The kept
// score belongs to its owner (sign-in, organisation, user, category) and to
// the rule's text as stored: another owner never sees it, another sign-in
// starts without a rule, and a rule chosen from the list is read again from
// the database before it scores and before its kept score shows, so that a
// rule changed since scores as it stands now and one deleted since is
// refused by name.
//
//   CSetScore scoring(frameWrites, owner);
//   scoring.SetOwner({signIn, groupId, userid, categoryId});
//   scoring.SetKeywordList(monitor->GetKeywordList());
//   scoring.SetAdministrator(session.administrator);  // may change rules
//   scoring.exec();
//
// Rows and verdicts reach the tree-list a slice at a time, so a large
// category never freezes the window. "关闭" and the close box wait for the
// rows and for a scoring in progress; Escape stops both and closes.
class CSetScore : public CVornDialog {
public:
    static constexpr wchar_t kQualified[] = L"合格";
    static constexpr wchar_t kUnqualified[] = L"不合格";

    // The rule list it opens changes rules through `ruleWrites`.
    explicit CSetScore(FrameWrites& ruleWrites, QWidget* parent = nullptr);
    ~CSetScore() override;

    // Another owner drops the kept score; another sign-in the rule too.
    void SetOwner(const ScoreOwner& owner);
    void SetKeywordList(const std::vector<KeywordRow>& keywords);
    void SetAdministrator(bool administrator) { administrator_ = administrator; }

    // Rebuilds the rows and starts loading them; exec() does it first.
    void OnInitDialog();
    int exec() override;

    void OnChooseRule();
    void OnScore();
    void OnClose();
    // Escape: stops the threads and closes at once.
    void reject() override;

    // Makes `content` the rule, as choosing it in the rule list does; a
    // rule of no stored record, which is not read again.
    void SetRule(const std::wstring& content);
    // The rule chosen in the rule list, read again from the database
    // (by its id) before it is used.
    void SetRule(const RuleRecord& rule);
    const std::wstring& RuleContent() const { return ruleContent_; }
    const RuleValues& Values() const { return values_; }
    std::int64_t Score() const { return score_; }
    // The rows are shown, and the kept result with them.
    bool IsLoaded() const { return loaded_; }
    bool IsScored() const { return scored_; }

    CTreeListCtrl* Tree() const { return tree_; }
    HTREEITEM ClassRoot(RuleClass ruleClass) const { return roots_[ruleClass]; }
    // The row of a keyword, kNoTreeItem for none.
    HTREEITEM ItemOf(int wordid) const;
    QProgressBar* Progress() const { return progress_; }
    QLabel* ResultText() const { return resultText_; }
    QPushButton* ChooseButton() const { return chooseButton_; }
    QPushButton* ScoreButton() const { return scoreButton_; }
    QPushButton* CloseButton() const { return closeButton_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LRESULT WindowProc(Message& message);
    void OnRowsLoaded(Message& message);
    void OnVerdicts(Message& message);
    void OnScored(Message& message);
    void OnRuleRead(Message& message);
    // Reads the chosen rule again; its answer scores (`score`) or lets the
    // kept score show.
    void ReadRuleAgain(bool score);
    void StartScoring();
    void AddRows(const KeywordRowBatch& batch);
    void ShowVerdicts(const VerdictBatch& batch);
    void ShowScore();
    // Queues the kept verdicts, then the score, behind the rows; they show
    // only if still kept by then.
    void ShowKeptResult();
    void ForgetKeptResult();
    // No score, no verdict, no progress shown.
    void ClearShownResult();
    bool Busy() const { return !loaded_ || !scored_; }
    void UpdateButtons();
    // Ends the threads and drops what they sent and what waits to be shown.
    void StopWork();
    // A new handle: messages queued for the old one die with it.
    void RenewPort();

    FrameWrites& ruleWrites_;
    MessagePort* port_ = nullptr;
    CTreeListCtrl* tree_;          // 1300
    QProgressBar* progress_;       // 2021
    QLabel* resultText_;           // 2035
    QPushButton* chooseButton_;    // 2022
    QPushButton* scoreButton_;     // 2036
    QPushButton* closeButton_;     // 2037

    ScoredKeywords keywords_;
    std::array<HTREEITEM, kRuleClassCount> roots_{};
    std::unordered_map<int, HTREEITEM> itemOfWord_;
    ScoreOwner owner_;
    // The chosen rule as stored when last read (program code page); id 0
    // for a rule of no stored record.
    RuleRecord rule_;
    std::wstring ruleContent_;
    RuleValues values_{};
    std::int64_t score_ = 0;
    // The verdicts of the scoring in progress, and those of the last one
    // that finished on keywords_ (kept_: score_ is its score).
    std::vector<VerdictBatch> arriving_;
    std::vector<VerdictBatch> keptVerdicts_;
    bool kept_ = false;
    // The kept score may show: its rule was read again and found as it was.
    bool keptConfirmed_ = true;
    // This opening's rows have all arrived.
    bool rowsArrived_ = false;
    bool administrator_ = false;
    bool loaded_ = true;
    bool scored_ = true;
    QElapsedTimer sinceProgress_;
    PacedSteps steps_;
    // Last: its threads end before the window they post to.
    ScoreJobs jobs_;
};
