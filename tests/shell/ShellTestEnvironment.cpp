// The shell's tests write their log, profile, saved accounts and keys into a
// folder of their own.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace {

class ShellEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        qputenv("VORN_DATA_DIR", folder_->filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder_->filePath("config").toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_->filePath("config"));
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace
