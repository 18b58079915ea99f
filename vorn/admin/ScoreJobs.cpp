/*
 * Loads and scores keywords on two worker threads, posting each result to the dialog as a batch.
 * Load resets backlog_ and runs LoadThread, which sorts rows by class and, after each kBatch of
 * them, waits in WaitForWindow until fewer than kBacklog batches are unshown; RowsShown counts
 * them off. Score runs ScoreThread, which tallies qualified keywords per class, posts verdict
 * batches and then the score. Stop raises stopping_, joins both threads and lowers it again.
 */
#include "ScoreJobs.h"

#include "CodePage.h"
#include "Messages.h"

#include <chrono>
#include <thread>

namespace {

QString FromAnsi(const std::string& text) { return QString::fromStdWString(codepage::AnsiToWide(text)); }

QString FingerprintText(const std::string& infofingerprint)
{
    // An unchecked keyword shows 未检测 in place of its raw field.
    return FingerprintChecked(infofingerprint) ? FromAnsi(infofingerprint) : QStringLiteral("未检测");
}

} // namespace

bool ScoreJobs::Load(HWND dialog, ScoredKeywords keywords)
{
    // A new load counts its batches from zero.
    backlog_ = 0;
    return loading_.Start(&ScoreJobs::LoadThread, this, dialog, std::move(keywords));
}

bool ScoreJobs::Score(HWND dialog, ScoredKeywords keywords, RuleValues rule)
{
    return scoring_.Start(&ScoreJobs::ScoreThread, this, dialog, std::move(keywords), rule);
}

void ScoreJobs::Stop()
{
    stopping_ = true;
    // Both threads look at stopping_ once per batch, so each join waits for at most one batch of
    // work.
    loading_.Join(INFINITE);
    scoring_.Join(INFINITE);
    // Lowered again so a later Load or Score is not stopped at once.
    stopping_ = false;
}

void ScoreJobs::LoadThread(HWND dialog, ScoredKeywords keywords)
{
    KeywordRowBatch batch;
    size_t inBatch = 0;
    for (const ScoredKeyword& keyword : *keywords) {
        const int ruleClass = RuleClassOf(keyword.wordtype);
        if (ruleClass < 0)
            continue;
        batch.rows[ruleClass].push_back(
            {FromAnsi(keyword.wordname), FingerprintText(keyword.infofingerprint), FromAnsi(keyword.findtime)});
        batch.wordids[ruleClass].push_back(keyword.wordid);
        // Only keywords with a class count towards the batch; with kBatch 500 the 500th classed
        // keyword sends the batch.
        if (++inBatch == kBatch) {
            if (!WaitForWindow())
                return;
            // RowsShown on the UI thread counts this batch off once the window has shown it.
            ++backlog_;
            // std::exchange posts the filled batch and leaves an empty one for the following rows.
            PostMessage(dialog, WM_DLG_RESULT, 0, 0, MakePayload(std::exchange(batch, {})));
            inBatch = 0;
        }
    }
    // A last, partial batch goes without waiting, then wParam 1 marks the end of the load.
    if (inBatch > 0)
        PostMessage(dialog, WM_DLG_RESULT, 0, 0, MakePayload(std::move(batch)));
    PostMessage(dialog, WM_DLG_RESULT, 1);
}

bool ScoreJobs::WaitForWindow()
{
    // Polls each millisecond; stopping_ ends the wait even while the window is behind.
    while (backlog_ >= kBacklog && !stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !stopping_;
}

void ScoreJobs::ScoreThread(HWND dialog, ScoredKeywords keywords, RuleValues rule)
{
    std::int64_t qualified[kRuleClassCount] = {};
    VerdictBatch batch;
    batch.count = int(keywords->size());
    for (const ScoredKeyword& keyword : *keywords) {
        const int ruleClass = RuleClassOf(keyword.wordtype);
        if (ruleClass >= 0 && FingerprintChecked(keyword.infofingerprint)) {
            // Passes when the number of fingerprints reaches the class's F: "a,b,c" counts 3,
            // passing an F of 3 but not of 4.
            const bool pass = FingerprintCount(keyword.infofingerprint) >= rule[ruleClass][kFingerprints];
            qualified[ruleClass] += pass;
            batch.verdicts.emplace_back(keyword.wordid, pass);
        }
        // done counts every keyword, classed or not, so the final batch brings it up to count.
        ++batch.done;
        if (batch.verdicts.size() == kBatch) {
            if (stopping_)
                return;
            // The next batch starts with the progress so far, so done never goes back.
            VerdictBatch next{{}, batch.done, batch.count};
            PostMessage(dialog, WM_DLG_RESULT4, 0, 0, MakePayload(std::exchange(batch, std::move(next))));
        }
    }
    // Sent even with no verdicts, so the dialog always sees done equal to count.
    PostMessage(dialog, WM_DLG_RESULT4, 0, 0, MakePayload(std::move(batch)));
    static_assert(sizeof(LPARAM) >= sizeof(std::int64_t), "the score travels in lParam");
    // The score reads only the important and secondary tallies; the ordinary class adds its base
    // alone.
    PostMessage(dialog, WM_DLG_RESULT2, 1, PerformanceScore(rule, qualified[kImportant], qualified[kSecondary]));
}
