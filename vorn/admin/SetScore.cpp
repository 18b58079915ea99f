#include "SetScore.h"

#include "MessageBox.h"
#include "Messages.h"
#include "SelectStandard.h"
#include "TreeListCtrl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

using namespace std::chrono_literals;

// The most the window spends on rows or verdicts before it looks at input
// and paints again, and the least time between two progress updates.
constexpr auto kSliceBudget = 3ms;
constexpr qint64 kProgressIntervalMs = 50;

constexpr const char* kColumns[] = {"关键字", "信息指纹", "时间", "检测情况"};
constexpr int kVerdictColumn = 3;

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
    resultText_->setMinimumWidth(80);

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
    }
    return 0;
}

// The rows and verdicts wait their turn behind what came before them: the
// flags change only once everything before is shown.
void CSetScore::OnRowsLoaded(Message& message)
{
    if (message.wParam == 1) {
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
    if (rules.exec() == QDialog::Accepted)
        SetRule(rules.GetSelectedRuleContent());
}

// The kept result was worked out with the rule before: another rule drops
// it and takes it off the window, the same one chosen again keeps it.
void CSetScore::SetRule(const std::wstring& content)
{
    if (content != ruleContent_) {
        ForgetKeptResult();
        ClearShownResult();
    }
    ruleContent_ = content;
    ParseRuleValues(content, values_);
}

void CSetScore::OnScore()
{
    if (Busy())
        return;
    if (ruleContent_.empty()) {
        ShowMessageBox(this, L"请选择规则！", L"提示");
        return;
    }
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
