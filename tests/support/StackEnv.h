#pragma once

#include <map>
#include <string>
#include <utility>

// The local stack's env file (written by tools/stack start), named by
// $VORN_STACK_ENV. Tests that need the stack call Require() first: without
// the variable they are skipped, and with it an unreadable file fails them.
class StackEnv {
public:
    // Loads the file; returns null (and records why) when it is not there.
    static const StackEnv* Load(std::string* why);

    StackEnv() = default;
    // The values of servers of a test's own.
    explicit StackEnv(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    const std::string& Get(const std::string& key) const;
    int Port(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

// At the top of a test body: `REQUIRE_STACK(env);` declares `env`.
#define REQUIRE_STACK(var)                                                  \
    std::string var##_why;                                                  \
    const StackEnv* var##_ptr = StackEnv::Load(&var##_why);                 \
    if (!var##_ptr) {                                                       \
        if (var##_why.empty())                                              \
            GTEST_SKIP() << "VORN_STACK_ENV is not set (run tools/test)";   \
        FAIL() << var##_why;                                                \
    }                                                                       \
    const StackEnv& var = *var##_ptr
