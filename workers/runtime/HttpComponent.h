#pragma once

#include "IString.h"

#include <cstdint>

// A piece of an HTTP body. Every block has a zero byte after its data.
class IByteBlock {
public:
    // Frees the bytes and the block.
    virtual void Release() = 0;
    virtual unsigned GetSize() = 0;
    virtual const char* GetData() = 0;

protected:
    IByteBlock() = default;
    IByteBlock(const IByteBlock&) = default;
    IByteBlock& operator=(const IByteBlock&) = default;
    ~IByteBlock() = default;
};

// A plain HTTP/1.1 GET client over one TCP connection, reused request after
// request. Calling order: Open, Send, then ReadText, ReadAll or ReadBlock
// until null; GetLocation after a redirect. Abort and Close may come from
// any other thread at any time; everything else belongs to one thread.
// Every failure is a false or null result.
class IHttpComponent {
public:
    virtual void Release() = 0;
    // Clears the aborted flag and all request and answer state.
    virtual void Reset() = 0;
    // Ends the connection: a blocked call fails at once; the next Open works.
    virtual void Close() = 0;
    // As Close, and every Open, Send and read fails until Reset.
    virtual void Abort() = 0;
    // Connects and builds the request; port 0 means the URL's port. Only
    // "GET" is spoken, and only http:// URLs (there is no TLS).
    virtual bool Open(const char* url, const char* method, int port) = 0;
    // Sends the request and reads the answer's header, following up to 14
    // redirects. True for a 2xx answer, whose body is then to be read.
    virtual bool Send(int, int) = 0;
    // The last redirect target, absolute; empty when there was none.
    virtual const char* GetLocation() = 0;
    // The declared Content-Length, 0 when none.
    virtual std::uint64_t GetContentLength() = 0;
    virtual bool IsGzip() = 0;
    // The next piece of the body as it comes (a chunk, or up to 8099 bytes).
    virtual IByteBlock* ReadBlock() = 0;
    // The whole body, unpacked when gzip.
    virtual IByteBlock* ReadAll() = 0;
    // The whole body, unpacked when gzip, put into `out`.
    virtual bool ReadText(IString* out) = 0;
    // The status of the last answer header read (after redirects), 0 when
    // none came. Like GetLocation, it holds until the next Open or Reset.
    virtual int GetStatus() = 0;

protected:
    IHttpComponent() = default;
    IHttpComponent(const IHttpComponent&) = default;
    IHttpComponent& operator=(const IHttpComponent&) = default;
    ~IHttpComponent() = default;
};

// A reset component; null when allocation fails.
IHttpComponent* CreateHttpComponent();
