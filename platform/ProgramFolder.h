#pragma once

#include <string>

// Where the program and its files are. Paths are the file system's bytes
// (UTF-8 here).
namespace platform {

// The program's full path, read from /proc/self/exe; empty when unreadable.
std::string ProgramPath();

// The program's folder without a trailing '/', and its file name.
std::string ProgramFolder();
std::string ProgramFileName();

// The folder for files the program writes (log, crash reports, saved
// accounts): $VORN_DATA_DIR when set, else the program's folder when it is
// writable, else $XDG_DATA_HOME/vorn (~/.local/share/vorn), created when
// missing. No trailing '/'.
std::string DataFolder();

// The folder for the user's own settings (the connection profile, the key
// that seals saved passwords): $XDG_CONFIG_HOME/vorn, else ~/.config/vorn,
// created owner-only when missing. No trailing '/'.
std::string ConfigFolder();

} // namespace platform
