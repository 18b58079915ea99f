#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A helper program run for one answer on outside input: it writes the
// answer to its descriptor 3, a pipe, and ends. It runs under limits, so a
// helper that loops, eats memory, writes without end or crashes on a
// damaged input costs a bounded time and leaves this process standing.
struct HelperLimits {
    size_t addressSpaceBytes;             // its memory (left out under the sanitizers, whose shadow memory it would refuse)
    std::chrono::seconds processorTime;   // its CPU time: then SIGXCPU, a second later SIGKILL
    std::chrono::milliseconds wallClock;  // from its start to its last byte: then it is killed
    size_t answerBytes;                   // the most it may write
};

// Starts `program` (a path, not searched) with `argv` (argv[0] included)
// and collects what it writes until it closes the pipe, normally by ending.
// Nullopt when it cannot be started, or it runs over a limit or writes more
// than allowed; it is killed then. Whether the answer is whole is for the
// caller's format to tell: a helper may crash after writing.
std::optional<std::string> RunHelper(const std::string& program, const std::vector<std::string>& argv,
                                     const HelperLimits& limits);
