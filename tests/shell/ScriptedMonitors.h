#pragma once

#include "ChildFrame.h"
#include "ChildTemplates.h"
#include "ScriptedWordEngine.h"
#include "SessionFixture.h"
#include "VornApp.h"

#include <memory>

// The keyword monitors the application opens from now on run a scripted
// engine.
inline void UseScriptedMonitors(CVornApp& app, std::shared_ptr<ScriptedWordEngine::Script> script)
{
    app.Templates().Set(ChildKind::KeywordMonitor, [&app, script = std::move(script)](HWND mainFrame) {
        return CChildFrame::Create(mainFrame, app.LogLines(), [script] { return new ScriptedWordEngine(script); });
    });
}

// A session whose keyword monitors run a scripted engine; a test that failed
// while the engine was held lets it go at the end.
class ScriptedSession : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            UseScriptedMonitors(app, script);
    }
    void TearDown() override
    {
        script->Free();
        SessionFixture::TearDown();
    }

    std::shared_ptr<ScriptedWordEngine::Script> script = std::make_shared<ScriptedWordEngine::Script>();
};
