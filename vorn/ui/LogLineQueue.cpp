#include "LogLineQueue.h"

void LogLineQueue::Push(const MYSTRING_QV::CMyString& line)
{
    std::lock_guard guard(lock_);
    lines_.push_back(line);
}

MYSTRING_QV::CMyString LogLineQueue::Pop()
{
    std::lock_guard guard(lock_);
    if (lines_.empty())
        return {};
    MYSTRING_QV::CMyString line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}
