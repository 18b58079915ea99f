/*
 * Builds what the update tests need. Manifests carry a size and SHA-256 computed from the package
 * unless given. UpdateServer answers each request from a map of per-path entries, which Put, Stall
 * and Trickle fill under one mutex because Answer runs on the server's side. There are also file
 * helpers that write with a mode and read, waiting if asked.
 */
#include "UpdateFixtures.h"

#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two hex digits for each of the 32 digest bytes plus the terminating NUL: 65 chars.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string PackageManifest(const std::string& package, const PackageManifestFields& fields)
{
    // Each field is one "KEY=value" line under "[vorn]". An empty size or sha256 is filled from
    // the package itself, so a 10-byte package gives "SIZE=10".
    return "[vorn]\nVERNUM=" + fields.version + "\nPRODUCT=" + fields.product + "\nCHANNEL=" + fields.channel +
           "\nPACKAGE=" + fields.package +
           "\nSIZE=" + (fields.size.empty() ? std::to_string(package.size()) : fields.size) +
           "\nSHA256=" + (fields.sha256.empty() ? Sha256Hex(package) : fields.sha256) + "\n";
}

// Port 0 lets the system pick a free port, which BaseUrl reads back from the server.
UpdateServer::UpdateServer()
    : server_("127.0.0.1", 0, [this](const searchsim::Request& request) { return Answer(request); })
{
}

std::string UpdateServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

void UpdateServer::Put(const std::string& path, std::string body, int status)
{
    std::lock_guard lock(mutex_);
    // Replacing the whole entry also drops any stall or trickle set earlier for this path.
    entries_[path] = {std::move(body), status, false, {}};
}

void UpdateServer::PutSigned(const std::string& path, const std::string& manifest, const std::string& secretKey)
{
    Put(path, manifest);
    // The signature file is the signature text followed by one newline.
    Put(path + ".sig", SignManifest(manifest, secretKey) + "\n");
}

void UpdateServer::Stall(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // On a path never Put, this creates an entry with an empty body and status 200.
    entries_[path].stall = true;
}

void UpdateServer::Trickle(const std::string& path, std::size_t bytes, std::chrono::milliseconds every)
{
    std::lock_guard lock(mutex_);
    entries_[path].trickle = {bytes, every};
}

void UpdateServer::Clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
    requests_.clear();
    total_ = 0;
}

int UpdateServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

int UpdateServer::Requests(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

searchsim::Reply UpdateServer::Answer(const searchsim::Request& request)
{
    std::lock_guard lock(mutex_);
    ++total_;
    // Requests are counted before the lookup, so paths that get a 404 are counted too.
    ++requests_[request.target];
    searchsim::Reply reply;
    reply.response.contentType = "application/octet-stream";
    const auto found = entries_.find(request.target);
    if (found == entries_.end()) {
        reply.response.status = 404;
        reply.response.body = "not here";
        return reply;
    }
    // The server is told to stall, and the body and status below are still filled in.
    if (found->second.stall)
        reply.failure = searchsim::Failure::Stall;
    reply.trickle = found->second.trickle;
    reply.response.status = found->second.status;
    reply.response.body = found->second.body;
    return reply;
}

void WriteFile(const std::string& path, const std::string& text, unsigned mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The inner block closes the stream before chmod. A failed write or flush throws instead
        // of leaving a short file.
        if (!(out << text).flush())
            throw std::runtime_error("cannot write " + path);
    }
    chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> ReadWhenPresent(const std::string& path, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    struct stat info {};
    // Polls every 10 ms. The deadline is checked only after a failed stat, so a file present on
    // the first try is read even with a zero limit.
    while (stat(path.c_str(), &info) != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(path);
}
