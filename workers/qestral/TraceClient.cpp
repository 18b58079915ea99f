/*
 * Sends trace text through a library loaded at run time from the folder of this code's own binary.
 * The first Connect or Trace loads the library, and the loaded state is kept until the client is
 * destroyed. The endpoint comes from the VORN_TRACE_ENDPOINT variable. TraceGivenUpPage builds a
 * line about a page that was given up and sends it through a short-lived client.
 */
#include "TraceClient.h"

#include "AnsiText.h"
#include "ProgramFolder.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

const char kLibraryName[] = "libGlimmet.so";
const char kExportName[] = "CreateGlimmet";

std::string FolderOfThisLibrary()
{
    Dl_info where{};
    // dladdr on a function of this binary gives that binary's file; only an absolute path is used,
    // otherwise the program folder is.
    if (dladdr(reinterpret_cast<void*>(&TraceGivenUpPage), &where) != 0 && where.dli_fname &&
        where.dli_fname[0] == '/') {
        const std::string path(where.dli_fname);
        // For example, "/opt/app/x.so" gives "/opt/app".
        return path.substr(0, path.rfind('/'));
    }
    return platform::ProgramFolder();
}

} // namespace

TraceEndpoint TraceEndpointSetting()
{
    TraceEndpoint endpoint;
    const char* value = std::getenv("VORN_TRACE_ENDPOINT");
    if (!value)
        return endpoint;
    const std::string_view text(value);
    // The last colon is used, so the host may contain colons. For example, "host:9000" gives host
    // "host" and port 9000.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return endpoint;
    unsigned short port = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data() + colon + 1, last, port);
    // The port must be all digits, nonzero, and fit in unsigned short; "70000" fails as out of
    // range.
    if (error != std::errc() || end != last || port == 0)
        return endpoint;
    endpoint.host = std::string(text.substr(0, colon));
    endpoint.port = port;
    return endpoint;
}

CTraceClient::CTraceClient() : CTraceClient(FolderOfThisLibrary()) {}

CTraceClient::CTraceClient(std::string folder) : libraryPath_(std::move(folder) + "/" + kLibraryName) {}

CTraceClient::~CTraceClient()
{
    // The trace object is released before its library is unloaded, because it came from that
    // library.
    if (trace_)
        trace_->Release();
    if (module_)
        dlclose(module_);
}

void CTraceClient::Load()
{
    // A failed load leaves both pointers null, so every later call tries again.
    if (trace_ || module_)
        return;
    module_ = dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_)
        return;
    if (auto* create = reinterpret_cast<CreateGlimmetFunction>(dlsym(module_, kExportName)))
        trace_ = create(0);
    // If the library has no factory, or the factory returns null, the library is unloaded.
    if (!trace_) {
        dlclose(module_);
        module_ = nullptr;
    }
}

void CTraceClient::Connect(const char* host, unsigned short port)
{
    Load();
    if (trace_)
        trace_->Connect(host, port);
}

void CTraceClient::Trace(const char* text)
{
    Load();
    if (trace_)
        trace_->Trace(text);
}

MYSTRING_QV::CMyString TraceGivenUpPage(const MYSTRING_QV::CMyString& url, const char* engine, int number)
{
    MYSTRING_QV::CMyString text = url;
    text << " " << AnsiText(engine) << AnsiText("抓取") << number << AnsiText("次失败\n");
    const TraceEndpoint endpoint = TraceEndpointSetting();
    // A new client per call loads and frees the library each time.
    CTraceClient client;
    client.Connect(endpoint.host.c_str(), endpoint.port);
    client.Trace(text.c_str());
    return text;
}
