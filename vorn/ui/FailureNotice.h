#pragma once

#include "MessageLayer.h"

#include <functional>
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
// kind and the database's text under it. A write refused because the
// signed-in account was deleted or lost its rights is told by name alone
// (RightsGoneText), and the sign-in dialog is offered once the box is
// answered (SetSignInOffer). UI thread only; a box lets queued messages run.
void TellFailure(QWidget* owner, const Failure& failure);
// The same under the command's own failure text (删除账号失败！), where the
// failure's reason has no first line of its own (FailureHeadline).
void TellFailure(QWidget* owner, const Failure& failure, const std::wstring& headline, const std::wstring& caption);

// A box's first line for the failure: "<what>失败：" where its reason leads
// the box (ReasonLeadsBox, ErrorKinds.h), the reason told under it; else the
// command's `headline`, written for the failures it names (a login that
// exists already, a user gone) and for any other.
std::wstring FailureHeadline(const Failure& failure, const std::wstring& headline);

// What a write refused for the signed-in account's rights leads to: the main
// frame offers the sign-in dialog. Empty: nothing. UI thread only.
void SetSignInOffer(std::function<void()> offer);
