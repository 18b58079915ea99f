#pragma once

#include <string>

// The installed version, recorded beside the program, so that no manifest,
// however well signed, can take it back to an older one. Only a regular
// file of a few bytes counts as the record: a symbolic link, a FIFO or
// anything else there refuses the update.

// The record of `program`: beside it, its name with ".version" added.
std::string VersionRecordPath(const std::string& program);

struct InstalledVersion {
    std::string version; // the shipped version while nothing is recorded
    std::string refusal; // why the record cannot be trusted; then no version
};

InstalledVersion ReadInstalledVersion(const std::string& program, const std::string& shippedVersion);

// Replaces the record in one step, on disk when it returns. False when it
// cannot (errno tells why); the old record then stays.
bool RecordVersion(const std::string& program, const std::string& version);
