/*
 * Keeps received bytes in one string, with start_ marking what is handed out. ReadHeader and
 * ReadLine scan it and call Fill for another receive of up to 64 KiB until the terminator appears,
 * and Take cuts out the result. ReadSome serves buffered bytes first and receives directly only
 * when none are buffered.
 */
#include "ReceiveBuffer.h"

#include <algorithm>

namespace {

constexpr std::size_t kReceiveSize = 64 * 1024;

} // namespace

CReceiveBuffer::CReceiveBuffer(CSocketConnection& connection, const int& idleTimeoutMs)
    : connection_(connection), idleTimeoutMs_(idleTimeoutMs)
{
}

void CReceiveBuffer::Clear()
{
    buffer_.clear();
    start_ = 0;
}

bool CReceiveBuffer::ReadHeader(std::string& header, std::size_t maxBytes)
{
    std::size_t scanFrom = start_;
    for (;;) {
        for (std::size_t end = buffer_.find("\r\n\r\n", scanFrom); end != std::string::npos;
             end = buffer_.find("\r\n\r\n", end + 1)) {
            const std::size_t length = end + 4 - start_;
            if (length > maxBytes)
                return false;
            // A terminator ending fewer than 5 bytes, a bare CR LF CR LF at the start, is passed
            // over, and the search goes on from its next byte.
            if (length >= 5) {
                header = Take(length, 0);
                return true;
            }
        }
        if (Buffered() > maxBytes)
            return false;
        // Rescanning the last 3 bytes finds a terminator split across receives, such as a buffer
        // ending in CR LF CR with the LF in the next receive.
        scanFrom = std::max(start_, buffer_.size() >= 3 ? buffer_.size() - 3 : 0);
        if (!Fill())
            return false;
    }
}

bool CReceiveBuffer::ReadLine(std::string& line, std::size_t maxBytes)
{
    std::size_t scanFrom = start_;
    for (;;) {
        const std::size_t end = buffer_.find("\r\n", scanFrom);
        if (end != std::string::npos) {
            if (end - start_ > maxBytes)
                return false;
            line = Take(end - start_, 2);
            return true;
        }
        // maxBytes + 1 leaves room for a full-length line whose CR has arrived but not yet its LF.
        if (Buffered() > maxBytes + 1)
            return false;
        scanFrom = std::max(start_, buffer_.empty() ? 0 : buffer_.size() - 1);
        if (!Fill())
            return false;
    }
}

long long CReceiveBuffer::ReadSome(std::string& out, std::size_t size)
{
    if (Buffered() > 0) {
        const std::size_t length = std::min(size, Buffered());
        out.append(buffer_, start_, length);
        Take(0, length);
        return static_cast<long long>(length);
    }
    // Nothing buffered: receive straight into the caller's text.
    const std::size_t before = out.size();
    out.resize(before + size);
    const ssize_t received = connection_.Receive(out.data() + before, size, idleTimeoutMs_);
    // A failed or closed receive leaves `out` as it was.
    out.resize(before + static_cast<std::size_t>(std::max<ssize_t>(received, 0)));
    return received;
}

bool CReceiveBuffer::ReadExact(std::string& out, std::size_t size)
{
    while (size > 0) {
        const long long got = ReadSome(out, size);
        if (got <= 0)
            return false;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool CReceiveBuffer::Fill()
{
    const std::size_t before = buffer_.size();
    buffer_.resize(before + kReceiveSize);
    const ssize_t received = connection_.Receive(buffer_.data() + before, kReceiveSize, idleTimeoutMs_);
    buffer_.resize(before + static_cast<std::size_t>(std::max<ssize_t>(received, 0)));
    return received > 0;
}

std::string CReceiveBuffer::Take(std::size_t length, std::size_t skip)
{
    std::string taken = buffer_.substr(start_, length);
    start_ += length + skip;
    // Emptying the buffer once everything is handed out keeps it from growing over a long body.
    if (start_ == buffer_.size())
        Clear();
    return taken;
}
