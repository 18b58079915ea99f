#pragma once

#include "MessageLayer.h"

#include <functional>
#include <memory>
#include <string>

class LogLineQueue;
class QWidget;
class SerialWorker;

// The one place that posts the database writes the user asks for: the main
// frame's (categories, keyword lists, fingerprints, group URLs, projects,
// departments, users) and those of its dialogs (users, departments,
// passwords, scoring rules). Each runs on the frame's database worker under
// the name the user knows it by (删除分类“种植牙”), so a sign-in's end names
// it when it cannot run, and answers the frame, or the dialog given, with
// the message it names: wParam as given, lParam the generation it was
// started for, and as payload what the write gave back, or a Failure
// (FailureNotice.h) when the database did not take it. A write fails by
// throwing; a CMySQLError's text is the reason. The task records a failure
// itself (LogRecord.h), so one whose answer is dropped (an earlier
// generation, a dialog gone) still leaves its line, and so is a write done
// while its sign-in's end waits for it. A write refused because the record
// it goes under has been deleted is told by that record's name
// (分类“成人矫正”已被删除).
class FrameWrites {
public:
    struct Answer {
        unsigned int message;
        WPARAM wParam;
        int generation;
    };
    // Runs on the worker; its result is the success answer's payload (may be null).
    using Write = std::function<std::unique_ptr<MessagePayload>()>;

    FrameWrites(SerialWorker& worker, HWND frame, LogLineQueue& log) : worker_(worker), frame_(frame), log_(log) {}

    // The worker the writes run on, for a dialog's reads that go with them.
    SerialWorker& Worker() const { return worker_; }

    // False, and nothing runs, when the worker has stopped. `parent` names
    // the record the write goes under, as the user knows it (分类“成人矫正”);
    // empty for none.
    bool Run(std::wstring name, Answer answer, Write write, std::wstring parent = {});
    // The answer goes to `to` (a dialog) instead of the frame.
    bool Run(std::wstring name, HWND to, Answer answer, Write write, std::wstring parent = {});

    // Writes a line about a write that went through (program code page) to
    // the log file and the log pane. Any thread.
    using Note = std::function<void(const std::string& line)>;
    Note Notes() const;

    // Reasons for writes the database answered without taking them.
    static constexpr wchar_t kNotDone[] = L"数据库未完成该操作";
    static constexpr wchar_t kProjectGone[] = L"该项目已不存在";

    // In a write: fails it with `reason` unless the database took it.
    static void Require(bool taken, const wchar_t* reason);
    // The answer of a write that failed is told in a box: true then. UI
    // thread; the box lets queued messages run.
    static bool TellIfFailed(QWidget* owner, const Message& answer);

private:
    SerialWorker& worker_;
    const HWND frame_;
    LogLineQueue& log_;
};

// A record's name as the names of writes quote it: “种植牙”.
inline std::wstring Quoted(const std::wstring& name)
{
    return L"“" + name + L"”";
}
