#pragma once

#include "IThread.h"
#include "Thread.h"

#include <atomic>
#include <memory>

// IThread over a platform thread.
class CRunner final : public IThread {
public:
    CRunner() = default;
    CRunner(const CRunner&) = delete;
    CRunner& operator=(const CRunner&) = delete;

    void Release() override;
    void Start(IRunable* body, int index, int param1, int param2) override;
    bool PostMsg(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int GetResult() override;
    bool IsRunning() override;
    DWORD GetThreadId() override;
    void RequestStop() override;
    DWORD Join(DWORD timeoutMs) override;

private:
    ~CRunner() = default;

    IRunable* body_ = nullptr;
    platform::Thread thread_;
    int index_ = 0;
    // Shared with the thread, which may outlive a runner whose Join timed out.
    std::shared_ptr<std::atomic<int>> result_ = std::make_shared<std::atomic<int>>(0);
};
