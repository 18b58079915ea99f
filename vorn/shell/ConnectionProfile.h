#pragma once

#include <string>

// The seven connection texts a sign-in needs, as the profile file holds them
// (UTF-8).
struct ConnectionProfile {
    std::string sshHost;
    std::string sshUser;
    std::string sshPassword;
    // The SSH server's host-key fingerprint, as plink's -hostkey takes it.
    std::string hostKey;
    std::string mysqlUser;
    std::string mysqlPassword;
    std::string mysqlDatabase;

    // All seven texts are there.
    bool IsComplete() const;
};

// The profile file: $VORN_PROFILE, else connection.ini in the user's config
// folder. An INI file: one section per group id, [default] for the groups
// without one, keys ssh_host, ssh_user, ssh_password, ssh_host_key,
// mysql_user, mysql_password, mysql_database; blanks around keys and values
// are dropped, lines starting with '#' or ';' are comments. It holds
// passwords, so it must belong to the user and be closed to everyone else.
std::string ConnectionProfilePath();

// A profile as read, or why there is none (a text for the user that names
// the file, never a value of it).
struct ProfileReading {
    ConnectionProfile profile;
    std::wstring failure;
};

// The profile of `groupId` (UTF-8) from `path`: its section, else
// [default]; keys that section lacks stay empty (an incomplete profile).
ProfileReading ReadConnectionProfile(const std::string& path, const std::string& groupId);
