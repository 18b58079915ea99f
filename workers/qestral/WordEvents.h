/*
 * Passes the keyword engine's events to one sink, each tagged with the context given to Set. Set
 * stores the context before the sink, so a thread that sees a new sink also reads the context that
 * came with it. While the sink is null, every event is dropped without building anything further.
 */
#pragma once

#include "GetWordInfo.h"
#include "MyString.h"

#include <atomic>

// The engine's event sink and its context. Every event is skipped while no
// sink is set; the sink may be read from any of the engine's threads.
class CWordEvents {
public:
    void Set(IGetWordEvents* sink, int context)
    {
        context_ = context;
        sink_ = sink;
    }

    int Context() const { return context_; }

    void Ranked(int keywordId) const
    {
        // The sink is read into a local once, so a Set(nullptr, …) on another thread between the
        // test and the call cannot leave a null to call through.
        if (IGetWordEvents* sink = sink_)
            sink->OnKeywordRanked(keywordId, context_);
    }
    void Done(int keywordId) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnKeywordDone(keywordId, context_);
    }
    void Progress(int doneCount, int totalCount) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnProgress(doneCount, totalCount, context_);
    }
    void AllDone() const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnAllDone(context_);
    }
    void Failed(int keywordId, const MYSTRING_QV::CMyString& reason) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnKeywordFailed(keywordId, reason.c_str(), context_);
    }
    void Unreachable(const MYSTRING_QV::CMyString& reason) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnUnreachable(reason.c_str(), context_);
    }
    void Notice(const MYSTRING_QV::CMyString& text) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnNotice(text.c_str(), context_);
    }
    void Message(const MYSTRING_QV::CMyString& text) const
    {
        if (IGetWordEvents* sink = sink_)
            sink->OnMessage(text.c_str(), context_);
    }
    // "[" + the keyword's name + "]" + text.
    void KeywordMessage(const MYSTRING_QV::CMyString& name, const MYSTRING_QV::CMyString& text) const
    {
        // For name "shoe" and text "done" the message reads "[shoe]done".
        MYSTRING_QV::CMyString message("[");
        message << name << "]" << text;
        Message(message);
    }

private:
    std::atomic<IGetWordEvents*> sink_{nullptr};
    std::atomic<int> context_{0};
};
