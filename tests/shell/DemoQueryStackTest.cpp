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

TEST(DemoQuery, TheCheckPrintsTheRowsWithServedRanksAndFingerprintPlaces)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);

    QProcess check;
    check.setProgram(QStringLiteral(VORN_DEMO_CHECK));
    check.setArguments({DemoWorld::kGroupId, DemoWorld::kAccount, QStringLiteral("--query"),
                        QString::fromUtf8(DemoWorld::kCategory)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    check.setProcessEnvironment(environment);
    check.start();
    ASSERT_TRUE(check.waitForStarted());
    check.write((std::string(DemoWorld::kPassword) + "\n").c_str());
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(kProgramLimitMs));
    const std::string errors = check.readAllStandardError().toStdString();
    ASSERT_EQ(check.exitStatus(), QProcess::NormalExit) << errors;
    ASSERT_EQ(check.exitCode(), 0) << errors;

    std::vector<std::vector<std::string>> rows;
    std::istringstream out(check.readAllStandardOutput().toStdString());
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, std::string("demo check: signed in as ") + DemoWorld::kAccount);
    while (std::getline(out, line))
        rows.push_back(Split(line, '\t'));
    world.ExpectServedFindings(rows);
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
