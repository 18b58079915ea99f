#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How long an updater run may take. The program is gone meanwhile, so
// every step has its time, and the whole run a cap.
struct UpdateDeadlines {
    std::chrono::milliseconds manifest{std::chrono::seconds(30)}; // the manifest and its signature together
    // The package: this, plus its size at the minimum rate.
    std::chrono::milliseconds packageBase{std::chrono::seconds(30)};
    std::uint64_t packageBytesPerSecond = 32 * 1024;
    std::chrono::milliseconds total{std::chrono::hours(1)}; // waiting for another updater included
};

// What the updater works with.
struct UpdaterSettings {
    std::string publicKey;      // the maker's Ed25519 key, base64; empty: nothing is installed
    std::string installFolder;  // where the program lies
    std::string logFolder;      // where Novarel.log is written
    std::string shippedVersion; // the program's version until an update records another
    std::string trustedCaFile;  // tests only: the authorities https is verified against; empty: the system's
    UpdateDeadlines deadlines{}; // tests shorten them
    // Tests only: told each file the run has just replaced (the version
    // record, then the program), so that a test can end the run there.
    std::function<void(const std::string& path)> replaced = [](const std::string&) {};
};

// The updater's whole run for its arguments (without the updater's own
// path), which must be exactly `-path <manifest URL> -run Vorn`: waits
// for the program folder's lock, removes what a killed updater left there,
// fetches the signed manifest, installs the package it names over the
// program when it is newer than the installed version and its size and
// SHA-256 match, checking the installed version once more and recording the
// new one just before the program is replaced, writes one line to the log
// ("installed <version>" or "refused: <reason>"), leaves a refusal in the
// record beside the program (RefusedUpdate.h) or takes that record away
// once it installed, and starts the program again
// with "execalways" whether it installed or refused, also when its time ran
// out. Returns 0 when it installed, 1 when it refused, 2 for arguments it
// does not accept (then nothing is started).
int RunUpdater(const std::vector<std::string>& arguments, const UpdaterSettings& settings);
