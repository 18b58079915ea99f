#pragma once

#include "ChildFrame.h"
#include "LogLineQueue.h"
#include "MessageSink.h"
#include "PumpUntil.h"
#include "ScratchDatabase.h"
#include "ScriptedWordEngine.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A keyword monitor on a category of a scratch database, with the scripted
// engine or any other.
class MonitorFixture {
public:
    static constexpr int kCategory = 2;

    MonitorFixture(const StackEnv& env, std::vector<std::string> keywordsUtf8,
                   CChildFrame::EngineFactory makeEngine);
    ~MonitorFixture();

    // Opens the monitor on the category and waits for its first load.
    bool Open();
    // Group URLs and fingerprints set, running, started.
    void Start(const std::string& groupUrls, const std::vector<std::string>& fingerprintsUtf8);
    // Waits for the end of a run: not running and reloaded with results.
    bool WaitForReloadAfterRun();
    // Shuts the monitor down and waits until it is gone.
    bool CloseMonitor();

    ScratchDatabase db;
    MessageSink main;
    LogLineQueue log;
    QPointer<CChildFrame> monitor;
    int loads = 0;

private:
    CChildFrame::EngineFactory makeEngine_;
};
