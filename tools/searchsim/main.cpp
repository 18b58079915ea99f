// The fixture search server for the demo: serves the sample organisation's
// scenario until SIGINT or SIGTERM, and prints the settings that send the
// program's engines to it.
#include "DemoScenario.h"
#include "SearchSim.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Written to stderr, with exit status 2, whenever ParseOptions rejects the command line.
const char kUsage[] =
    "usage: searchsim [--listen ADDRESS:PORT] [--latency MS] [--fault KIND] [--describe]\n"
    "  --listen    where to serve (default 127.0.0.1:18080; port 0 picks a free one)\n"
    "  --latency   wait this long before every answer (default 0)\n"
    "  --fault     answer no request: close each connection unanswered (drop), answer\n"
    "              503 (503), or hold each connection without a byte (stall);\n"
    "              or answer every search of both engines with status 200 and no result\n"
    "              page: the engine's verification page (verify), an empty body (empty),\n"
    "              or a page of another site (foreign)\n"
    "  --describe  print the demo organisation, keywords and URL list, and exit\n";

// Holds the defaults named in kUsage until ParseOptions overwrites them.
struct Options {
    searchsim::Listen listen{"127.0.0.1", 18080};
    long latencyMs = 0;
    searchsim::Failure fault = searchsim::Failure::None;
    bool describe = false;
};

// An unknown word returns false and leaves `fault` untouched.
bool ParseFault(const std::string& text, searchsim::Failure& fault)
{
    if (text == "drop")
        fault = searchsim::Failure::Drop;
    else if (text == "503")
        fault = searchsim::Failure::ServerError;
    else if (text == "stall")
        fault = searchsim::Failure::Stall;
    else if (text == "verify")
        fault = searchsim::Failure::VerificationPage;
    else if (text == "empty")
        fault = searchsim::Failure::EmptyPage;
    else if (text == "foreign")
        fault = searchsim::Failure::ForeignPage;
    else
        return false;
    return true;
}

bool ParseListen(const std::string& text, searchsim::Listen& listen)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    // Refuses trailing text ("80x"), an empty port ("host:") and anything outside 0..65535 before
    // the narrowing cast below.
    if (*end != '\0' || port < 0 || port > 65535 || end == text.c_str() + colon + 1)
        return false;
    listen = {text.substr(0, colon), static_cast<std::uint16_t>(port)};
    return true;
}

// An option may be given more than once, and the last value wins. An option that needs a value but
// comes last fails the `i + 1 < argc` test, falls into the final else and rejects the whole line.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--describe") {
            options.describe = true;
        } else if (arg == "--listen" && i + 1 < argc) {
            if (!ParseListen(argv[++i], options.listen))
                return false;
        } else if (arg == "--fault" && i + 1 < argc) {
            if (!ParseFault(argv[++i], options.fault))
                return false;
        } else if (arg == "--latency" && i + 1 < argc) {
            char* end = nullptr;
            options.latencyMs = std::strtol(argv[++i], &end, 10);
            // Trailing text and negative values are refused.
            if (*end != '\0' || options.latencyMs < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Prints the sections in the order the usage text promises; each URL check is one line, with the
// URL and the keyword split by a tab.
void Describe(const searchsim::DemoOrganisation& organisation)
{
    std::cout << "organisation: " << organisation.name << "\n\ndomains:\n";
    for (const auto& domain : organisation.domains)
        std::cout << domain << "\n";
    std::cout << "\nfingerprints:\n";
    for (const auto& fingerprint : organisation.fingerprints)
        std::cout << fingerprint << "\n";
    std::cout << "\nkeywords:\n";
    for (const auto& keyword : organisation.keywords)
        std::cout << keyword << "\n";
    std::cout << "\nurl checks (url<TAB>keyword):\n";
    for (const auto& check : organisation.urlChecks)
        std::cout << check.url << "\t" << check.keyword << "\n";
}

// A server that does not answer fails every request; one that answers with
// something else than a result page does so for the searches alone.
void SetFault(searchsim::SearchSim& sim, searchsim::Failure failure)
{
    switch (failure) {
    case searchsim::Failure::None:
        return;
    case searchsim::Failure::Stall:
    case searchsim::Failure::ServerError:
    case searchsim::Failure::Drop:
        // "*" is KeyPattern's match-all pattern, so every request gets the fault, page requests
        // included.
        sim.SetFault("*", {.failure = failure});
        return;
    case searchsim::Failure::VerificationPage:
    case searchsim::Failure::EmptyPage:
    case searchsim::Failure::ForeignPage:
        // Only requests matched by the scenario's Baidu and 360 search entries get the fault; all
        // other requests are answered normally.
        sim.SetFault(sim.scenario().BaiduSearches(), {.failure = failure});
        sim.SetFault(sim.scenario().So360Searches(), {.failure = failure});
        return;
    }
}

// The day is taken from the local broken-down time rather than from the UTC day count, so the demo
// follows the local calendar.
std::chrono::sys_days LocalToday()
{
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, which is why 1900 and 1 are added.
    return std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
}

} // namespace

int main(int argc, char** argv)
{
    // Block the stop signals first: every server thread inherits the mask,
    // and a signal that comes during start-up waits for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    // Built before --describe is checked, so the description shows the same data the server would
    // serve.
    searchsim::Demo demo = searchsim::MakeDemo(LocalToday());
    if (options.describe) {
        Describe(demo.organisation);
        return 0;
    }

    try {
        // Copied before the scenario is moved into SearchSim; after the move, demo.scenario must
        // not be read.
        const std::string baiduHost = demo.scenario.hosts().baidu;
        const std::string so360Host = demo.scenario.hosts().so360;
        const size_t keywords = demo.organisation.keywords.size();
        searchsim::SearchSim sim(std::move(demo.scenario), options.listen);
        sim.SetLatency(std::chrono::milliseconds(options.latencyMs));
        SetFault(sim, options.fault);
        std::cerr << "searchsim: serving " << keywords << " keywords of " << demo.organisation.name << " on "
                  << sim.address() << ":" << sim.port() << "; stop with Ctrl-C\n";
        // The settings go to stdout and nothing else does, and endl flushes them at once. A script
        // can then read them from a pipe while the server keeps running, with status lines going
        // to stderr.
        std::cout << "VORN_BAIDU_HOST=" << baiduHost << "\n"
                  << "VORN_SO360_HOST=" << so360Host << "\n"
                  << "VORN_RESOLVE=" << sim.ResolveValue() << std::endl;
        int signal = 0;
        // Returns with whichever of the blocked signals arrives first, so Stop always runs before
        // main returns.
        sigwait(&stopSignals, &signal);
        std::cerr << "searchsim: " << strsignal(signal) << ", stopping\n";
        sim.Stop();
    } catch (const std::exception& error) {
        // A failure while the server starts or is set up ends the program with status 1.
        std::cerr << "searchsim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
