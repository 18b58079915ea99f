#pragma once

#include "MyString.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// Log lines on their way from the keyword monitors (on the engines' threads)
// to the log pane: appended at the back, taken from the front, each under
// the lock and nothing else.
class LogLineQueue {
public:
    void Push(const MYSTRING_QV::CMyString& line);
    // The front line, or an empty one when the queue is empty.
    MYSTRING_QV::CMyString Pop();
    // Up to `count` lines from the front, in order.
    std::vector<MYSTRING_QV::CMyString> Take(size_t count);

private:
    std::mutex lock_;
    std::deque<MYSTRING_QV::CMyString> lines_;
};
