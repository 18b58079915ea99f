#pragma once

#include "MessageLayer.h"

#include <string>

class LogLineQueue;
class QWidget;

// Something the user asked for that the database did not do, as the user is
// told of it: what it was, by the name the user knows it by
// (删除分类“种植牙”), and why (the database's text, program code page).
struct Failure {
    std::wstring what;
    std::string reason;
};

// "<what>失败------<reason>", program code page.
std::string FailureLogLine(const Failure& failure);

// FailureLogLine in the log pane: queued, and the main frame told to show
// it. Any thread.
void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure);

// "<what>失败：" and the reason in a box owned by `owner`. UI thread only; a
// box lets queued messages run.
void TellFailure(QWidget* owner, const Failure& failure);
