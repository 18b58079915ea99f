#pragma once

#include "HttpServer.h"
#include "Scenario.h"

#include <string>

namespace searchsim {

// Turns a request into the scenario's answer: a scripted redirect or page
// first, then the engines' own paths on their hosts, else "not found".
class Router {
public:
    explicit Router(const Scenario& scenario) : scenario_(scenario) {}

    Response Route(const Request& request) const;

    // The error page a host of this kind would send.
    Response Error(int status, const std::string& host) const;

    // The 200 answer without a result page that `failure` names
    // (VerificationPage, EmptyPage or ForeignPage).
    Response StandIn(Failure failure, const std::string& host) const;

private:
    Response Baidu(const Request& request) const;
    Response So360(const Request& request) const;
    Response ResultPage(std::string html, const std::string& server) const;
    Response RedirectTo(const std::string& location, int status, const std::string& host) const;
    std::string ServerName(const std::string& host) const;

    const Scenario& scenario_;
};

} // namespace searchsim
