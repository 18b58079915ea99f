/*
 * Reads the stack's env file, named by $VORN_STACK_ENV, into one key-to-value map per process and
 * answers lookups from it. Get throws for a missing key, and Port reads the value as an int.
 */
#include "StackEnv.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

const StackEnv* StackEnv::Load(std::string* why)
{
    const char* path = std::getenv("VORN_STACK_ENV");
    if (!path || !*path) {
        why->clear();
        return nullptr;
    }
    // These statics mean the file is read by the first successful call only. Every later call
    // returns this same object, even if the variable has come to name another file.
    static StackEnv env;
    static bool loaded = false;
    if (!loaded) {
        std::ifstream in(path);
        // A file that cannot be opened leaves `loaded` false, so the next call tries again.
        if (!in) {
            *why = std::string("cannot read the stack env file ") + path + " (is the stack started?)";
            return nullptr;
        }
        std::string line;
        while (std::getline(in, line)) {
            // Lines without '=' are skipped. The key ends at the first '=', so "A=b=c" gives A ->
            // "b=c", and a repeated key keeps its last value.
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                env.values_[line.substr(0, eq)] = line.substr(eq + 1);
        }
        loaded = true;
    }
    return &env;
}

const std::string& StackEnv::Get(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        throw std::runtime_error("stack env has no " + key);
    return it->second;
}

// std::stoi throws for a value that is not a number.
int StackEnv::Port(const std::string& key) const { return std::stoi(Get(key)); }
