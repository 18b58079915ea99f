#pragma once

#include "HttpComponent.h"
#include "ReceiveBuffer.h"
#include "SocketConnection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CHttpResponseHeader;

// IHttpComponent over one TCP connection. The URL engine also constructs it
// directly. Each answer, its header and its whole body, counts as progress
// for the calling thread's progress mark (Progress.h).
class CHttpConponenet final : public IHttpComponent {
public:
    // What a peer cannot make us read or hold.
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr std::size_t kMaxChunkLineBytes = 1024;
    static constexpr std::uint64_t kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxInflatedBytes = 32 * 1024 * 1024;
    static constexpr int kMaxRedirects = 14;
    // Generous: the owners' watchdogs abort a stalled transfer well before.
    static constexpr int kDefaultConnectTimeoutMs = 60000;
    static constexpr int kDefaultIdleTimeoutMs = 120000;

    CHttpConponenet() = default;
    CHttpConponenet(const CHttpConponenet&) = delete;
    CHttpConponenet& operator=(const CHttpConponenet&) = delete;
    ~CHttpConponenet() = default;

    // How long a connect may take, and how long a send or receive may wait
    // without any progress.
    void SetTimeouts(int connectMs, int idleMs);

    void Release() override;
    void Reset() override;
    void Close() override;
    void Abort() override;
    bool Open(const char* url, const char* method, int port) override;
    bool Send(int, int) override;
    const char* GetLocation() override;
    std::uint64_t GetContentLength() override;
    bool IsGzip() override;
    IByteBlock* ReadBlock() override;
    IByteBlock* ReadAll() override;
    bool ReadText(IString* out) override;
    int GetStatus() override;

private:
    enum class Framing { None, Chunked, ByLength, ToClose };
    enum class Piece { Data, End, Failed };

    void ClearRequestState();
    // Sends the request and reads the answer's header.
    std::optional<CHttpResponseHeader> Exchange();
    void DecideFraming(const CHttpResponseHeader& header);
    std::string AbsoluteLocation(const std::string& location) const;

    // Appends the next piece of the body (a whole chunk, or up to maxBytes).
    Piece NextPiece(std::string& out, std::size_t maxBytes);
    Piece NextChunk(std::string& out);
    // The whole (rest of the) body, within the limits.
    bool ReadBody(std::string& body);
    // Unpacks a gzip body in place; an empty body stays empty.
    bool Unpack(std::string& body) const;

    CSocketConnection connection_;
    int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    int idleTimeoutMs_ = kDefaultIdleTimeoutMs;
    CReceiveBuffer receive_{connection_, idleTimeoutMs_};

    std::string host_;
    std::string path_;
    std::uint16_t urlPort_ = 0;
    std::uint16_t port_ = 0;  // given to Open; 0: the URL's
    std::string method_;
    std::string request_;
    std::string location_;
    int status_ = 0;
    std::uint64_t contentLength_ = 0;
    std::uint64_t received_ = 0;
    Framing framing_ = Framing::None;
    bool gzip_ = false;
    bool endOfChunks_ = false;
    // Written by an aborting thread, read by the owner.
    std::atomic<bool> aborted_{false};
};
