// A detached program outlives the one that started it.
#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the launcher gets this test's environment.
extern char** environ;

namespace {

// Waits for the go the test gives once the starter has ended, then writes
// its session id, its own pid, where its standard descriptors lead and its
// arguments.
constexpr char kSurvivor[] = R"(#!/bin/sh
while [ ! -e "$0.go" ]; do sleep 0.02; done
descriptors=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
{ cut -d' ' -f6 /proc/$$/stat; echo $$; echo "$descriptors"; echo "$@"; } > "$0.out.new"
mv "$0.out.new" "$0.out"
)";

// Waits up to 10 s for the file to appear, then reads whatever is there; a file that never appears
// reads as empty text.
std::string ReadWhenPresent(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat info {};
    while (stat(path.c_str(), &info) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DetachedProcessTest, OutlivesItsStarterInASessionOfItsOwn)
{
    TempFolder folder;
    const std::string survivor = folder / "survivor";
    std::ofstream(survivor) << kSurvivor;
    chmod(survivor.c_str(), 0755);

    const std::string launcher = platform::ProgramFolder() + "/detached_launcher";
    // The launcher's path is its own argv[0]; the launcher then starts the survivor with "-path"
    // and "a b" as the survivor's arguments.
    std::vector<std::string> arguments{launcher, survivor, "-path", "a b"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t starter = -1;
    ASSERT_EQ(posix_spawn(&starter, launcher.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = -1;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    // The launcher must have exited with status 0 before the go file is created, so the survivor
    // writes its report only after its starter is gone.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ofstream(survivor + ".go").flush();

    // The script writes .out.new and renames it, so once .out exists it is complete.
    std::istringstream report(ReadWhenPresent(survivor + ".out"));
    std::string session, pid, in, out, err, rest;
    std::getline(report, session);
    std::getline(report, pid);
    std::getline(report, in);
    std::getline(report, out);
    std::getline(report, err);
    std::getline(report, rest);
    ASSERT_FALSE(pid.empty()) << "the detached program did not outlive its starter";
    // Field 6 of /proc stat is the session id; when it equals the pid, the program leads a new
    // session.
    EXPECT_EQ(session, pid);
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(out, "/dev/null");
    EXPECT_EQ(err, "/dev/null");
    EXPECT_EQ(rest, "-path a b");
}

TEST(DetachedProcessTest, ReportsWhatCannotStart)
{
    TempFolder folder;
    EXPECT_EQ(platform::StartDetached(folder / "missing", {"missing"}), ENOENT);
    // A relative program path and an empty argument vector are both refused with EINVAL.
    EXPECT_EQ(platform::StartDetached("relative/program", {"program"}), EINVAL);
    EXPECT_EQ(platform::StartDetached("/bin/true", {}), EINVAL);
}

} // namespace
