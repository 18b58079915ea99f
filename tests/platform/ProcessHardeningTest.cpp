// No core file and not dumpable, while the program still finds itself through
// /proc/self, also as an ordinary user (for root, /proc allows everything).
#include "ProcessHardening.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr uid_t kNobody = 65534;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "not so: %s\n", what);
    _exit(1);
}

// Root becomes nobody; the change of user makes a process not dumpable, so
// it is made dumpable again for the hardening to be what is seen.
void BecomeAnOrdinaryUser()
{
    if (geteuid() == 0)
        Require(setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                    setresuid(kNobody, kNobody, kNobody) == 0,
                "became nobody");
    Require(prctl(PR_SET_DUMPABLE, 1) == 0 && prctl(PR_GET_DUMPABLE) == 1, "dumpable before");
}

bool CanList(const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    const bool listed = readdir(dir) != nullptr;
    closedir(dir);
    return listed;
}

TEST(ProcessHardening, NoCoreNotDumpableAndTheProgramStillFindsItself)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string program = platform::ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EXIT(
        {
            BecomeAnOrdinaryUser();
            platform::KeepSecretsOutOfDumps();
            rlimit core{};
            Require(getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0, "core limit 0");
            Require(prctl(PR_GET_DUMPABLE) == 0, "not dumpable");
            Require(platform::ProgramPath() == program, "program path read from /proc/self/exe");
            Require(CanList("/proc/self/fd"), "own descriptors listed");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
