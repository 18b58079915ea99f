/*
 * Checks how the program finds its own folder, file name and path, and which data and config
 * folders it picks from environment variables, creating them on the way. Each test changes the
 * working folder or the environment for its own run and puts it back before it ends.
 */
#include "ProgramFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The folder the build put this test program in, whatever the working
// folder.
TEST(ProgramFolder, NamesThisProgram)
{
    const std::string built = std::filesystem::canonical(VORN_TEST_PROGRAM_FOLDER);
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    TempFolder elsewhere;
    // Moving away from the working folder shows the answers do not depend on it; the old one is
    // put back at the end because the working folder belongs to the whole process.
    std::filesystem::current_path(elsewhere.Path());
    EXPECT_EQ(platform::ProgramFolder(), built);
    EXPECT_EQ(platform::ProgramFileName(), "platform_process_tests");
    EXPECT_EQ(platform::ProgramPath(), built + "/platform_process_tests");
    std::filesystem::current_path(workingFolder);
}

TEST(ProgramFolder, DataFolderFollowsTheVariableAndIsCreated)
{
    TempFolder folder;
    const std::string data = folder / "data/deeper";
    // The trailing slash given here is expected to be gone from the answer, and both missing
    // levels are expected to exist afterwards.
    setenv("VORN_DATA_DIR", (data + "/").c_str(), 1);
    EXPECT_EQ(platform::DataFolder(), data);
    struct stat st {};
    EXPECT_EQ(stat(data.c_str(), &st), 0);
    unsetenv("VORN_DATA_DIR");
}

TEST(ProgramFolder, ConfigFolderIsTheUsersOwnAndOwnerOnly)
{
    TempFolder folder;
    setenv("XDG_CONFIG_HOME", (folder / "xdg").c_str(), 1);
    EXPECT_EQ(platform::ConfigFolder(), folder / "xdg/vorn");
    struct stat st {};
    ASSERT_EQ(stat((folder / "xdg/vorn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // With XDG_CONFIG_HOME unset, the folder falls back to .config under HOME; HOME is restored
    // afterwards, as an empty value if it was unset.
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(platform::ConfigFolder(), folder / ".config/vorn");
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
