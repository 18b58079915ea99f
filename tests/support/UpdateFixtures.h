#pragma once

#include "HttpServer.h"
#include "Signing.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// What the update tests share: a loopback server for manifests and
// packages, a fresh maker's key for each fixture, and the files a test
// program or updater leaves behind.

// Serves what a test puts on it, counts every request and can hold a path
// without answering or send it slowly.
class UpdateServer {
public:
    UpdateServer();

    // http://127.0.0.1:<port>
    std::string BaseUrl() const;
    void Put(const std::string& path, std::string body, int status = 200);
    // Puts `manifest` at `path` and its signature by `secretKey` at path + ".sig".
    void PutSigned(const std::string& path, const std::string& manifest, const std::string& secretKey);
    void Stall(const std::string& path);
    // Sends the answer at `path` `bytes` at a time, each after `every`.
    void Trickle(const std::string& path, std::size_t bytes, std::chrono::milliseconds every);
    // Forgets everything put on it and every request counted.
    void Clear();
    int Requests() const;
    int Requests(const std::string& path) const;

private:
    struct Entry {
        std::string body;
        int status = 200;
        bool stall = false;
        searchsim::Trickle trickle{};
    };
    searchsim::Reply Answer(const searchsim::Request& request);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, int> requests_;
    int total_ = 0;
    searchsim::HttpServer server_; // last: it calls Answer until it is gone
};

// The SHA-256 of the bytes, in lower-case hex.
std::string Sha256Hex(const std::string& bytes);

// What a manifest says of a package, as the updater reads it.
struct PackageManifestFields {
    std::string version = "1.1.8";
    std::string product = "vorn";
    std::string channel = "stable";
    std::string package = "Vorn-1.1.8";
    std::string size{};   // empty: the package's
    std::string sha256{}; // empty: the package's
};

// A manifest for `package` with these fields.
std::string PackageManifest(const std::string& package, const PackageManifestFields& fields = {});

// Writes a file with the given mode (0755: a script to run).
void WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The file's bytes once it exists, waiting up to `limit`; nullopt when it
// did not appear. Write such files by renaming, so they appear whole.
std::optional<std::string> ReadWhenPresent(const std::string& path,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10));
