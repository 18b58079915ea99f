// The demo check's keyword query end to end: the real program's windows
// sign in to the demo project on the local stack, query a category against
// the fixture search server and show the ranks and fingerprint places the
// served pages give; once through the real vorn-demo-check, once in this
// process for a picture of the main window.
#include "DemoSteps.h"
#include "DemoWorld.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "MyRibbonBar.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <sstream>

namespace {

constexpr int kProgramLimitMs = 12 * 60 * 1000;  // the check's own limits, and some
constexpr unsigned int kStartQuery = 32111;
constexpr unsigned int kStopQuery = 32112;

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// What a run of the real vorn-demo-check left: its exit code (-1 when it
// did not end normally) and its output.
struct CheckRun {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// Runs the check with this process's environment (the world's settings),
// headless, the password on its standard input.
CheckRun RunCheck(const char* category)
{
    QProcess check;
    check.setProgram(QStringLiteral(VORN_DEMO_CHECK));
    check.setArguments({DemoWorld::kGroupId, DemoWorld::kAccount, QStringLiteral("--query"),
                        QString::fromUtf8(category)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    check.setProcessEnvironment(environment);
    check.start();
    CheckRun run;
    if (!check.waitForStarted())
        return run;
    check.write((std::string(DemoWorld::kPassword) + "\n").c_str());
    check.closeWriteChannel();
    if (check.waitForFinished(kProgramLimitMs) && check.exitStatus() == QProcess::NormalExit)
        run.exitCode = check.exitCode();
    run.out = check.readAllStandardOutput().toStdString();
    run.errors = check.readAllStandardError().toStdString();
    return run;
}

TEST(DemoQuery, TheCheckPrintsTheRowsWithServedRanksAndFingerprintPlaces)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    const CheckRun run = RunCheck(DemoWorld::kCategory);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::vector<std::vector<std::string>> rows;
    std::istringstream out(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, std::string("demo check: signed in as ") + DemoWorld::kAccount);
    while (std::getline(out, line))
        rows.push_back(Split(line, '\t'));
    world.ExpectServedFindings(rows);
}

// A step that cannot be taken, or a box the program shows on the way,
// fails the check with the reason and prints no rows.
TEST(DemoQuery, TheCheckFailsOnAMissingCategoryAndOnAMessageBox)
{
    REQUIRE_STACK(env);
    const struct {
        const char* category;
        const char* sql;  // run on the demo data first
        const char* reason;
    } kCases[] = {
        {"种植", "", "demo check: the tree has no category 种植\n"},
        {DemoWorld::kCategory, "update category set arrfingerprint = '' where categoryname = '种植牙'",
         "demo check: the program said: 请配置信息指纹\n"},
    };
    for (const auto& failing : kCases) {
        DemoWorld world(env);
        if (*failing.sql)
            world.Database().Exec(failing.sql);
        const CheckRun run = RunCheck(failing.category);
        EXPECT_EQ(run.exitCode, 1) << failing.reason;
        EXPECT_NE(run.errors.find(failing.reason), std::string::npos) << run.errors;
        EXPECT_EQ(run.out.find('\t'), std::string::npos) << run.out;
    }
}

TEST(DemoQuery, MainWindowAfterAQuery)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    MessageBoxRecorder boxes;
    CVornApp app;
    ASSERT_TRUE(app.InitInstance());
    {
        DemoSteps steps(app, boxes);
        ASSERT_TRUE(steps.SignIn(DemoWorld::kGroupId, DemoWorld::kAccount, DemoWorld::kPassword)) << steps.Failure();
        ASSERT_TRUE(steps.OpenCategory(QString::fromUtf8(DemoWorld::kCategory))) << steps.Failure();
        ASSERT_TRUE(steps.RunQuery()) << steps.Failure();
        std::vector<std::vector<std::string>> rows;
        for (const QStringList& cells : steps.Rows()) {
            std::vector<std::string>& row = rows.emplace_back();
            for (const QString& cell : cells)
                row.push_back(cell.toStdString());
        }
        world.ExpectServedFindings(rows);
    }

    // The run is over: the ribbon lets the user start the next one and no
    // longer offers to stop it.
    CMainFrame& frame = *app.MainFrame();
    EXPECT_TRUE(frame.Ribbon()->Action(kStartQuery)->isEnabled());
    EXPECT_FALSE(frame.Ribbon()->Action(kStopQuery)->isEnabled());

    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1360, 820);
    QTest::qWait(50);
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/demo-query.png")));
    app.ExitInstance();
}

} // namespace
