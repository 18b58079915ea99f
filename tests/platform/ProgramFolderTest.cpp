#include "ProgramFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

TEST(ProgramFolder, NamesThisProgram)
{
    EXPECT_EQ(platform::ProgramFileName(), "platform_process_tests");
    EXPECT_EQ(platform::ProgramFolder() + "/" + platform::ProgramFileName(), platform::ProgramPath());
}

TEST(ProgramFolder, DataFolderFollowsTheVariableAndIsCreated)
{
    TempFolder folder;
    const std::string data = folder / "data/deeper";
    setenv("VORN_DATA_DIR", (data + "/").c_str(), 1);
    EXPECT_EQ(platform::DataFolder(), data);
    struct stat st {};
    EXPECT_EQ(stat(data.c_str(), &st), 0);
    unsetenv("VORN_DATA_DIR");
}

} // namespace
