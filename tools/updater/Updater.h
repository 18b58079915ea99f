#pragma once

#include <string>
#include <vector>

// What the updater works with.
struct UpdaterSettings {
    std::string publicKey;      // the maker's Ed25519 key, base64; empty: nothing is installed
    std::string installFolder;  // where the program lies
    std::string logFolder;      // where Novarel.log is written
    std::string shippedVersion; // the program's version until an update records another
    std::string trustedCaFile;  // tests only: the authorities https is verified against; empty: the system's
};

// The updater's whole run for its arguments (without the updater's own
// path), which must be exactly `-path <manifest URL> -run <program name>`:
// fetches the signed manifest, installs the package it names over the
// program when it is newer than the installed version and its size and
// SHA-256 match, records the version, writes one line to the log
// ("installed <version>" or "refused: <reason>") and starts the program again
// with "execalways" whether it installed or refused. Returns 0 when it
// installed, 1 when it refused, 2 for arguments it does not accept (then
// nothing is started).
int RunUpdater(const std::vector<std::string>& arguments, const UpdaterSettings& settings);
