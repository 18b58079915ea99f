/*
 * Tests CTraceClient, which loads a trace library from a given folder and sends text to a host and
 * port, and the helpers that read the endpoint from VORN_TRACE_ENDPOINT and trace a page that was
 * given up. A TraceListener on a loopback port collects one text per connection, so a test can see
 * what arrived and when nothing did.
 */
#include "ProgramFolder.h"
#include "TempFolder.h"
#include "TraceClient.h"
#include "TraceListener.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using MYSTRING_QV::CMyString;

// The double is built beside the tests, as the real library would lie
// beside libQestral.so; a copy without the export lies in a folder below.
std::string DoubleFolder() { return platform::ProgramFolder(); }
// This folder holds a copy of the library without the export the client looks for.
std::string DoubleWithoutExportFolder() { return platform::ProgramFolder() + "/glimmet-no-export"; }

unsigned short PortOf(const std::string& endpoint) { return static_cast<unsigned short>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1))); }

TEST(TraceClient, DeliversThroughTheLibraryBesideIt)
{
    TraceListener listener;
    {
        CTraceClient client(DoubleFolder());
        client.Connect("127.0.0.1", PortOf(listener.Endpoint()));
        client.Trace("first\n");
        client.Trace("second\n");
    }
    // Both calls arrive as one text, so one client sends over one connection, which ends when the
    // client goes out of scope at the closing brace.
    EXPECT_EQ(listener.WaitForTraces(1), (std::vector<std::string>{"first\nsecond\n"}));
}

TEST(TraceClient, MissingLibraryOrExportDoesNothing)
{
    TraceListener listener;
    TempFolder empty;
    // Neither an empty folder nor a library without the export may fail loudly, and nothing
    // reaches the listener within 100 ms.
    for (const std::string& folder : {empty.Path(), DoubleWithoutExportFolder()}) {
        CTraceClient client(folder);
        client.Connect("127.0.0.1", PortOf(listener.Endpoint()));
        client.Trace("lost\n");
    }
    EXPECT_TRUE(listener.WaitForTraces(1, std::chrono::milliseconds(100)).empty());
}

TEST(TraceClient, EndpointIsASetting)
{
    const struct {
        const char* value;
        const char* host;
        unsigned short port;
    } cases[] = {
        {nullptr, "127.0.0.1", 8000},
        {"10.1.2.3:9100", "10.1.2.3", 9100},
        {"127.0.0.1", "127.0.0.1", 8000},
        {"127.0.0.1:0", "127.0.0.1", 8000},
        {"127.0.0.1:70000", "127.0.0.1", 8000},
        {":9100", "127.0.0.1", 8000},
        {"127.0.0.1:91x", "127.0.0.1", 8000},
    };
    for (const auto& c : cases) {
        if (c.value)
            setenv("VORN_TRACE_ENDPOINT", c.value, 1);
        else
            unsetenv("VORN_TRACE_ENDPOINT");
        const TraceEndpoint endpoint = TraceEndpointSetting();
        EXPECT_EQ(endpoint.host, c.host) << (c.value ? c.value : "unset");
        EXPECT_EQ(endpoint.port, c.port) << (c.value ? c.value : "unset");
    }
    // Unset so later tests see the default endpoint.
    unsetenv("VORN_TRACE_ENDPOINT");
}

TEST(TraceClient, GivenUpPageIsTracedToTheEndpoint)
{
    TraceListener listener;
    setenv("VORN_TRACE_ENDPOINT", listener.Endpoint().c_str(), 1);
    // The URL, the name and the count become one line in the code page, returned and also sent to
    // the endpoint.
    const CMyString text = TraceGivenUpPage("http://a.cn/1.html", "百度", 3);
    unsetenv("VORN_TRACE_ENDPOINT");
    const CMyString expected = CMyString::Utf8ToAnsi("http://a.cn/1.html 百度抓取3次失败\n");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(listener.WaitForTraces(1), (std::vector<std::string>{expected}));
}

} // namespace
