#pragma once

#include "BaiduSearch.h"
#include "Controller.h"
#include "FindWordURLCallBack.h"
#include "FindWordsInPage.h"
#include "GetWordInfo.h"
#include "HttpComponent.h"
#include "IRunable.h"
#include "MMTimer.h"
#include "MyString.h"
#include "Released.h"
#include "So360Search.h"
#include "ThreadMessages.h"
#include "WordEvents.h"
#include "WordInfoStore.h"
#include "WorkerPattern.h"

#include <array>
#include <atomic>
#include <deque>
#include <vector>

namespace GETWORDINFO_QV {

// The keyword engine: one keyword job per keyword on up to 20 worker slots
// under one controller thread, each keyword tried up to three times, a
// watchdog that stops a job that got no answer for too long, and the
// findings in the tables of CWordInfoStore, readable through the getters at
// any time. A keyword given up is reported as failed, with the reason of its
// last attempt. The search engine counts as unreachable, and the run ends
// without the rest, once kUnreachableAfter keywords in a row have been given
// up, or once nothing has answered for kSilenceEndsRunMs; a silence of
// kSilenceNoticeMs is told while the jobs go on trying.
class CGetWordInfo final : public IGetWordInfo,
                           public IFindWordURLCallBack,
                           public IRunable,
                           public IMMITimerNotify {
public:
    CGetWordInfo() = default;
    CGetWordInfo(const CGetWordInfo&) = delete;
    CGetWordInfo& operator=(const CGetWordInfo&) = delete;

    void Release() override;
    void Enable360Search(bool enable) override;
    void SetEventSink(IGetWordEvents* events, int context) override;
    bool Initialize(int threads) override;
    void AddKeyword(int id, const char* name) override;
    void AddFingerprint(const char* text) override;
    void SetDomains(const char* lines) override;
    bool Start() override;
    void Stop() override;
    bool GetInfoTrace(int id, IString* out) override;
    bool GetInfoTrace360(int id, IString* out) override;
    bool GetNaturalRank(int id, IString* out) override;
    bool GetContestRank(int id, IString* out) override;
    bool GetSearchTime(int id, IString* out) override;
    IEnumPtr* GetUrls(int id) override;
    bool GetTodayFingerprintUrls(int id, IString* out) override;

    void OnFetchUrl(int context, const char* text) override;

    int Run(int index, int param1, int param2) override;
    void Stop(int index) override;
    void OnFinished(int index) override;
    void OnTimer(int id) override;

    static constexpr int kMaxWorkers = 20;
    static constexpr int kUnreachableAfter = 10;
    // Before ScaledMs.
    static constexpr DWORD kSilenceNoticeMs = 60000;
    static constexpr DWORD kSilenceEndsRunMs = 180000;

private:
    // Everything but the runner belongs to the slot's current attempt.
    struct WorkerSlot {
        std::atomic<int> done{0}; // written by the job, read by the watchdog
        int retries = 0;
        int keywordId = 0;
        // Why the attempt failed: written by the job, read by the
        // controller once it has joined the job's thread.
        MYSTRING_QV::CMyString failure;
        // What the attempt is given up for once the watchdog had to stop it
        // (prodded): likewise written by the job.
        MYSTRING_QV::CMyString timeOut;
        bool prodded = false; // the watchdog asked the attempt to stop
        Released<C360SEARCH_QV::I360Search> check360;
        Released<BAIDUSEARCH_QV::IBaiduSearch> searcher;
        Released<FIND_WORD_IN_PAGE_QV::IFindWordsInPage> finder;
        Released<IHttpComponent> resolver;
        CSlotRunner runner;
    };

    ~CGetWordInfo() = default;

    bool IsSlot(int index) const { return index >= 0 && index < workerCount_; }
    bool GetText(int id, CWordInfoStore::Column column, IString* out);
    void RunController();
    void TakeNextKeyword(int slot);
    void StartAttempt(int slot);
    void EndAttempt(WorkerSlot& slot);
    bool OnWorkerDone(int slot);
    // False when the run is to end, nothing having answered for too long.
    bool OnWatchdog();
    bool CheckSilence(DWORD now);
    // Ends the run as unreachable for `reason` (a stop of the caller's wins).
    void EndUnreachable(MYSTRING_QV::CMyString reason);
    void RunJob(int slot);
    // After a keyword was given up: false when the run is to end, the
    // search engine being unreachable.
    bool OnGivenUp(const WorkerSlot& slot);

    CController controller_{IDT_WORDINFO_WATCHDOG};
    CWordEvents events_;
    bool use360_ = false;
    CWordInfoStore store_;
    std::vector<MYSTRING_QV::CMyString> fingerprints_;
    std::vector<MYSTRING_QV::CMyString> domains_;
    std::atomic<int> stopFlag_{0};
    std::atomic<bool> stoppedByCaller_{false};
    int givenUpInRow_ = 0;
    bool silenceTold_ = false; // since the last answer
    MYSTRING_QV::CMyString unreachable_; // the reason, once the run ended for it
    int doneCount_ = 0;
    int totalCount_ = 0;
    std::deque<int> pendingIds_;
    int workerCount_ = 1;
    std::array<WorkerSlot, kMaxWorkers> slots_;
};

} // namespace GETWORDINFO_QV
