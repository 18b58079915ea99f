// The scoring threads without a window to answer: nothing takes their
// batches, so the load waits on its backlog until it is stopped. No Qt
// event queue is involved, so ThreadSanitizer sees every handover.
#include "ScoreJobs.h"
#include "ThreadIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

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

// Destroying the jobs ends the load waiting on its backlog and joins it: by
// the time the destructor returns, the load has let go of its keywords and
// no thread of theirs runs on to read what they were.
TEST(ScoreJobs, DestroyedWhileLoading)
{
    // ThreadSanitizer's runtime starts a thread of its own along with the
    // first one the process makes: that one is made and gone before counting.
    std::thread([] {}).join();
    const std::set<pid_t> threadsBefore = ThreadIdsOfThisProcess();
    ScoredKeywords keywords = Keywords(int(ScoreJobs::kBatch) * (ScoreJobs::kBacklog + 3));
    const std::weak_ptr<const std::vector<ScoredKeyword>> readByTheLoad = keywords;
    auto jobs = std::make_unique<ScoreJobs>();
    ASSERT_TRUE(jobs->Load(kNoWindow, std::exchange(keywords, nullptr)));
    ASSERT_EQ(ThreadsLeftSince(threadsBefore, std::chrono::milliseconds(0)).size(), 1u) << "the load waits";
    jobs.reset();
    EXPECT_TRUE(readByTheLoad.expired()) << "the load outlived its jobs";
    EXPECT_EQ(ThreadsLeftSince(threadsBefore), std::set<pid_t>{});
}

} // namespace
