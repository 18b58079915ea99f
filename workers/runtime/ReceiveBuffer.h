#pragma once

#include "SocketConnection.h"

#include <cstddef>
#include <string>

// Reads from a connection through a buffer, so that the header and the
// chunk-size lines do not cost one system call per byte. Bytes read ahead of
// what a call asked for are handed out by the next call.
class CReceiveBuffer {
public:
    CReceiveBuffer(CSocketConnection& connection, const int& idleTimeoutMs);
    CReceiveBuffer(const CReceiveBuffer&) = delete;
    CReceiveBuffer& operator=(const CReceiveBuffer&) = delete;

    // Forgets what is buffered (a new connection).
    void Clear();

    // Up to and including the first CR LF CR LF that ends a text of at least
    // 5 bytes; false when the peer stops first or maxBytes pass without one.
    bool ReadHeader(std::string& header, std::size_t maxBytes);
    // One line without its CR LF; false when the peer stops first or the
    // line is longer than maxBytes.
    bool ReadLine(std::string& line, std::size_t maxBytes);
    // Appends 1 to `size` bytes to `out` and returns their count; 0 when the
    // peer has closed, -1 on an error or interrupt.
    long long ReadSome(std::string& out, std::size_t size);
    // Appends exactly `size` bytes; false when the peer stops first.
    bool ReadExact(std::string& out, std::size_t size);

private:
    std::size_t Buffered() const { return buffer_.size() - start_; }
    // One receive appended to the buffer; false when nothing came.
    bool Fill();
    std::string Take(std::size_t length, std::size_t skip);

    CSocketConnection& connection_;
    const int& idleTimeoutMs_;
    std::string buffer_;
    // The first byte not handed out yet; the buffer empties whenever all is.
    std::size_t start_ = 0;
};
