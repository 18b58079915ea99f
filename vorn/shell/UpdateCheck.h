#pragma once

#include <functional>
#include <string>

// Where the update check looks and what it trusts.
struct UpdateSettings {
    std::string baseUrl;       // the maker's update server; empty: no check
    std::string publicKey;     // the maker's Ed25519 key, base64; empty: no check
    std::string updaterFolder; // where the updater lies; empty: no check
    std::string trustedCaFile; // tests only: the authorities https is verified against; empty: the system's
};

// The installed program's settings: $VORN_UPDATE_URL, the key built into
// the program and the program's own folder.
UpdateSettings InstalledUpdateSettings();

// Asks the maker's server for its signed update manifest and, when that
// names a newer version than `programVersion`, starts the updater from the
// updater folder, detached, to install it. 0 when the updater was started,
// so that the caller ends the program at once; 1 in every other case: the
// argument "execalways" (the updater's restart), no settings, no answer, an
// unsigned manifest, no newer version, a manifest whose version and package
// hash the updater refused for what it says, or whose package arrived wrong
// three times in a row, the last less than a day ago (its record beside the
// program says so), an updater that cannot start, an
// exception on the check's thread, a check that has not started the updater
// after 2.5 s. The check runs on a thread of its own; after 2.5 s it is
// cancelled and the caller goes on at once, whatever the network or the name
// resolver does, while that thread ends on its own without starting the
// updater. An exception outside that thread reaches the caller.
int CheckForUpdate(const wchar_t* argument, const char* programVersion);
int CheckForUpdate(const wchar_t* argument, const char* programVersion, const UpdateSettings& settings);

// Start-up's update step: runs `check` with "execalways" when the whole
// command line holds that text anywhere, else with the empty text, and the
// program's version. True when start-up must end: the updater took over, or
// an exception escaped the check (the user is told to download the newest
// version by hand).
using UpdateCheckFunction = std::function<int(const wchar_t* argument, const char* programVersion)>;
bool UpdateEndsStartup(const std::string& commandLine, const UpdateCheckFunction& check);
// The same with CheckForUpdate and the installed settings.
bool UpdateEndsStartup(const std::string& commandLine);
