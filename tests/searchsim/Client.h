#pragma once

#include "SearchSim.h"

#include <cstdint>
#include <string>

// Two clients for the fixture server: libcurl for pages, and a raw socket
// for checking bytes on the wire.
struct Fetched {
    long status = 0;
    std::string headers; // the header block of the last answer, as received
    std::string body;    // gzip already undone when it was accepted
};

// GET through libcurl, every host sent to the server's port; no redirect is
// followed.
Fetched Get(const searchsim::SearchSim& sim, const std::string& url, bool acceptGzip = true);

// Sends `request` as given and returns every byte until the server closes
// (`closed` set) or nothing arrives for `quietMs`.
std::string Exchange(std::uint16_t port, const std::string& request, bool* closed = nullptr, int quietMs = 5000);

// The request bytes the engines' own client sends.
std::string EngineRequest(const std::string& host, const std::string& pathAndQuery);

std::string Gunzip(const std::string& bytes);

// Undoes chunked framing; `chunks` receives the number of data chunks.
std::string Dechunk(const std::string& body, int* chunks = nullptr);

// "Name: value" of the header block; empty when absent.
std::string HeaderValue(const std::string& headers, const std::string& name);
