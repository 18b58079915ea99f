// The main frame's inclusion commands through the ribbon of the real main
// window, with the real inclusion window over a scripted URL engine: the
// query sheet and what it keeps, start, stop, export, the caption bar's
// summary and its return to the bar (once with the real URL engine against
// the fixture search server), and the rows dropped without an open window.
#include "ADOConnection.h"
#include "CaptionBar.h"
#include "CodePage.h"
#include "FileDialog.h"
#include "HighColorPropertySheet.h"
#include "InclusionCommands.h"
#include "InclusionQueryInput.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "PumpUntil.h"
#include "ScriptedUrlEngine.h"
#include "SearchSim.h"
#include "SheetAnswer.h"
#include "SkinListCtrl.h"
#include "StoreUrlManagerFram.h"
#include "TempFolder.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace {

using Script = ScriptedUrlEngine::Script;

constexpr int kHomeCategory = 1;
constexpr int kKeywordCategory = 2;
constexpr int kInclusionCategory = 4;
constexpr unsigned int kViewCaptionBar = 221;

std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }
std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

class InclusionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Templates().Set(ChildKind::InclusionCheck, [this](HWND mainFrame) {
            ++made;
            return CStoreUrlManagerFram::Create(mainFrame, [this] { return new ScriptedUrlEngine(script); });
        });
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        SendMessage(frame->Handle(), WM_INIT_LAYOUT);
        frame->resize(1280, 800);
        frame->show();
        frame->SetSignedIn(true, false);
        Pump();
    }
    void TearDown() override
    {
        frame->Inclusion().Reset();
        PumpUntil([&] { return frame->MdiArea()->subWindowList().isEmpty(); });
        frame.reset();
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    CStoreUrlManagerFram* OpenCheck()
    {
        frame->Ribbon()->SetActiveCategory(kInclusionCategory);
        Pump();
        return dynamic_cast<CStoreUrlManagerFram*>(frame->Inclusion().Frame());
    }
    QAction* Command(unsigned int id) { return frame->Ribbon()->Action(id); }
    // The ribbon's command, refused unless it is enabled.
    void Click(unsigned int id)
    {
        ASSERT_TRUE(Command(id)->isEnabled()) << id;
        Command(id)->trigger();
        Pump();
    }
    bool WaitForSummary()
    {
        return PumpUntil([&] { return !frame->CaptionBar()->isHidden(); });
    }

    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    int made = 0;
};

// Ribbon category 4 opens the window with the title its report is named
// after; the sheet's rows replace its own; a start hides the last summary,
// and the check's end shows the new one and gives the commands back.
TEST_F(InclusionCommandsTest, ImportStartAndTheSummaryInTheCaptionBar)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->windowTitle(), QStringLiteral("收录"));
    script->answers[0] = {"1", Gbk("种植牙 <b>价格</b>"), "2014-05-06", "3"};
    script->answers[1] = {"0", Gbk("牙科"), "", "-1"};
    script->answers[2] = {"1", Gbk("第二页"), "2013-12-31", "13"};
    script->answers[3] = {"1", Gbk("没排名"), "", "-1"};
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) {
            ConfirmRanked(sheet, L"http://a.cn/1\nhttp://a.cn/2\nhttp://a.cn/3\nhttp://a.cn/4", L"种植牙\n牙科\n牙科\n洗牙");
        });
        Click(InclusionCommands::kImport);
        ASSERT_EQ(answer.opened.size(), 1u);
    }
    ASSERT_EQ(check->Model().Count(), 4);
    EXPECT_EQ(check->List()->GetItemText(3, 4), QStringLiteral("http://a.cn/4"));
    EXPECT_EQ(check->List()->GetItemText(3, 5), QStringLiteral("洗牙"));

    frame->CaptionBar()->SetText(QStringLiteral("上次的结果"));
    frame->CaptionBar()->show();
    ASSERT_TRUE(Command(InclusionCommands::kStart)->isEnabled());
    Command(InclusionCommands::kStart)->trigger();  // the answers wait for the event loop
    EXPECT_TRUE(frame->CaptionBar()->isHidden());
    EXPECT_TRUE(frame->CaptionBar()->Text().isEmpty());
    EXPECT_TRUE(check->IsRunning());
    EXPECT_FALSE(Command(InclusionCommands::kStart)->isEnabled());
    EXPECT_TRUE(Command(InclusionCommands::kStop)->isEnabled());
    ASSERT_TRUE(WaitForSummary());
    EXPECT_EQ(frame->CaptionBar()->Text().trimmed(),
              QStringLiteral("总：4            首页：1    25.00%            收录：3    75.00%            未收录：1    25.00%"));
    EXPECT_EQ(check->List()->GetItemText(0, 1), QStringLiteral("种植牙 <b>价格</b>"));
    EXPECT_EQ(check->List()->GetItemText(2, 6), QStringLiteral("13"));
    EXPECT_TRUE(Command(InclusionCommands::kStart)->isEnabled());
    EXPECT_TRUE(Command(InclusionCommands::kImport)->isEnabled());
    EXPECT_TRUE(Command(InclusionCommands::kExport)->isEnabled());
    EXPECT_FALSE(Command(InclusionCommands::kStop)->isEnabled());

    // The next start puts the summary away with the answers it counted;
    // stopped before its end, that check brings the summary of what it
    // checked, here nothing, back with its category.
    script->pause = std::chrono::milliseconds(500);
    Click(InclusionCommands::kStart);
    EXPECT_TRUE(check->Summary().empty());
    Click(InclusionCommands::kStop);
    frame->Ribbon()->SetActiveCategory(kHomeCategory);
    Pump();
    frame->Ribbon()->SetActiveCategory(kInclusionCategory);
    Pump();
    EXPECT_FALSE(frame->CaptionBar()->isHidden());
    EXPECT_EQ(frame->CaptionBar()->Text().trimmed(), QStringLiteral("总：0            未检测：4"));
}

// A new list takes the summary of the list before down, in the bar and in
// the window, so it never stands over rows it did not count; the new rows
// are not checked until a start.
TEST_F(InclusionCommandsTest, ANewListTakesTheLastSummaryDown)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, L"http://a.cn/1\nhttp://a.cn/2"); });
        Click(InclusionCommands::kImport);
    }
    Click(InclusionCommands::kStart);
    ASSERT_TRUE(WaitForSummary());
    ASSERT_FALSE(check->Summary().empty());

    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, L"http://b.cn/1\nhttp://b.cn/2\nhttp://b.cn/3"); });
        Click(InclusionCommands::kImport);
    }
    EXPECT_TRUE(frame->CaptionBar()->isHidden());
    EXPECT_TRUE(frame->CaptionBar()->Text().isEmpty());
    EXPECT_TRUE(check->Summary().empty());
    EXPECT_EQ(check->List()->GetItemText(0, 2), QStringLiteral("未检测"));
    frame->Ribbon()->SetActiveCategory(kHomeCategory);
    Pump();
    frame->Ribbon()->SetActiveCategory(kInclusionCategory);
    Pump();
    EXPECT_TRUE(frame->CaptionBar()->isHidden()) << "the category brings no summary back";
}

// While a check runs only 停止 is offered; it ends the check without a
// summary and the others come back.
TEST_F(InclusionCommandsTest, StopEndsARunningCheck)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    std::wstring urls;
    for (int i = 0; i < 200; ++i)
        urls += L"http://site.example.cn/" + std::to_wstring(i) + L".html\n";
    {
        SheetAnswer answer([&](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, urls); });
        Click(InclusionCommands::kImport);
    }
    script->pause = std::chrono::milliseconds(3);
    Click(InclusionCommands::kStart);
    ASSERT_TRUE(check->IsRunning());
    for (unsigned int id : {InclusionCommands::kStart, InclusionCommands::kImport, InclusionCommands::kExport})
        EXPECT_FALSE(Command(id)->isEnabled()) << id;
    ASSERT_TRUE(PumpUntil([&] { return script->reported >= 3; }));
    const int stops = script->stops;
    Click(InclusionCommands::kStop);
    EXPECT_FALSE(check->IsRunning());
    EXPECT_FALSE(Command(InclusionCommands::kStop)->isEnabled());
    EXPECT_TRUE(Command(InclusionCommands::kStart)->isEnabled());
    // The engine stops on its own thread; then it reports nothing more.
    ASSERT_TRUE(PumpUntil([&] { return script->stops > stops; }));
    const int reported = script->reported;
    QTest::qWait(50);
    EXPECT_EQ(script->reported, reported);
    // The caption bar counts the rows answered by the stop, and those not.
    ASSERT_FALSE(frame->CaptionBar()->isHidden());
    const int answered = check->ResultCount();
    EXPECT_TRUE(frame->CaptionBar()->Text().trimmed().startsWith(QStringLiteral("总：%1 ").arg(answered)))
        << frame->CaptionBar()->Text().toStdString();
    EXPECT_TRUE(frame->CaptionBar()->Text().trimmed().endsWith(QStringLiteral("未检测：%1").arg(200 - answered)))
        << frame->CaptionBar()->Text().toStdString();

    // Back on its category the bar shows it again.
    frame->Ribbon()->SetActiveCategory(kHomeCategory);
    Pump();
    frame->Ribbon()->SetActiveCategory(kInclusionCategory);
    Pump();
    EXPECT_FALSE(frame->CaptionBar()->isHidden());
}

// The sheet opens with the texts confirmed last and on the page they came
// from; a cancel keeps the window's rows.
TEST_F(InclusionCommandsTest, TheSheetKeepsItsTextsAndPage)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) {
            ConfirmRanked(sheet, L"http://a.cn\nhttp://b.cn", L"一\n二");
        });
        Click(InclusionCommands::kImport);
    }
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { sheet.CancelButton()->click(); });
        Click(InclusionCommands::kImport);
        ASSERT_EQ(answer.opened.size(), 1u);
        EXPECT_EQ(answer.opened[0].page, CHighColorPropertySheet::kRankPage);
        EXPECT_EQ(answer.opened[0].urls, QStringLiteral("http://a.cn\nhttp://b.cn"));
        EXPECT_EQ(answer.opened[0].keywords, QStringLiteral("一\n二"));
    }
    EXPECT_EQ(check->Model().Count(), 2);
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, L"http://c.cn"); });
        Click(InclusionCommands::kImport);
    }
    EXPECT_EQ(check->Model().Count(), 1);
    EXPECT_EQ(check->List()->GetItemText(0, 5), QString());
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { sheet.CancelButton()->click(); });
        Click(InclusionCommands::kImport);
        ASSERT_EQ(answer.opened.size(), 1u);
        EXPECT_EQ(answer.opened[0].page, CHighColorPropertySheet::kUrlPage);
        EXPECT_EQ(answer.opened[0].urls, QStringLiteral("http://c.cn"));
    }
}

// Without an open inclusion window the sheet still opens and its texts are
// kept, but its rows go nowhere; start, stop and export do nothing.
TEST_F(InclusionCommandsTest, WithoutTheWindowTheRowsAreDropped)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    check->close();
    ASSERT_TRUE(PumpUntil([&] { return check.isNull() && !frame->Inclusion().Frame(); }));
    MessageBoxRecorder boxes;
    FileDialogRecorder dialogs;
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, L"http://dropped.cn"); });
        Click(InclusionCommands::kImport);
        EXPECT_EQ(answer.opened.size(), 1u);
    }
    for (unsigned int id : {InclusionCommands::kStart, InclusionCommands::kStop, InclusionCommands::kExport})
        Command(id)->trigger();
    Pump();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_EQ(script->runs, 0);

    check = OpenCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Model().Count(), 0);
    SheetAnswer answer([](CHighColorPropertySheet& sheet) { sheet.CancelButton()->click(); });
    Click(InclusionCommands::kImport);
    ASSERT_EQ(answer.opened.size(), 1u);
    EXPECT_EQ(answer.opened[0].urls, QStringLiteral("http://dropped.cn"));
}

// 导出报表 offers a name after the window's title and the report reads back
// through the program's own reader.
TEST_F(InclusionCommandsTest, ExportWritesTheReportUnderTheWindowsTitle)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    script->answers[0] = {"1", Gbk("标题"), "2014-05-06", "3"};
    script->answers[1] = {"0", Gbk("=1+1"), "", "-1"};
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) {
            ConfirmRanked(sheet, L"http://a.cn\nhttp://b.cn", L"种植牙\n牙科");
        });
        Click(InclusionCommands::kImport);
    }
    Click(InclusionCommands::kStart);
    ASSERT_TRUE(WaitForSummary());

    TempFolder folder;
    const std::string path = folder / "report.xlsx";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    Click(InclusionCommands::kExport);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_TRUE(dialogs.Calls()[0].save);
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.startsWith(QStringLiteral("收录_")));
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(QString::fromStdString(path)); }));

    ADOConnectionPtr connection(CreateADOConnection());
    ASSERT_TRUE(connection->Open(kExcel12XmlConnection, path.c_str()));
    std::vector<std::vector<std::string>> read;
    for (const char* column : {"网址标题", "收录", "关键词", "排名"}) {
        const std::string query = std::string("SELECT ") + column + " FROM [Sheet1$]";
        ADORecordSetPtr records(connection->OpenRecordset(Gbk(query).c_str()));
        ASSERT_TRUE(records) << column;
        std::vector<std::string>& values = read.emplace_back();
        for (; !records->IsEOF(); records->MoveNext())
            values.push_back(Utf8(records->GetFieldValue(Gbk(column).c_str())));
    }
    EXPECT_EQ(read, (std::vector<std::vector<std::string>>{
                        {"标题", "=1+1"}, {"已收录", "未收录"}, {"种植牙", "牙科"}, {"3", "-"}}));
}

// The real URL engine against the fixture search server. Categories 1 and 2
// hide and empty the bar; back on category 4 it shows the last finished
// check's summary again, and so does the bar shown by hand. The bar after
// the switch is kept for people to look at (artefacts/caption-bar.png).
TEST_F(InclusionCommandsTest, TheSummaryComesBackWithTheInclusionCategory)
{
    const std::string ranked = "http://news.example.cn/ranked.html";
    const std::string absent = "http://news.example.cn/absent.html";
    searchsim::Scenario scenario;
    scenario.AddIndexed(ranked, {.title = "种植牙价格", .date = "2014-01-02"});
    searchsim::KeywordResults results;
    for (int at = 1; at <= 10; ++at)
        results.natural.push_back({.title = "结果" + std::to_string(at),
                                   .target = at == 3 ? ranked : "http://other.example.cn/" + std::to_string(at),
                                   .date = "2014-3-1"});
    scenario.AddKeyword("种植牙", results);
    scenario.AddPage(absent, {.title = "牙科中心", .site = "健康网"});
    searchsim::SearchSim sim(std::move(scenario));
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    app.Templates().Set(ChildKind::InclusionCheck,
                        [](HWND mainFrame) { return CStoreUrlManagerFram::Create(mainFrame, CreateHasker); });

    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    {
        SheetAnswer answer([&](CHighColorPropertySheet& sheet) {
            ConfirmRanked(sheet, codepage::Utf8ToWide(ranked + "\n" + absent), L"种植牙\n种植牙");
        });
        Click(InclusionCommands::kImport);
    }
    Click(InclusionCommands::kStart);
    const bool finished = WaitForSummary();
    unsetenv("VORN_RESOLVE");
    ASSERT_TRUE(finished);
    const QString summary =
        QStringLiteral("总：2            首页：1    50.00%            收录：1    50.00%            未收录：1    50.00%");
    ASSERT_EQ(frame->CaptionBar()->Text().trimmed(), summary);

    for (const int away : {kHomeCategory, kKeywordCategory}) {
        SCOPED_TRACE(away);
        frame->Ribbon()->SetActiveCategory(away);
        Pump();
        EXPECT_TRUE(frame->CaptionBar()->isHidden());
        EXPECT_TRUE(frame->CaptionBar()->Text().isEmpty());
        frame->Ribbon()->SetActiveCategory(kInclusionCategory);
        Pump();
        EXPECT_FALSE(frame->CaptionBar()->isHidden());
        EXPECT_EQ(frame->CaptionBar()->Text().trimmed(), summary);
    }

    const QRect top(QPoint(0, 0), QPoint(frame->width() - 1,
                                         frame->CaptionBar()->mapTo(frame.get(), QPoint(0, 0)).y() +
                                             frame->CaptionBar()->height() + 40));
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab(top).save(QStringLiteral(VORN_ARTEFACT_DIR "/caption-bar.png")));

    frame->Ribbon()->SetActiveCategory(kHomeCategory);
    Pump();
    ASSERT_TRUE(frame->CaptionBar()->isHidden());
    Click(kViewCaptionBar);
    EXPECT_FALSE(frame->CaptionBar()->isHidden());
    EXPECT_EQ(frame->CaptionBar()->Text().trimmed(), summary);
}

// The summary comes from outside texts: the bar shows markup in it as text
// and only the marked parts in bold.
TEST_F(InclusionCommandsTest, CaptionBarShowsTheSummaryAsEscapedRichText)
{
    PostMessage(frame->Handle(), WM_SHOW_CAPTION_TEXT, 0, 0,
                MakePayload(std::wstring(L"  \b总：\b2 <img src=\"x.png\"><a href=\"http://x\">x</a> &amp;")));
    ASSERT_TRUE(WaitForSummary());
    EXPECT_EQ(frame->CaptionBar()->Text(), QStringLiteral("  总：2 <img src=\"x.png\"><a href=\"http://x\">x</a> &amp;"));
    const auto* label = frame->CaptionBar()->findChild<QLabel*>(QStringLiteral("CaptionText"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_TRUE(label->text().contains(QStringLiteral("<b>总：</b>")));
    EXPECT_TRUE(Command(221)->isChecked()) << "the caption-bar box follows the bar";
}

// A session reset stops the check and closes the window, and the sheet
// forgets what it was given.
TEST_F(InclusionCommandsTest, SessionResetClosesTheCheckAndForgetsTheSheet)
{
    QPointer<CStoreUrlManagerFram> check = OpenCheck();
    ASSERT_TRUE(check);
    std::wstring urls;
    for (int i = 0; i < 500; ++i)
        urls += L"http://site.example.cn/" + std::to_wstring(i) + L".html\n";
    {
        SheetAnswer answer([&](CHighColorPropertySheet& sheet) { ConfirmRanked(sheet, L"http://a.cn", L"词"); });
        Click(InclusionCommands::kImport);
    }
    {
        SheetAnswer answer([&](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, urls); });
        Click(InclusionCommands::kImport);
    }
    script->pause = std::chrono::milliseconds(2);
    Click(InclusionCommands::kStart);
    ASSERT_TRUE(check->IsRunning());

    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    EXPECT_FALSE(frame->Inclusion().Frame());
    ASSERT_TRUE(PumpUntil([&] { return check.isNull(); }));
    EXPECT_TRUE(script->released);
    EXPECT_LT(script->reported, 500);

    frame->SetSignedIn(true, false);
    check = OpenCheck();
    ASSERT_TRUE(check);
    SheetAnswer answer([](CHighColorPropertySheet& sheet) { sheet.CancelButton()->click(); });
    Click(InclusionCommands::kImport);
    ASSERT_EQ(answer.opened.size(), 1u);
    EXPECT_EQ(answer.opened[0].page, CHighColorPropertySheet::kUrlPage);
    EXPECT_EQ(answer.opened[0].urls.toStdWString(), InclusionQueryInput::kUrlPlaceholder);
}

} // namespace
