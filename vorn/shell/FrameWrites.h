#pragma once

#include "MessageLayer.h"

#include <functional>
#include <memory>
#include <string>

class LogLineQueue;
class QWidget;
class SerialWorker;

// The one place that posts the main frame's database writes (categories,
// keyword lists, fingerprints, group URLs, projects). Each runs on the
// frame's database worker under the name the user knows it by
// (删除分类“种植牙”) and answers the frame with the message it names: wParam
// as given, lParam the generation it was started for, and as payload what
// the write gave back, or a Failure (FailureNotice.h) when the database did
// not take it. A write fails by throwing; a CMySQLError's text is the
// reason. The task logs a failure itself, so one whose answer the frame
// drops (it belongs to an earlier generation) still leaves its line. A
// write refused because the record it goes under has been deleted is told
// by that record's name (分类“成人矫正”已被删除).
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

    // `parent` names the record the write goes under, as the user knows it
    // (分类“成人矫正”); empty for none.
    void Run(std::wstring name, Answer answer, Write write, std::wstring parent = {});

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
