#pragma once

#include "MyString.h"

#include <deque>
#include <mutex>

// Log lines on their way from the keyword monitors (on the engines' threads)
// to the log pane: appended at the back, taken from the front, each under
// the lock and nothing else.
class LogLineQueue {
public:
    void Push(const MYSTRING_QV::CMyString& line);
    // The front line, or an empty one when the queue is empty.
    MYSTRING_QV::CMyString Pop();

private:
    std::mutex lock_;
    std::deque<MYSTRING_QV::CMyString> lines_;
};
