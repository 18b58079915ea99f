// The scoring threads without a window to answer: nothing takes their
// batches, so the load waits on its backlog until it is stopped. No Qt
// event queue is involved, so ThreadSanitizer sees every handover.
#include "ScoreJobs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

ScoredKeywords Keywords(int count)
{
    auto keywords = std::make_shared<std::vector<ScoredKeyword>>();
    for (int i = 0; i < count; ++i)
        keywords->push_back({i, i % 4, "word", "a,b", "2026-12-01"});
    return keywords;
}

// More batches than the backlog allows: the load is still waiting when the
// jobs stop, as when the dialog closes during a load.
TEST(ScoreJobs, StopEndsALoadWaitingForItsWindow)
{
    for (int round = 0; round < 5; ++round) {
        ScoreJobs jobs;
        ASSERT_TRUE(jobs.Load(kNoWindow, Keywords(int(ScoreJobs::kBatch) * (ScoreJobs::kBacklog + 3))));
        ASSERT_TRUE(jobs.Score(kNoWindow, Keywords(5000), RuleValues{}));
        jobs.Stop();
        // The jobs start again after a stop.
        ASSERT_TRUE(jobs.Score(kNoWindow, Keywords(10), RuleValues{}));
    }
}

TEST(ScoreJobs, DestroyedWhileLoading)
{
    auto jobs = std::make_unique<ScoreJobs>();
    ASSERT_TRUE(jobs->Load(kNoWindow, Keywords(20000)));
    jobs.reset();
}

} // namespace
