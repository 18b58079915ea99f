/*
 * Wires a fixed Scenario to an HttpServer whose handler counts each request, takes any scripted
 * fault for its key and builds the matching response. Faults, latency and hit counts may change
 * while serving, because Handle reads them for every request.
 */
#include "SearchSim.h"

#include "Url.h"

namespace searchsim {

SearchSim::SearchSim(Scenario scenario, Listen listen)
    : scenario_(std::move(scenario)),
      server_(std::make_unique<HttpServer>(listen.address, listen.port,
                                           [this](const Request& request) { return Handle(request); }))
{
}

SearchSim::~SearchSim()
{
    Stop();
}

void SearchSim::Stop()
{
    server_->Stop();
}

std::string SearchSim::ResolveValue() const
{
    const std::string address = server_->address() == "0.0.0.0" ? "127.0.0.1" : server_->address();
    const std::string target = "=" + address + ":" + std::to_string(server_->port());
    std::string value;
    for (const std::string& host : scenario_.ServedHosts()) {
        if (!value.empty())
            value += ',';
        value += host + target;
    }
    return value;
}

void SearchSim::SetFault(std::string_view urlPattern, Fault fault)
{
    faults_.Set(urlPattern, fault);
}

void SearchSim::ClearFault(std::string_view urlPattern)
{
    faults_.Clear(urlPattern);
}

void SearchSim::SetLatency(std::chrono::milliseconds latency)
{
    // Kept as a count in an atomic so handler threads read it without a lock.
    latencyMs_ = latency.count();
}

int SearchSim::Hits(std::string_view urlPattern) const
{
    return hits_.Hits(urlPattern);
}

int SearchSim::TotalHits() const
{
    return hits_.Total();
}

Reply SearchSim::Handle(const Request& request)
{
    const std::string key = RequestKey(request.host, request.target);
    // Counted before the fault is taken, so faulted requests show up in Hits too.
    hits_.Count(key);
    const Fault fault = faults_.Take(key);

    Reply reply;
    reply.failure = fault.failure;
    // Global latency and the fault's own latency add up.
    reply.delay = std::chrono::milliseconds(latencyMs_.load()) + fault.latency;
    reply.trickle = fault.trickle;
    switch (fault.failure) {
    case Failure::None:
        reply.response = router_.Route(request);
        break;
    case Failure::ServerError:
        reply.response = router_.Error(fault.status, request.host);
        break;
    case Failure::VerificationPage:
    case Failure::EmptyPage:
    case Failure::ForeignPage:
        reply.response = router_.StandIn(fault.failure, request.host);
        break;
    // Stall and Drop keep the default response; the server decides how such a reply goes out.
    case Failure::Stall:
    case Failure::Drop:
        break;
    }
    return reply;
}

} // namespace searchsim
