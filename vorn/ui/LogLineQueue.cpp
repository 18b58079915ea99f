/*
 * Guards a deque of log lines with one mutex: Push appends at the back, while Pop and Take remove
 * from the front.
 */
#include "LogLineQueue.h"

#include <algorithm>
#include <iterator>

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

std::vector<MYSTRING_QV::CMyString> LogLineQueue::Take(size_t count)
{
    std::lock_guard guard(lock_);
    // Clamping to the size means a count larger than the queue takes everything; for example,
    // Take(10) on a queue of 3 lines returns all 3.
    const auto end = lines_.begin() + std::ptrdiff_t(std::min(count, lines_.size()));
    std::vector<MYSTRING_QV::CMyString> taken(std::make_move_iterator(lines_.begin()), std::make_move_iterator(end));
    lines_.erase(lines_.begin(), end);
    return taken;
}
