#pragma once

#include "ChildFrame.h"
#include "ChildTemplates.h"
#include "ScriptedWordEngine.h"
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
