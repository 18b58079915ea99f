#pragma once

#include "DataRecords.h"
#include "SignIn.h"

#include <algorithm>
#include <string>
#include <vector>

// What the main frame's groups of work share about the signed-in session.
// Written on the UI thread only; worker threads get copies of what they need
// when they start.
struct FrameSession {
    UserRecord user{};
    bool administrator = false;
    // The session's categories have arrived; the ribbon's commands follow it.
    bool signedIn = false;
    // Bumped by every reset and every load of the current project's data
    // (a switch, or a change to it): results of loads and commands started
    // for an older generation are dropped when they arrive.
    int generation = 0;
    // Bumped by every reset alone: the project list's loads and the project
    // commands of an earlier sign-in are dropped, while a project switch
    // keeps them.
    int signInGeneration = 0;
    // The sign-in the session belongs to: requests of its long-lived
    // threads name it, so they work for it alone.
    SignInId signIn = kNoSignIn;

    // The user's projectincharge, split at ";".
    std::vector<std::string> allowedProjectIds;
    // The session's project data, in the program's code page: group URLs one
    // per line, and the fingerprint names that a category's positions name.
    std::string groupUrls;
    std::vector<std::string> fingerprintNames;

    // The signed-in user's record, with the administrator flag and the
    // allowed projects that follow from it.
    void AdoptUser(const UserRecord& record)
    {
        user = record;
        administrator = user.isadmin != 0;
        allowedProjectIds.clear();
        const std::string ids = user.projectincharge;
        for (std::size_t start = 0; start < ids.size();) {
            const std::size_t end = std::min(ids.find(';', start), ids.size());
            if (end > start)
                allowedProjectIds.push_back(ids.substr(start, end - start));
            start = end + 1;
        }
    }
};
