/*
 * Starts a program with posix_spawn so it stands apart from this process: StartDetached checks its
 * arguments, DetachedSpawn::Prepare describes the child's session, signals and descriptors, and
 * posix_spawn applies them in the child before the program runs. The child's id is not kept.
 */
#include "DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {
namespace {

// posix_spawn's C structures, released on every path.
struct DetachedSpawn {
    DetachedSpawn()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~DetachedSpawn()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    DetachedSpawn(const DetachedSpawn&) = delete;
    DetachedSpawn& operator=(const DetachedSpawn&) = delete;

    int Prepare()
    {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // An empty mask and default actions for every signal, so the child inherits neither our
        // blocked nor our ignored signals; each step runs only after the earlier ones succeeded,
        // and the first error number is returned.
        int rc = posix_spawnattr_setsigmask(&attr, &none);
        if (rc == 0)
            rc = posix_spawnattr_setsigdefault(&attr, &all);
        if (rc == 0)
            rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (rc == 0)
                rc = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
        if (rc == 0)
            rc = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        return rc;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

int StartDetached(const std::string& program, const std::vector<std::string>& argv)
{
    if (program.empty() || program.front() != '/' || argv.empty())
        return EINVAL;
    DetachedSpawn spawn;
    int rc = spawn.Prepare();
    if (rc != 0)
        return rc;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself rather than setting errno.
    return posix_spawn(&pid, program.c_str(), &spawn.actions, &spawn.attr, args.data(), environ);
}

} // namespace platform
