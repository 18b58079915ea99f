#pragma once

#include "MyString.h"

#include <string>

// The object that the optional outside trace library makes. Slot order is
// the library's contract; no result is used.
class IDebugTrace {
public:
    virtual void Trace(const char* text) = 0;
    virtual void Connect(const char* host, unsigned short port) = 0;
    virtual void Release() = 0;

protected:
    IDebugTrace() = default;
    IDebugTrace(const IDebugTrace&) = default;
    IDebugTrace& operator=(const IDebugTrace&) = default;
    ~IDebugTrace() = default;
};

// The library's export "CreateGlimmet" (C linkage), called with 0.
using CreateGlimmetFunction = IDebugTrace* (*)(int);

// Reaches the trace library "libGlimmet.so" in one folder, loaded by its
// absolute path only when there is something to trace. A missing library,
// a missing export or a null object makes every call do nothing; a client
// that could not load tries again at its next call.
class CTraceClient {
public:
    // The folder of the library that holds this code.
    CTraceClient();
    explicit CTraceClient(std::string folder);
    CTraceClient(const CTraceClient&) = delete;
    CTraceClient& operator=(const CTraceClient&) = delete;
    ~CTraceClient();

    void Connect(const char* host, unsigned short port);
    void Trace(const char* text);

private:
    void Load();

    const std::string libraryPath_;
    IDebugTrace* trace_ = nullptr;
    void* module_ = nullptr;
};

// Where traces go: the setting VORN_TRACE_ENDPOINT ("host:port"), or
// 127.0.0.1:8000 when it is missing or does not read so.
struct TraceEndpoint {
    std::string host = "127.0.0.1";
    unsigned short port = 8000;
};
TraceEndpoint TraceEndpointSetting();

// The trace of a page given up for good: a fresh client connects to the
// trace endpoint and sends url + " " + engine + "抓取" + number + "次失败\n".
// `engine` is UTF-8. Returns the text sent, in the program's code page.
MYSTRING_QV::CMyString TraceGivenUpPage(const MYSTRING_QV::CMyString& url, const char* engine, int number);
