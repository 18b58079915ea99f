/*
 * Checks that a lock taken through one open descriptor makes a timed LockFile attempt on a second
 * descriptor of the same file give up, and that closing the holder lets the second one succeed.
 */
#include "FileLock.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(FileLock, WaitIsBoundedWhileAnotherOpenHoldsIt)
{
    TempFolder folder;
    const std::string path = folder / "lock";
    int holder = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    int waiter = open(path.c_str(), O_RDWR);
    ASSERT_TRUE(platform::LockFile(holder, std::chrono::milliseconds(0)));
    EXPECT_FALSE(platform::LockFile(waiter, std::chrono::milliseconds(30)));
    close(holder);
    EXPECT_TRUE(platform::LockFile(waiter, std::chrono::milliseconds(30)));
    close(waiter);
}

} // namespace
