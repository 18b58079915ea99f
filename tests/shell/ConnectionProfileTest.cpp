// The connection profile file and its provider.
#include "ConnectionProfile.h"
#include "Messages.h"
#include "ProfileProvider.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// The default section sets all seven fields, and section 42 sets only two. The SSH password value
// holds "=", ";" and "#", so the parser must split only at the first "=" and must not treat a
// mid-line "#" or ";" as a comment. Keys appear both with and without blanks around "=".
constexpr char kProfile[] = R"(# the organisation's servers
[default]
ssh_host = 127.0.0.2
ssh_user = tunnel
ssh_password = ssh = secret;#1
ssh_host_key = SHA256:abc
mysql_user = vorn
mysql_password = db-secret
mysql_database = vorn

[42]
ssh_host=10.0.0.42
ssh_user=tunnel42
)";

// Each call overwrites connection.ini in the same folder. The mode is set after the write, and the
// default 0600 gives only the owner read and write. Tests pass 0640 or 0644 when they want the
// reader to refuse the file.
std::string Write(const TempFolder& folder, const std::string& text, mode_t mode = 0600)
{
    const std::string path = folder / "connection.ini";
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
}

TEST(ConnectionProfile, TheDefaultSectionServesGroupsWithoutOneOfTheirOwn)
{
    TempFolder folder;
    // Group "7" has no section of its own, so every field here must come from the default section.
    const ProfileReading reading = ReadConnectionProfile(Write(folder, kProfile), "7");
    EXPECT_TRUE(reading.failure.empty());
    const ConnectionProfile& p = reading.profile;
    EXPECT_EQ(p.sshHost, "127.0.0.2");
    EXPECT_EQ(p.sshPassword, "ssh = secret;#1") << "a value runs to the end of its line";
    EXPECT_EQ(p.hostKey, "SHA256:abc");
    EXPECT_EQ(p.mysqlDatabase, "vorn");
    EXPECT_TRUE(p.IsComplete());
}

TEST(ConnectionProfile, AGroupsOwnSectionIsTakenWholeAndWhatItLacksLeavesItIncomplete)
{
    TempFolder folder;
    const ProfileReading reading = ReadConnectionProfile(Write(folder, kProfile), "42");
    EXPECT_TRUE(reading.failure.empty());
    EXPECT_EQ(reading.profile.sshHost, "10.0.0.42");
    EXPECT_EQ(reading.profile.sshUser, "tunnel42");
    EXPECT_EQ(reading.profile.sshPassword, "");
    EXPECT_FALSE(reading.profile.IsComplete());

    // The file has only a section for group 42 and no default section, so group 1 gets an empty
    // profile. This still counts as a successful read with no failure text.
    const ProfileReading none = ReadConnectionProfile(Write(folder, "[42]\nssh_host = h\n"), "1");
    EXPECT_TRUE(none.failure.empty());
    EXPECT_FALSE(none.profile.IsComplete()) << "no section and no default: an empty profile";
}

TEST(ConnectionProfile, EveryFieldMustBeThereForAComplete)
{
    // Aggregate initialisation follows the declaration order of the seven fields, the same order
    // the loop below walks.
    ConnectionProfile full{"h", "u", "p", "k", "mu", "mp", "db"};
    EXPECT_TRUE(full.IsComplete());
    // Each pass clears exactly one field through a pointer to member, starting from a full copy.
    // This proves that every field on its own decides completeness.
    for (std::string ConnectionProfile::*field :
         {&ConnectionProfile::sshHost, &ConnectionProfile::sshUser, &ConnectionProfile::sshPassword,
          &ConnectionProfile::hostKey, &ConnectionProfile::mysqlUser, &ConnectionProfile::mysqlPassword,
          &ConnectionProfile::mysqlDatabase}) {
        ConnectionProfile missing = full;
        (missing.*field).clear();
        EXPECT_FALSE(missing.IsComplete());
    }
}

std::wstring Wide(const std::string& path)
{
    // Each byte of the path is widened to one wchar_t to build the expected message text.
    return std::wstring(path.begin(), path.end());
}

// A refused file is named, its values never are.
TEST(ConnectionProfile, AFileOthersMayOpenOrThatCannotBeReadOrParsedIsRefused)
{
    TempFolder folder;
    // Mode 0640 lets the group read the file, which is enough for the whole file to be refused. No
    // profile comes back either.
    const std::string open = Write(folder, kProfile, 0640);
    const ProfileReading refused = ReadConnectionProfile(open, "1");
    EXPECT_EQ(refused.failure, L"连接配置文件 " + Wide(open) + L" 必须属于当前用户，且只允许所有者读写（chmod 600）");
    EXPECT_FALSE(refused.profile.IsComplete());

    const std::string missing = folder / "missing.ini";
    // No file was ever written at this path, so the failure is a read failure naming the path.
    EXPECT_EQ(ReadConnectionProfile(missing, "1").failure, L"无法读取连接配置文件 " + Wide(missing));

    const std::string bad = Write(folder, "[default]\nssh_host = h\nssh_password secret\n");
    EXPECT_EQ(ReadConnectionProfile(bad, "1").failure, L"连接配置文件 " + Wide(bad) + L" 第 3 行无法识别");

    // Another user's file is refused even when closed to everyone else.
    if (geteuid() == 0) {
        // Changing the owner to another uid needs root, which is why this check runs only under an
        // effective uid of 0.
        const std::string foreign = Write(folder, kProfile);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_NE(ReadConnectionProfile(foreign, "1").failure.find(L"必须属于当前用户"), std::wstring::npos);
    }
}

TEST(ConnectionProfile, ThePathIsTheVariableElseTheUsersConfigFolder)
{
    TempFolder folder;
    // VORN_PROFILE, when set, is taken as the path as it stands.
    setenv("VORN_PROFILE", (folder / "p.ini").c_str(), 1);
    EXPECT_EQ(ConnectionProfilePath(), folder / "p.ini");
    unsetenv("VORN_PROFILE");
    // XDG_CONFIG_HOME is saved first so that it can be set back after the test has pointed it at
    // the temp folder.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(ConnectionProfilePath(), folder / "vorn/connection.ini");
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// The sign-in dialog's end of the provider: what it posts, with its payload.
class DialogEnd {
public:
    DialogEnd()
        : port_(new MessagePort(&owner_, [this](Message& message) {
              if (message.id == WM_LOGIN_PROFILE) {
                  wParam = message.wParam;
                  lParam = message.lParam;
                  if (const auto* delivery = message.Payload<ProfileDelivery>())
                      received = *delivery;
              }
              return LRESULT{0};
          }))
    {
    }
    HWND Handle() const { return port_->Handle(); }

    bool Wait()
    {
        QElapsedTimer clock;
        clock.start();
        // Events are pumped in 10 ms slices until a delivery has arrived or 10 seconds have
        // passed.
        while (!received && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return received.has_value();
    }

    WPARAM wParam = 0;
    // This starts at -1, so a test that expects 0 proves the message really carried a 0.
    LPARAM lParam = -1;
    std::optional<ProfileDelivery> received;

private:
    // owner_ is declared before port_, so it is already constructed when port_ is created with its
    // address.
    QObject owner_;
    MessagePort* port_;
};

class Provider : public ::testing::Test {
protected:
    // The variable is unset after each test so that one test's profile path never reaches the
    // next.
    void TearDown() override { unsetenv("VORN_PROFILE"); }
    void UseProfile(const std::string& path) { setenv("VORN_PROFILE", path.c_str(), 1); }

    TempFolder folder;
    DialogEnd dialog;
};

TEST_F(Provider, PostsTheProfileOfTheGroupTaggedWithItsAttempt)
{
    UseProfile(Write(folder, kProfile));
    CProfileProvider provider;
    // The attempt number 7 goes in with group "1". Group "1" has no section, so the default one
    // applies, and the delivery must echo 7 back.
    ASSERT_TRUE(provider.Start(dialog.Handle(), 7, "1"));
    ASSERT_TRUE(dialog.Wait());
    // A readable profile arrives with wParam 1. The refusal and stop cases below both arrive with
    // 3.
    EXPECT_EQ(dialog.wParam, 1u);
    EXPECT_EQ(dialog.lParam, 0);
    EXPECT_EQ(dialog.received->attempt, 7u);
    EXPECT_EQ(dialog.received->profile.mysqlPassword, "db-secret");
}

TEST_F(Provider, ARefusedFileEndsTheProfileStageWithTheReason)
{
    UseProfile(Write(folder, kProfile, 0644));
    CProfileProvider provider;
    ASSERT_TRUE(provider.Start(dialog.Handle(), 1, "1"));
    ASSERT_TRUE(dialog.Wait());
    EXPECT_EQ(dialog.wParam, 3u);
    EXPECT_EQ(dialog.lParam, 0);
    EXPECT_NE(dialog.received->failure.find(L"chmod 600"), std::wstring::npos);
    EXPECT_FALSE(dialog.received->profile.IsComplete());
}

// The profile comes through a pipe that holds the fetch until the test has
// asked it to stop: the fetch then delivers no profile.
TEST_F(Provider, AStoppedFetchDeliversNoProfile)
{
    const std::string pipe = folder / "connection.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    UseProfile(pipe);
    CProfileProvider provider;
    ASSERT_TRUE(provider.Start(dialog.Handle(), 2, "1"));
    // Stop comes before anything is written to the pipe. Opening a FIFO for writing blocks until a
    // reader opens it, so the fetch is still waiting on the pipe when it is asked to stop.
    provider.Stop();
    {
        std::ofstream writer(pipe);  // opens once the fetch has opened its end
        writer << kProfile;
    }
    ASSERT_TRUE(dialog.Wait());
    EXPECT_EQ(dialog.wParam, 3u);
    EXPECT_EQ(dialog.lParam, 0);
    EXPECT_EQ(dialog.received->attempt, 2u);
    EXPECT_TRUE(dialog.received->failure.empty());
    EXPECT_FALSE(dialog.received->profile.IsComplete());
}

} // namespace
