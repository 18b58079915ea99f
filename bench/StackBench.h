#pragma once

#include "MySql.h"
#include "StackEnv.h"

#include <cstdio>
#include <exception>
#include <string>

// Runs `figures` with the local stack's settings. 1, after saying why, when
// the stack is not there or the run fails; 0 otherwise.
template <class Figures>
int RunWithStack(Figures&& figures)
{
    std::string why;
    const StackEnv* env = StackEnv::Load(&why);
    if (!env) {
        std::fprintf(stderr, "needs the local stack: set VORN_STACK_ENV (%s)\n", why.c_str());
        return 1;
    }
    try {
        figures(*env);
    } catch (const CMySQLError& e) {
        std::fprintf(stderr, "MySQL error %d: %s\n", e.code, e.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
