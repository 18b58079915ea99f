// The demo check's keyword query and inclusion check end to end: the real
// program's windows sign in to the demo project on the local stack, query a
// category and check the demo's URLs against the fixture search server, and
// show the ranks, fingerprint places and indexed pages the served pages
// give; once through the real vorn-demo-check, once in this process for a
// picture of the main window.
#include "ADOConnection.h"
#include "CodePage.h"
#include "DemoSteps.h"
#include "DemoWorld.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "MyRibbonBar.h"
#include "TempFolder.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <fstream>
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
// A list's rows as shown, in UTF-8.
std::vector<std::vector<std::string>> Utf8Rows(const std::vector<QStringList>& shown)
{
    std::vector<std::vector<std::string>> rows;
    for (const QStringList& cells : shown) {
        std::vector<std::string>& row = rows.emplace_back();
        for (const QString& cell : cells)
            row.push_back(cell.toStdString());
    }
    return rows;
}

struct CheckRun {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// Runs the check with this process's environment (the world's settings),
// headless, the password on its standard input.
CheckRun RunCheck(const QStringList& options)
{
    QProcess check;
    check.setProgram(QStringLiteral(VORN_DEMO_CHECK));
    check.setArguments(QStringList{DemoWorld::kGroupId, DemoWorld::kAccount} + options);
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
    const CheckRun run = RunCheck({QStringLiteral("--query"), QString::fromUtf8(DemoWorld::kCategory)});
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
        const CheckRun run = RunCheck({QStringLiteral("--query"), QString::fromUtf8(failing.category)});
        EXPECT_EQ(run.exitCode, 1) << failing.reason;
        EXPECT_NE(run.errors.find(failing.reason), std::string::npos) << run.errors;
        EXPECT_EQ(run.out.find('\t'), std::string::npos) << run.out;
    }
}

// The inclusion check's input as the demo writes it: the URLs and their
// keywords, one a line, in two files.
struct InclusionFiles {
    std::string urls;
    std::string keywords;
};

InclusionFiles WriteInclusionFiles(const TempFolder& folder, const DemoWorld& world)
{
    const InclusionFiles files{folder / "urls.txt", folder / "keywords.txt"};
    std::ofstream urls(files.urls);
    std::ofstream keywords(files.keywords);
    for (const searchsim::UrlCheck& check : world.UrlChecks()) {
        urls << check.url << "\n";
        keywords << check.keyword << "\n";
    }
    return files;
}

std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }
std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

// The report's columns after the number, read with the program's own
// reader (the path in the program's code page); an empty cell reads as "-",
// as the list shows it.
std::vector<std::vector<std::string>> ReadReport(const std::string& path)
{
    static const char* const kColumns[] = {"网址标题", "收录", "快照", "网址", "关键词", "排名"};
    std::vector<std::vector<std::string>> rows;
    ADOConnectionPtr connection(CreateADOConnection());
    if (!connection->Open(kExcel12XmlConnection, Gbk(path).c_str()))
        return rows;
    for (size_t column = 0; column < std::size(kColumns); ++column) {
        const std::string query = std::string("SELECT ") + kColumns[column] + " FROM [Sheet1$]";
        ADORecordSetPtr records(connection->OpenRecordset(Gbk(query).c_str()));
        if (!records)
            return {};
        for (size_t row = 0; !records->IsEOF(); records->MoveNext(), ++row) {
            if (rows.size() <= row)
                rows.resize(row + 1, std::vector<std::string>(std::size(kColumns), "-"));
            if (!std::holds_alternative<std::monostate>(records->GetCollect(Gbk(kColumns[column]))))
                rows[row][column] = Utf8(records->GetFieldValue(Gbk(kColumns[column]).c_str()));
        }
    }
    return rows;
}

TEST(DemoInclusion, TheCheckPrintsTheServedAnswersAndExportsThem)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    TempFolder folder;
    const InclusionFiles files = WriteInclusionFiles(folder, world);
    const std::string report = folder / "收录报表.xlsx";
    const CheckRun run = RunCheck({QStringLiteral("--inclusion"), QString::fromStdString(files.urls),
                                   QStringLiteral("--keywords"), QString::fromStdString(files.keywords),
                                   QStringLiteral("--export"), QString::fromStdString(report)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::istringstream out(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, std::string("demo check: signed in as ") + DemoWorld::kAccount);
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "demo check: inclusion check of " + std::to_string(world.UrlChecks().size()) + " URLs");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(out, line) && line.find('\t') != std::string::npos)
        rows.push_back(Split(line, '\t'));
    const std::string captionLead = "demo check: caption bar: ";
    ASSERT_EQ(line.substr(0, captionLead.size()), captionLead);
    world.ExpectServedInclusion(rows, line.substr(captionLead.size()));
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "demo check: report written");

    // The report holds the rows as the list showed them (a date the list
    // shows as "-" is an empty cell, "已收录"/"未收录" in place of 1/0).
    std::vector<std::vector<std::string>> shown = rows;
    for (std::vector<std::string>& row : shown)
        row[1] = row[1] == "1" ? "已收录" : "未收录";
    EXPECT_EQ(ReadReport(report), shown);
}

// Input that cannot be read fails the check before anything starts; a URL
// list the sheet refuses fails it with the sheet's reason.
TEST(DemoInclusion, TheCheckFailsOnUnreadableOrRefusedInput)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    TempFolder folder;
    const InclusionFiles files = WriteInclusionFiles(folder, world);
    std::ofstream(folder / "one-keyword.txt") << "种植牙\n";
    const struct {
        QStringList options;
        const char* reason;
    } kCases[] = {
        {{"--inclusion", QString::fromStdString(folder / "missing.txt")},
         "demo check: cannot read "},
        {{"--inclusion", QString::fromStdString(files.urls), "--keywords",
          QString::fromStdString(folder / "one-keyword.txt")},
         "demo check: the program said: 请保持左侧词条与右侧网址一一对应\n"},
    };
    for (const auto& failing : kCases) {
        const CheckRun run = RunCheck(failing.options);
        EXPECT_EQ(run.exitCode, 1) << failing.reason;
        EXPECT_NE(run.errors.find(failing.reason), std::string::npos) << run.errors;
        EXPECT_EQ(run.out.find('\t'), std::string::npos) << run.out;
    }
}

// The main window once the demo's URLs are checked, with the summary in
// its caption bar.
TEST(DemoInclusion, MainWindowAfterAnInclusionCheck)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    MessageBoxRecorder boxes;
    CVornApp app;
    ASSERT_TRUE(app.InitInstance());
    {
        DemoSteps steps(app, boxes);
        ASSERT_TRUE(steps.SignIn(DemoWorld::kGroupId, DemoWorld::kAccount, DemoWorld::kPassword)) << steps.Failure();
        QStringList urls;
        QStringList keywords;
        for (const searchsim::UrlCheck& check : world.UrlChecks()) {
            urls << QString::fromStdString(check.url);
            keywords << QString::fromStdString(check.keyword);
        }
        ASSERT_TRUE(steps.RunInclusionCheck(urls, keywords)) << steps.Failure();
        world.ExpectServedInclusion(Utf8Rows(steps.InclusionRows()), steps.CaptionText().toStdString());
    }

    CMainFrame& frame = *app.MainFrame();
    EXPECT_FALSE(frame.CaptionBar()->isHidden());
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1360, 820);
    QTest::qWait(50);
    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/demo-inclusion.png")));
    app.ExitInstance();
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
        world.ExpectServedFindings(Utf8Rows(steps.Rows()));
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
