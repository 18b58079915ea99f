#pragma once

// A name server that does not answer, for one host name: the test program's
// own getaddrinfo (exported, it stands in for the C library's in libcurl's
// resolver too) hangs for that name, as glibc does while it waits for an
// answer. Every other name is looked up as usual.
class StalledNameServer {
public:
    static constexpr char kHost[] = "stalled.example";

    // While one exists, lookups of kHost hang until it goes (at most 30 s)
    // and then fail; without one they fail at once.
    StalledNameServer();
    ~StalledNameServer();
    StalledNameServer(const StalledNameServer&) = delete;
    StalledNameServer& operator=(const StalledNameServer&) = delete;

    // How many lookups of kHost hang now.
    int Hanging() const;
};
