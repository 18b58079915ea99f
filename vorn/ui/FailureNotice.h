#pragma once

#include "MessageLayer.h"

#include <source_location>
#include <string>

class LogLineQueue;
class QWidget;

// Something the user asked for that the database did not do, as the user is
// told of it: what it was, by the name the user knows it by
// (删除分类“种植牙”), and why (the database's text, program code page, and
// its CMySQLError code, which ErrorKinds.h puts in words).
struct Failure {
    std::wstring what;
    std::string reason;
    int code = 0;
};

// "<what>失败------<reason>", program code page.
std::string FailureLogLine(const Failure& failure);

// FailureLogLine on record (RecordLine). Any thread.
void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure,
                const std::source_location& where = std::source_location::current());

// "<what>失败：" in a box owned by `owner`, then the sentence of the error's
// kind and the database's text under it. UI thread only; a box lets queued
// messages run.
void TellFailure(QWidget* owner, const Failure& failure);
// A command's own failure text (删除账号失败！) with the reason under it.
void TellFailure(QWidget* owner, const Failure& failure, const std::wstring& headline, const std::wstring& caption);
