#include "SetScore.h"

#include "CodePage.h"
#include "DBConnection.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"
#include "SelectStandard.h"
#include "SerialWorker.h"
#include "TreeListCtrl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The most the window spends on rows or verdicts before it looks at input
// and paints again, and the least time between two progress updates.
constexpr auto kSliceBudget = 3ms;
constexpr qint64 kProgressIntervalMs = 50;

constexpr const char* kColumns[] = {"关键字", "信息指纹", "时间", "检测情况"};
constexpr int kVerdictColumn = 3;
constexpr wchar_t kNotice[] = L"提示";

// The chosen rule as the database holds it now: found, gone, or not read.
struct RuleReading {
    int ruleid = 0;
    bool score = false;  // read for a scoring, which goes on with it
    std::optional<RuleRecord> found;
    std::optional<Failure> failure;
};

} // namespace

CSetScore::CSetScore(FrameWrites& ruleWrites, QWidget* parent)
    : CVornDialog(parent), ruleWrites_(ruleWrites),
      tree_(new CTreeListCtrl(CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES |
                              CTreeListCtrl::TVS_LINESATROOT | CTreeListCtrl::TVS_FULLROWSELECT)),
      progress_(new QProgressBar), resultText_(new QLabel),
      chooseButton_(new QPushButton(QStringLiteral("选择评分标准"))),
      scoreButton_(new QPushButton(QStringLiteral("评分"))),
      closeButton_(new QPushButton(QStringLiteral("关闭"))),
      keywords_(std::make_shared<const std::vector<ScoredKeyword>>()), steps_(this, kSliceBudget)
{
    setWindowTitle(QStringLiteral("绩效分类设置"));
    for (const char* title : kColumns)
        tree_->InsertColumn(QString::fromUtf8(title));
    tree_->SetExtendedStyle(CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS |
                            CTreeListCtrl::TLS_EX_CELLSELECT);
    progress_->setTextVisible(false);
    // Every digit of the widest score, whatever the font.
    resultText_->setMinimumWidth(resultText_->fontMetrics().horizontalAdvance(QStringLiteral("-9223372036854775808")) + 4);

    auto* top = new QHBoxLayout;
    top->addWidget(chooseButton_);
    top->addWidget(scoreButton_);
    top->addWidget(progress_, 1);
    top->addWidget(new QLabel(QStringLiteral(" 评分结果：")));
    top->addWidget(resultText_);
    top->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tree_, 1);
    resize(580, 430);

    connect(chooseButton_, &QPushButton::clicked, this, &CSetScore::OnChooseRule);
    connect(scoreButton_, &QPushButton::clicked, this, &CSetScore::OnScore);
    connect(closeButton_, &QPushButton::clicked, this, &CSetScore::OnClose);
    RenewPort();
}

CSetScore::~CSetScore() = default;

// Another sign-in (or organisation, or user) starts without a rule: the
// one chosen before is another organisation's list's. Any other owner
// starts without a kept score.
void CSetScore::SetOwner(const ScoreOwner& owner)
{
    if (owner == owner_)
        return;
    if (!owner.SameSignIn(owner_)) {
        rule_ = {};
        ruleContent_.clear();
        values_ = {};
    }
    ForgetKeptResult();
    owner_ = owner;
}

// The same keywords again keep their result; any change drops it, since
// the verdicts and the score were worked out on the old ones.
void CSetScore::SetKeywordList(const std::vector<KeywordRow>& keywords)
{
    auto list = std::make_shared<std::vector<ScoredKeyword>>();
    list->reserve(keywords.size());
    for (const KeywordRow& row : keywords)
        list->push_back({row.wordid, row.wordtype, row.wordname, row.infofingerprint, row.findtime});
    if (*list == *keywords_)
        return;
    keywords_ = std::move(list);
    ForgetKeptResult();
}

void CSetScore::OnInitDialog()
{
    StopWork();
    itemOfWord_.clear();
    tree_->DeleteAllItems();
    for (int c = 0; c < kRuleClassCount; ++c) {
        roots_[c] = tree_->InsertItem(QString::fromStdWString(RuleClassName(c)));
        tree_->Expand(roots_[c], CTreeListCtrl::TVE_EXPAND);
    }
    progress_->setRange(0, std::max<int>(1, int(keywords_->size())));
    progress_->setValue(0);
    resultText_->clear();
    loaded_ = !jobs_.Load(port_->Handle(), keywords_);
    rowsArrived_ = loaded_;
    // A kept score of a stored rule shows once the rule is found unchanged.
    keptConfirmed_ = !kept_ || rule_.ruleid <= 0;
    if (!keptConfirmed_)
        ReadRuleAgain(false);
    UpdateButtons();
}

int CSetScore::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

HTREEITEM CSetScore::ItemOf(int wordid) const
{
    auto found = itemOfWord_.find(wordid);
    return found == itemOfWord_.end() ? kNoTreeItem : found->second;
}

LRESULT CSetScore::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_DLG_RESULT:
        OnRowsLoaded(message);
        break;
    case WM_DLG_RESULT4:
        OnVerdicts(message);
        break;
    case WM_DLG_RESULT2:
        OnScored(message);
        break;
    case WM_DLG_RESULT3:
        OnRuleRead(message);
        break;
    }
    return 0;
}

// The rows and verdicts wait their turn behind what came before them: the
// flags change only once everything before is shown.
void CSetScore::OnRowsLoaded(Message& message)
{
    if (message.wParam == 1) {
        rowsArrived_ = true;
        if (keptConfirmed_)
            ShowKeptResult();
        steps_.Add([this] {
            loaded_ = true;
            UpdateButtons();
        });
        return;
    }
    if (auto* batch = message.Payload<KeywordRowBatch>())
        steps_.Add([this, rows = std::move(*batch)] { AddRows(rows); });
}

void CSetScore::AddRows(const KeywordRowBatch& batch)
{
    for (int c = 0; c < kRuleClassCount; ++c) {
        const std::vector<HTREEITEM> items = tree_->InsertItems(roots_[c], batch.rows[c]);
        for (size_t i = 0; i < items.size(); ++i)
            itemOfWord_[batch.wordids[c][i]] = items[i];
    }
    jobs_.RowsShown();
}

void CSetScore::OnVerdicts(Message& message)
{
    if (auto* batch = message.Payload<VerdictBatch>())
        steps_.Add([this, verdicts = std::move(*batch)]() mutable {
            ShowVerdicts(verdicts);
            arriving_.push_back(std::move(verdicts));
        });
}

void CSetScore::ShowVerdicts(const VerdictBatch& batch)
{
    const QString qualified = QString::fromStdWString(kQualified);
    const QString unqualified = QString::fromStdWString(kUnqualified);
    std::vector<std::pair<HTREEITEM, QString>> texts;
    texts.reserve(batch.verdicts.size());
    for (const auto& [wordid, pass] : batch.verdicts) {
        if (const HTREEITEM item = ItemOf(wordid))
            texts.emplace_back(item, pass ? qualified : unqualified);
    }
    tree_->SetItemTexts(kVerdictColumn, texts);
    if (batch.done == batch.count || sinceProgress_.elapsed() >= kProgressIntervalMs) {
        progress_->setRange(0, std::max(1, batch.count));
        progress_->setValue(batch.done);
        sinceProgress_.restart();
    }
}

void CSetScore::OnScored(Message& message)
{
    steps_.Add([this, score = std::int64_t(message.lParam)] {
        score_ = score;
        keptVerdicts_ = std::exchange(arriving_, {});
        kept_ = true;
        ShowScore();
        scored_ = true;
        UpdateButtons();
    });
}

void CSetScore::ShowScore() { resultText_->setText(QString::number(qint64(score_))); }

// Another rule chosen while they wait drops them.
void CSetScore::ShowKeptResult()
{
    if (!kept_)
        return;
    for (const VerdictBatch& batch : keptVerdicts_)
        steps_.Add([this, batch] {
            if (kept_)
                ShowVerdicts(batch);
        });
    steps_.Add([this] {
        if (kept_)
            ShowScore();
    });
}

void CSetScore::ForgetKeptResult()
{
    keptVerdicts_.clear();
    kept_ = false;
}

void CSetScore::ClearShownResult()
{
    std::vector<std::pair<HTREEITEM, QString>> blanks;
    blanks.reserve(itemOfWord_.size());
    for (const auto& [wordid, item] : itemOfWord_)
        blanks.emplace_back(item, QString());
    tree_->SetItemTexts(kVerdictColumn, blanks);
    resultText_->clear();
    progress_->setValue(0);
}

void CSetScore::OnChooseRule()
{
    if (!scored_)
        return;
    CSelectStandard rules(administrator_, ruleWrites_, this);
    if (rules.exec() != QDialog::Accepted)
        return;
    if (const std::optional<RuleRecord> rule = rules.GetSelectedRule())
        SetRule(*rule);
    else
        SetRule(std::wstring());
}

// The kept result was worked out with the rule before: another rule drops
// it and takes it off the window, the same one chosen again keeps it.
void CSetScore::SetRule(const std::wstring& content)
{
    if (content != ruleContent_) {
        ForgetKeptResult();
        ClearShownResult();
    }
    rule_ = {0, std::string(), codepage::WideToAnsi(content)};
    ruleContent_ = content;
    ParseRuleValues(content, values_);
}

void CSetScore::SetRule(const RuleRecord& rule)
{
    SetRule(codepage::AnsiToWide(rule.rulecontent));
    rule_ = rule;
}

void CSetScore::OnScore()
{
    if (Busy())
        return;
    if (ruleContent_.empty()) {
        ShowMessageBox(this, L"请选择规则！", kNotice);
        return;
    }
    if (rule_.ruleid > 0)
        ReadRuleAgain(true);
    else
        StartScoring();
}

// On the frame's database worker, like the rule list's own writes; the
// answer goes to this opening's port only.
void CSetScore::ReadRuleAgain(bool score)
{
    if (score) {
        scored_ = false;
        UpdateButtons();
    }
    const bool queued = ruleWrites_.Worker().Post([port = port_->Handle(), ruleid = rule_.ruleid, score] {
        RuleReading reading{ruleid, score, std::nullopt, std::nullopt};
        try {
            std::vector<RuleRecord> rules;
            CDBConnection().getRules(rules);
            for (const RuleRecord& rule : rules)
                if (rule.ruleid == ruleid)
                    reading.found = rule;
        } catch (const CMySQLError& e) {
            reading.failure = Failure{L"读取评分规则", e.message, e.code};
        }
        PostMessage(port, WM_DLG_RESULT3, 0, 0, MakePayload(std::move(reading)));
    });
    if (!queued) {
        RuleReading reading{rule_.ruleid, score, std::nullopt,
                            Failure{L"读取评分规则", codepage::WideToAnsi(L"尚未登录"), 0}};
        PostMessage(port_->Handle(), WM_DLG_RESULT3, 0, 0, MakePayload(std::move(reading)));
    }
}

// A rule deleted since is refused by its name and dropped when it is to
// score (at an opening its kept score goes); one changed since
// is taken as it stands now, which drops a score worked out with the old
// text; one that cannot be read scores nothing and keeps no score shown.
void CSetScore::OnRuleRead(Message& message)
{
    const RuleReading* reading = message.Payload<RuleReading>();
    if (!reading)
        return;
    const bool score = reading->score;
    if (score) {
        scored_ = true;
        UpdateButtons();
    }
    if (reading->ruleid != rule_.ruleid)  // another rule was chosen meanwhile
        return;
    const std::wstring name = L"评分规则" + Quoted(codepage::AnsiToWide(rule_.rulename));
    if (reading->failure) {
        ForgetKeptResult();
        if (score)
            TellFailure(this, *reading->failure, L"无法读取" + name + L"，未评分：", kNotice);
        return;
    }
    if (!reading->found) {
        ForgetKeptResult();
        ClearShownResult();
        // Refused by its name when it is to score; till then it stays chosen.
        if (!score)
            return;
        rule_ = {};
        ruleContent_.clear();
        values_ = {};
        ShowMessageBox(this, name + L"已被删除，请重新选择规则！", kNotice);
        return;
    }
    SetRule(*reading->found);
    if (score) {
        StartScoring();
        return;
    }
    keptConfirmed_ = true;
    if (rowsArrived_)
        ShowKeptResult();
}

void CSetScore::StartScoring()
{
    progress_->setValue(0);
    sinceProgress_.start();
    arriving_.clear();
    scored_ = !jobs_.Score(port_->Handle(), keywords_, values_);
    UpdateButtons();
}

void CSetScore::OnClose()
{
    if (!Busy())
        QDialog::reject();
}

void CSetScore::closeEvent(QCloseEvent* event)
{
    if (Busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CSetScore::reject()
{
    StopWork();
    QDialog::reject();
}

void CSetScore::StopWork()
{
    jobs_.Stop();
    steps_.Clear();
    RenewPort();
    loaded_ = true;
    scored_ = true;
    UpdateButtons();
}

void CSetScore::RenewPort()
{
    delete port_;
    port_ = new MessagePort(this, [this](Message& message) { return WindowProc(message); });
}

// Rows still coming would miss their verdicts, and a second scoring would
// race the first: 评分 waits for both, the rule stays while scoring runs.
void CSetScore::UpdateButtons()
{
    scoreButton_->setEnabled(!Busy());
    chooseButton_->setEnabled(scored_);
}
