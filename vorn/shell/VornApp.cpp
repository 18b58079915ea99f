#include "VornApp.h"

#include "AccountManagerWnd.h"
#include "ChildFrame.h"
#include "CompetitorAnalysisFrame.h"
#include "IECtrlFram.h"
#include "Log.h"
#include "LoginCheck.h"
#include "MainFrm.h"
#include "ProjectManagerFram.h"
#include "RefusedUpdateNotice.h"
#include "MediaLib.h"
#include "MiniDumper.h"
#include "StoreUrlManagerFram.h"
#include "TerminationSignals.h"
#include "ThreadCloser.h"
#include "Tunnel.h"
#include "UpdateCheck.h"

#include <QCoreApplication>

#include <cassert>

namespace {

CVornApp* theApp = nullptr;

} // namespace

CVornApp& TheApp()
{
    assert(theApp);
    return *theApp;
}

CVornApp::CVornApp() : repeatedSignals_(platform::TakeOverRepeatedSignals())
{
    assert(!theApp);
    theApp = this;
    templates_.Set(ChildKind::KeywordMonitor,
                   [this](HWND mainFrame) { return CChildFrame::Create(mainFrame, logLines_, CreateGetWordInfo); });
    templates_.Set(ChildKind::CompetitorView,
                   [](HWND mainFrame) { return CCompetitorAnalysisFrame::Create(mainFrame); });
    templates_.Set(ChildKind::WebPage, [](HWND mainFrame) { return new CIECtrlFram(mainFrame); });
    templates_.Set(ChildKind::ProjectsWindow, [](HWND mainFrame) { return new CProjectManagerFram(mainFrame); });
    templates_.Set(ChildKind::AccountWindow, [](HWND mainFrame) { return new CAccountManagerWnd(mainFrame); });
    templates_.Set(ChildKind::InclusionCheck,
                   [](HWND mainFrame) { return CStoreUrlManagerFram::Create(mainFrame, CreateHasker); });
}

CVornApp::~CVornApp()
{
    mainFrame_.reset();
    theApp = nullptr;
}

bool CVornApp::InitInstance()
{
    if (UpdateEndsStartup(QCoreApplication::arguments().join(u' ').toStdString()))
        return false;
    TellRefusedUpdateOnce();
    mediaLib_ = CreateFetchMediaLib();  // loaded at sign-in
    CMiniDumper::Install(true);

    mainFrame_ = std::make_unique<CMainFrame>(*this);
    if (!mainFrame_->OnCreate()) {
        mainFrame_.reset();
        return false;
    }
    SetMainWindowHandle(mainFrame_->Handle());
    mainFrame_->ShowAtStartUp();
    return true;
}

void CVornApp::BeginExit()
{
    const wchar_t* none = nullptr;
    exitStep_.compare_exchange_strong(none, L"结束本次登录");
    // On the deadline's thread, while the exit's own threads hang: the
    // sign-in registry and the log file are each held only for a moment.
    exitDeadline_.Arm(
        kExitLimit,
        [this](int signal) {
            WriteLogLine(__FILE__, __LINE__,
                         ForcedExitLine(kExitLimit, signal, exitStep_.load(), SignInWorkUnderWay()).c_str());
        },
        repeatedSignals_);
}

void CVornApp::EndProgram(std::function<void()> ended)
{
    BeginExit();
    if (mainFrame_)
        mainFrame_->EndProgram(std::move(ended));
    else
        ended();
}

// The windows (their threads joined), the threads handed to the closer and
// the media library close their MySQL connections while the tunnel still
// carries them: a connection the tunnel's end cuts is an aborted one on the
// server, and a thread still running could start the tunnel again.
void CVornApp::ExitInstance()
{
    BeginExit();
    exitStep_ = L"关闭窗口";
    mainFrame_.reset();
    exitStep_ = L"等待后台线程结束";
    closer::JoinHandedThreads();
    if (mediaLib_) {
        mediaLib_->Release();
        mediaLib_ = nullptr;
    }
    exitStep_ = L"结束 SSH 隧道";
    TunnelProcess().Stop();
    exitDeadline_.Disarm();
    // Only now: a forced exit must still find the log.
    CloseLog();
}
