// The inclusion check window with a scripted URL engine, and once with the
// real one against the fixture search server.
#include "ADOConnection.h"
#include "CodePage.h"
#include "FileDialog.h"
#include "InclusionSummary.h"
#include "Log.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "PumpUntil.h"
#include "ScriptedUrlEngine.h"
#include "SearchPages.h"
#include "SearchSim.h"
#include "ShellOpen.h"
#include "SkinListCtrl.h"
#include "StoreUrlManagerFram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using Script = ScriptedUrlEngine::Script;
using Answer = ScriptedUrlEngine::Answer;

std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

std::wstring Marked(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'␈', L'\b');
    return text;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<InclusionQueryRow> Rows(int count, bool keywords = true)
{
    std::vector<InclusionQueryRow> rows;
    for (int id = 0; id < count; ++id)
        rows.push_back({id, "", "", "", "http://site.example.cn/" + std::to_string(id) + ".html",
                        keywords ? Gbk("关键词" + std::to_string(id)) : "", ""});
    return rows;
}

// The report's columns read back through the program's own reader, in
// UTF-8, an empty cell as "".
std::vector<std::vector<std::string>> ReadReport(const std::string& path)
{
    ADOConnectionPtr connection(CreateADOConnection());
    if (!connection->Open(kExcel12XmlConnection, path.c_str()))
        return {};
    std::vector<std::vector<std::string>> read;
    for (const char* column : {"编号", "网址标题", "收录", "快照", "网址", "关键词", "排名"}) {
        ADORecordSetPtr records(connection->OpenRecordset(Gbk(std::string("SELECT ") + column + " FROM [Sheet1$]").c_str()));
        if (!records)
            return {};
        std::vector<std::string> values;
        for (; !records->IsEOF(); records->MoveNext())
            values.push_back(codepage::WideToUtf8(CellText(records->GetCollect(Gbk(column))).value_or(L"")));
        read.push_back(values);
    }
    return read;
}

class InclusionFrame : public ::testing::Test {
protected:
    void Open(CStoreUrlManagerFram::EngineFactory makeEngine)
    {
        frame = CStoreUrlManagerFram::Create(main.Handle(), makeEngine);
        ASSERT_TRUE(frame);
        frame->SetTitle(L"收录");
    }
    void OpenScripted() { Open([script = script] { return new ScriptedUrlEngine(script); }); }
    void TearDown() override
    {
        if (frame) {
            frame->Shutdown();
            PumpUntil([&] { return frame.isNull(); });
        }
    }
    size_t Posted(unsigned int id)
    {
        main.Take();
        return size_t(std::count_if(seen.begin(), seen.end(), [&](auto& r) { return r.id == id; }));
    }
    // Delivers until the summary came (or the bound ran out).
    bool WaitForSummary()
    {
        return PumpUntil([&] {
            for (const auto& record : main.Take())
                seen.push_back(record);
            return std::any_of(seen.begin(), seen.end(), [](auto& r) { return r.id == WM_SHOW_CAPTION_TEXT; });
        });
    }
    size_t Summaries()
    {
        for (const auto& record : main.Take())
            seen.push_back(record);
        return size_t(std::count_if(seen.begin(), seen.end(), [](auto& r) { return r.id == WM_SHOW_CAPTION_TEXT; }));
    }
    QString Cell(int row, int column) { return frame->List()->GetItemText(row, column); }

    MessageSink main;
    std::vector<MessageSink::Record> seen;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    QPointer<CStoreUrlManagerFram> frame;
};

TEST_F(InclusionFrame, StartNeedsRowsAndAnEngine)
{
    const struct {
        bool rows;
        bool engine;
        const wchar_t* text;
        const wchar_t* caption;
    } cases[] = {
        {false, true, L"请导入收录网址", L"Vorn"},
        {true, false, L"关键词查询失败", L"提示"},
    };
    for (const auto& c : cases) {
        if (c.engine)
            OpenScripted();
        else
            Open([] { return nullptr; });
        if (c.rows)
            frame->SetRows(Rows(2));
        MessageBoxRecorder boxes;
        frame->StartQuery();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.text);
        EXPECT_EQ(boxes.Calls()[0].caption, c.caption);
        EXPECT_FALSE(frame->IsRunning());
        frame->StopQuery();  // harmless without a run or an engine
        TearDown();
    }
    EXPECT_EQ(script->runs, 0);
}

// Right after the start every answer cell is empty; each URL's answer fills
// its row; the summary comes once, when every URL has answered.
TEST_F(InclusionFrame, ARunFillsTheRowsAndPostsTheSummaryOnce)
{
    OpenScripted();
    frame->SetRows(Rows(8));
    PostMessage(frame->Handle(), WM_LIST_SORT, 14);  // url descending
    QCoreApplication::sendPostedEvents();
    frame->StartQuery();
    EXPECT_TRUE(frame->IsRunning());
    for (int row = 0; row < 8; ++row) {
        for (int column : {1, 3, 6})
            EXPECT_EQ(Cell(row, column), QString()) << row << "," << column;
        EXPECT_EQ(Cell(row, 2), QStringLiteral("未检测")) << row;
    }
    ASSERT_TRUE(WaitForSummary());
    EXPECT_FALSE(frame->IsRunning());
    EXPECT_EQ(frame->ResultCount(), 8);
    EXPECT_TRUE(frame->HasResults());
    {
        std::lock_guard guard(script->lock);
        ASSERT_EQ(script->added.size(), 8u);  // in display order, with their keywords
        EXPECT_EQ(std::get<0>(script->added[0]), 7);
        EXPECT_EQ(std::get<2>(script->added[0]), Gbk("关键词7"));
    }
    // ids 1, 3, 5, 7 indexed; id 4 ranked 1, id 0 ranked 0 (not on a page)
    EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈8            ␈首页：␈1    12.50%            ␈收录：␈4    50.00%"
                                      L"            ␈未收录：␈4    50.00%"));
    // id 2 at position 5: not indexed, no date, no rank
    EXPECT_EQ(Cell(5, 4), QStringLiteral("http://site.example.cn/2.html"));
    const QStringList expected = {"6", "title 2", "0", "-", "http://site.example.cn/2.html", "关键词2", "-"};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(Cell(5, column), expected[column]) << column;
    EXPECT_EQ(Cell(3, 6), QStringLiteral("1"));  // id 4
    QTest::qWait(30);
    EXPECT_EQ(Summaries(), 1u);
}

// The context menu opens the pages of the row right-clicked, also when the
// rows were re-sorted while it was up.
TEST_F(InclusionFrame, TheMenuActsOnTheRowRightClickedAfterAResort)
{
    OpenScripted();
    frame->SetRows(Rows(3));
    frame->resize(900, 300);
    frame->show();
    CSkinListCtrl& list = *frame->List();
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.visualRect(list.model()->index(0, 4)).center());
    const QList<QMenu*> menus = list.findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    PostMessage(frame->Handle(), WM_LIST_SORT, 14);  // url descending
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Cell(0, 4), QStringLiteral("http://site.example.cn/2.html"));

    ShellOpenRecorder opened;
    for (QAction* action : menus.front()->actions())
        action->trigger();
    EXPECT_EQ(opened.Opened(), (std::vector<QUrl>{BaiduUrlSearchUrl(QStringLiteral("http://site.example.cn/0.html")),
                                                  BaiduSearchUrl(QStringLiteral("关键词0"))}));
    menus.front()->close();
}

// The four forms of the summary, and URLs without a result row: the check
// ends, and the summary counts them as not checked, not as not indexed.
TEST_F(InclusionFrame, SummaryFormsFromTheEnginesAnswers)
{
    const struct {
        std::vector<Answer> answers;
        std::set<int> missing;
        const wchar_t* summary;
    } cases[] = {
        {{{"1", "t", "2014-1-2", "3"}, {"0", "", "", "-1"}},
         {},
         L"  ␈总：␈2            ␈首页：␈1    50.00%            ␈收录：␈1    50.00%            ␈未收录：␈1    50.00%"},
        {{{"1", "t", "", "2"}, {"1", "t", "", "-1"}},
         {},
         L"  ␈总：␈2            ␈首页：␈1    50.00%            ␈收录：␈2    100.00%"},
        {{{"0", "t", "", "-1"}, {"1", "t", "", "11"}},
         {},
         L"  ␈总：␈2            ␈收录：␈1    50.00%            ␈未收录：␈1    50.00%"},
        {{{"1", "t", "", "11"}, {"1", "t", "", "-1"}, {"1", "t", "", "-1"}},
         {},
         L"  ␈总：␈3            ␈收录：␈3    100.00%"},
        {{{"1", "t", "", "10"}, {"1", "t", "", "1"}, {"0", "t", "", "-1"}},
         {1},
         L"  ␈总：␈2            ␈首页：␈1    50.00%            ␈收录：␈1    50.00%            ␈未收录：␈1    50.00%"
         L"            ␈未检测：␈1"},
        {{{"1", "t", "", "10"}}, {0}, L"  ␈总：␈0            ␈未检测：␈1"},
    };
    for (const auto& c : cases) {
        script = std::make_shared<Script>();
        for (size_t id = 0; id < c.answers.size(); ++id)
            script->answers[int(id)] = c.answers[id];
        script->missing = c.missing;
        seen.clear();
        OpenScripted();
        frame->SetRows(Rows(int(c.answers.size())));
        frame->StartQuery();
        ASSERT_TRUE(WaitForSummary());
        EXPECT_EQ(frame->Summary(), Marked(c.summary));
        EXPECT_FALSE(frame->IsRunning());
        for (int missing : c.missing) {
            EXPECT_EQ(Cell(missing, 1), QString());  // no answer shown
            EXPECT_EQ(Cell(missing, 2), QStringLiteral("未检测"));
        }
        TearDown();
    }
}

// A second start while the first run still answers: only the second run's
// answers count, and the summary comes once, after all of them.
TEST_F(InclusionFrame, AnswersOfAnEarlierRunAreDropped)
{
    script->pause = std::chrono::milliseconds(2);
    OpenScripted();
    frame->SetRows(Rows(40));
    frame->StartQuery();
    ASSERT_TRUE(PumpUntil([&] { return script->reported >= 10; }));
    script->pause = std::chrono::microseconds(200);
    frame->StartQuery();
    ASSERT_TRUE(WaitForSummary());
    EXPECT_EQ(frame->ResultCount(), 40);
    EXPECT_EQ(script->runs, 2);
    QTest::qWait(30);
    EXPECT_EQ(Summaries(), 1u);
    EXPECT_EQ(frame->Summary().substr(0, 8), Marked(L"  ␈总：␈40"));
}

// New rows end the run with no summary, since no row of theirs was
// checked; a stop ends it with the summary of the rows answered so far.
TEST_F(InclusionFrame, StopAndNewRowsEndTheRun)
{
    for (bool newRows : {false, true}) {
        script = std::make_shared<Script>();
        script->pause = std::chrono::milliseconds(3);
        seen.clear();
        OpenScripted();
        frame->SetRows(Rows(200));
        frame->StartQuery();
        ASSERT_TRUE(PumpUntil([&] { return script->reported >= 3; }));
        if (newRows)
            frame->SetRows(Rows(3, false));
        else
            frame->StopQuery();
        const int counted = frame->ResultCount();
        EXPECT_FALSE(frame->IsRunning());
        QTest::qWait(50);
        const int reported = script->reported;
        QTest::qWait(30);
        EXPECT_EQ(script->reported, reported) << newRows;  // the engine stopped
        EXPECT_LT(reported, 200);
        EXPECT_EQ(Summaries(), newRows ? 0u : 1u);
        EXPECT_EQ(frame->ResultCount(), counted) << "answers on their way at the stop are dropped";
        if (newRows) {
            EXPECT_EQ(frame->ResultCount(), counted);  // the answers for the rows before were dropped
            EXPECT_EQ(Cell(0, 1), QString());
            EXPECT_EQ(Cell(0, 2), QStringLiteral("未检测"));
            EXPECT_EQ(Cell(0, 5), QString());
        }
        TearDown();
    }
}

// The report reads back through the program's own reader: in display
// order, texts that look like formulas or hold quotes as they were.
TEST_F(InclusionFrame, ExportReadsBackAsText)
{
    OpenScripted();
    {
        MessageBoxRecorder boxes;
        frame->ExportReport();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, L"请导入链接");
    }
    script->answers[0] = {"1", "it's \"the\" title", "2014-05-06", "3"};
    script->answers[1] = {"0", "=x", "", "-1"};
    std::vector<InclusionQueryRow> rows = Rows(3);
    rows[1].url = "=HYPERLINK(\"http://a.cn\")";
    script->missing = {2};
    frame->SetRows(rows);
    frame->StartQuery();
    ASSERT_TRUE(WaitForSummary());

    TempFolder folder;
    const std::string path = folder / "report";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    frame->ExportReport();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_TRUE(dialogs.Calls()[0].save);
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.startsWith(QStringLiteral("收录_")));
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.endsWith(QStringLiteral(".xlsx")));
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(QString::fromStdString(path + ".xlsx")); }));

    const auto read = ReadReport(path + ".xlsx");
    ASSERT_EQ(read.size(), 7u);
    EXPECT_EQ(read[0], (std::vector<std::string>{"1", "2", "3"}));
    // the URL without an answer was not checked: no title, date or rank
    EXPECT_EQ(read[1], (std::vector<std::string>{"it's \"the\" title", "=x", ""}));
    EXPECT_EQ(read[2], (std::vector<std::string>{"已收录", "未收录", "未检测"}));
    EXPECT_EQ(read[3], (std::vector<std::string>{"2014-05-06", "", ""}));
    EXPECT_EQ(read[4][1], "=HYPERLINK(\"http://a.cn\")");
    EXPECT_EQ(read[5][0], "关键词0");
    EXPECT_EQ(read[6], (std::vector<std::string>{"3", "-", ""}));
}

// A check stopped early: the report and the list say "未检测" for every URL
// that did not answer, and "已收录" or "未收录" only for those that did; the
// caption bar gets the summary of the rows answered. The engine answers six
// URLs and then waits for the stop, however fast the window reads.
TEST_F(InclusionFrame, AStoppedCheckReportsTheRowsItDidNotCheckAsNotChecked)
{
    script->holdAfter = 6;
    OpenScripted();
    frame->SetRows(Rows(200));
    frame->StartQuery();
    ASSERT_TRUE(PumpUntil([&] { return frame->ResultCount() >= 6; }));
    frame->StopQuery();
    QTest::qWait(30);
    QCoreApplication::sendPostedEvents();
    const int answered = frame->ResultCount();
    ASSERT_EQ(answered, 6);
    EXPECT_EQ(script->reported, 6);

    TempFolder folder;
    const std::string path = folder / "stopped.xlsx";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    frame->ExportReport();
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(QString::fromStdString(path)); }));
    const auto read = ReadReport(path);
    ASSERT_EQ(read.size(), 7u);
    ASSERT_EQ(read[2].size(), 200u);
    // The engine answers in the order the rows were given, the display order.
    for (int row = 0; row < 200; ++row) {
        const std::string expected = row >= answered ? "未检测" : row % 2 ? "已收录" : "未收录";
        EXPECT_EQ(read[2][size_t(row)], expected) << row;
        EXPECT_EQ(Cell(row, 2), row >= answered ? QStringLiteral("未检测") : QString::number(row % 2)) << row;
        if (row >= answered) {
            EXPECT_EQ(read[6][size_t(row)], "") << row;
        }
    }
    ASSERT_TRUE(WaitForSummary());
    EXPECT_EQ(Summaries(), 1u);
    EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈6            ␈首页：␈1    16.67%            ␈收录：␈3    50.00%"
                                      L"            ␈未收录：␈3    50.00%            ␈未检测：␈194"));

    // The list as it stands, for people to look at.
    frame->resize(1200, 260);
    frame->show();
    frame->List()->scrollTo(frame->List()->model()->index(std::max(0, answered - 3), 0), QAbstractItemView::PositionAtTop);
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/inclusion-not-checked.png")));
}

// A search engine the URL engine found unreachable ends the check: told
// once, with the reason, the answers before it kept and the rest not
// checked.
TEST_F(InclusionFrame, AnUnreachableSearchEngineEndsTheCheckAndIsToldOnce)
{
    const std::vector<std::pair<int, std::wstring>> reasons = {
        {kSearchUnreachable, L"无法连接百度"},
        {kSearchSilent, L"百度长时间没有应答"},
        {kSearchNotResultPage, L"百度返回的不是结果页（可能需要安全验证）"},
    };
    OpenScripted();
    frame->SetRows(Rows(200));
    for (const auto& [reason, words] : reasons) {
        SCOPED_TRACE(reason);
        // The engine reports five answers and the failure that ends the run,
        // then waits for the stop: what the window answered does not depend
        // on how fast it is.
        script->searchFailed = {{5, reason}};
        script->unreachableAfter = 5;
        seen.clear();
        MessageBoxRecorder boxes;
        frame->StartQuery();
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, L"收录检测已停止：" + words + L"。\n没有检测的网址显示为“未检测”。");
        EXPECT_FALSE(frame->IsRunning());
        EXPECT_EQ(frame->ResultCount(), 6);
        for (int row : {0, 4, 5, 6, 199})
            EXPECT_EQ(Cell(row, 2), row < 5 ? QString::number(row % 2) : QStringLiteral("未检测")) << row;
        ASSERT_TRUE(WaitForSummary());
        EXPECT_EQ(Summaries(), 1u);
        EXPECT_NE(frame->Summary().find(Marked(L"␈未检测：␈195")), std::wstring::npos);
    }
}

// A URL the search engine failed stays not checked, the log file says why,
// and the check goes on to its end and its summary, with no box.
TEST_F(InclusionFrame, AUrlTheSearchEngineFailedDoesNotEndTheCheck)
{
    const TempFolder data;
    setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    InitLog();
    script->searchFailed = {{2, kSearchNotResultPage}, {5, kSearchUnreachable}};
    OpenScripted();
    frame->SetRows(Rows(8));
    MessageBoxRecorder boxes;
    frame->StartQuery();
    ASSERT_TRUE(WaitForSummary());
    // The failures are told by messages of their own, which may come after
    // the summary's.
    const auto failuresLogged = [] {
        const std::string text = FileText(GetLogPath());
        return text.find("2.html 未检测") != std::string::npos && text.find("5.html 未检测") != std::string::npos;
    };
    EXPECT_TRUE(PumpUntil(failuresLogged));
    const std::string log = FileText(GetLogPath());
    CloseLog();
    unsetenv("VORN_DATA_DIR");
    EXPECT_NE(log.find("\t收录检测：http://site.example.cn/2.html 未检测，百度返回的不是结果页（可能需要安全验证）\r\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("\t收录检测：http://site.example.cn/5.html 未检测，无法连接百度\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(script->reported, 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(Cell(row, 2), row == 2 || row == 5 ? QStringLiteral("未检测") : QString::number(row % 2)) << row;
    EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈6            ␈首页：␈1    16.67%            ␈收录：␈3    50.00%"
                                      L"            ␈未收录：␈3    50.00%            ␈未检测：␈2"));
}

// A report that cannot be written says so, naming its file, also when
// another export was asked for before its answer came.
TEST_F(InclusionFrame, AFailedExportNamesItsFile)
{
    OpenScripted();
    frame->SetRows(Rows(2));
    TempFolder folder;
    const std::string failing = folder / "missing/report.xlsx";
    const std::string written = folder / "report.xlsx";
    FileDialogRecorder dialogs(QString::fromStdString(failing));
    MessageBoxRecorder boxes;
    frame->ExportReport();
    dialogs.SetAnswer(QString::fromStdString(written));
    frame->ExportReport();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && QFile::exists(QString::fromStdString(written)); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::wstring expected = L"导出报表失败：" + codepage::Utf8ToWide(failing) + L"\n";
    EXPECT_EQ(boxes.Calls()[0].text.substr(0, expected.size()), expected);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(failing)));
}

// Closing never waits on the UI thread: with the engine held in its stop
// far longer than the bound, the close returns at once, and the window goes
// once the engine has stopped and the export is written.
TEST_F(InclusionFrame, ClosingDuringARunAndAnExport)
{
    script->pause = std::chrono::milliseconds(1);
    OpenScripted();
    frame->SetRows(Rows(3000));
    frame->StartQuery();
    ASSERT_TRUE(PumpUntil([&] { return script->reported >= 3; }));
    script->HoldStops(std::chrono::seconds(15));
    TempFolder folder;
    FileDialogRecorder dialogs(QString::fromStdString(folder / "x.xlsx"));
    frame->ExportReport();
    const auto before = std::chrono::steady_clock::now();
    frame->Shutdown();
    frame->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_TRUE(frame->isHidden());
    EXPECT_FALSE(script->released);
    const auto closing = LPARAM(frame->Handle());
    script->LetGo();
    ASSERT_TRUE(PumpUntil([&] { return frame.isNull(); }));
    EXPECT_TRUE(script->released);
    EXPECT_LT(script->reported, 3000);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder / "x.xlsx")));
    const auto records = main.Take();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](auto& r) {
        return r.id == WM_URLCHECK_FRAME_CLOSED && r.lParam == closing;
    }));
}

// The real engine in a fetch the search server never answers: the close
// returns at once, and the window goes while the server still holds, as
// the engine lets its fetch go.
TEST_F(InclusionFrame, ClosingWhileTheRealEngineWaitsForTheServer)
{
    searchsim::Scenario scenario;
    scenario.AddIndexed("http://site.example.cn/0.html", {.title = "t"});
    searchsim::SearchSim sim(std::move(scenario));
    sim.SetFault("*", {.failure = searchsim::Failure::Stall});
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    Open(CreateHasker);
    frame->SetRows(Rows(30));
    frame->StartQuery();
    ASSERT_TRUE(PumpUntil([&] { return sim.TotalHits() >= 1; }));
    unsetenv("VORN_RESOLVE");
    const auto before = std::chrono::steady_clock::now();
    frame->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    ASSERT_TRUE(PumpUntil([&] { return frame.isNull(); }));
    EXPECT_EQ(Summaries(), 0u);
}

// The real engine with no search server to reach: once ten URLs in a row
// failed, the user is told why, and every row stays not checked.
TEST_F(InclusionFrame, RealEngineWithoutASearchServer)
{
    std::string resolve;
    {
        searchsim::SearchSim gone{searchsim::Scenario()};
        resolve = gone.ResolveValue();
    }
    setenv("VORN_RESOLVE", resolve.c_str(), 1);
    Open(CreateHasker);
    frame->SetRows(Rows(14));
    MessageBoxRecorder boxes;
    frame->StartQuery();
    const bool told = PumpUntil([&] { return !boxes.Calls().empty(); });
    unsetenv("VORN_RESOLVE");
    ASSERT_TRUE(told);
    EXPECT_EQ(boxes.Calls()[0].text, L"收录检测已停止：无法连接百度。\n没有检测的网址显示为“未检测”。");
    ASSERT_TRUE(WaitForSummary());
    EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈0            ␈未检测：␈14"));
    QTest::qWait(30);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// Natural results 1..count leading elsewhere, with `place` leading to `url`.
searchsim::KeywordResults Ranked(int count, const std::string& url, int place)
{
    searchsim::KeywordResults results;
    for (int at = 1; at <= count; ++at)
        results.natural.push_back({.title = "结果" + std::to_string(at),
                                   .target = at == place ? url : "http://other.example.cn/" + std::to_string(at),
                                   .date = "2014-3-" + std::to_string(at % 28 + 1)});
    return results;
}

// The real URL engine with one URL whose inclusion query always fails
// (500, or Baidu's verification page): that URL is not checked, and the
// check goes on to its summary without a box.
TEST_F(InclusionFrame, RealEngineGoesOnPastAUrlWhoseQueryFails)
{
    const std::string ranked = "http://news.example.cn/ranked.html";
    const std::string absent = "http://news.example.cn/absent.html";
    const std::string quoted = "http://news.example.cn/quoted.html";
    const std::string failing = "http://news.example.cn/failing.html";
    searchsim::Scenario scenario;
    scenario.AddIndexed(ranked, {.title = "种植牙价格", .date = "2014-01-02"});
    scenario.AddKeyword("种植牙", Ranked(30, ranked, 24));
    scenario.AddPage(absent, {.title = "牙科中心"});
    scenario.AddIndexed(quoted, {.title = "O'Brien's", .date = "2013-12-31"});
    scenario.AddIndexed(failing, {.title = "never read"});
    searchsim::SearchSim sim(std::move(scenario));
    const std::string failingQuery = sim.scenario().InclusionUrl(failing);
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);

    Open(CreateHasker);
    frame->SetRows({{0, "", "", "", failing, Gbk("种植牙"), ""},
                    {1, "", "", "", ranked, Gbk("种植牙"), ""},
                    {2, "", "", "", absent, Gbk("种植牙"), ""},
                    {3, "", "", "", quoted, "O'Brien", ""}});
    const std::vector<QStringList> expected = {
        {"1", "", "未检测", "", QString::fromStdString(failing), "种植牙", ""},
        {"2", "种植牙价格", "1", "2014-01-02", QString::fromStdString(ranked), "种植牙", "24"},
        {"3", "牙科中心", "0", "-", QString::fromStdString(absent), "种植牙", "-"},
        {"4", "O'Brien's", "1", "2013-12-31", QString::fromStdString(quoted), "O'Brien", "-"},
    };
    for (const searchsim::Failure failure : {searchsim::Failure::ServerError, searchsim::Failure::VerificationPage}) {
        SCOPED_TRACE(int(failure));
        sim.SetFault(failingQuery, {.failure = failure, .status = 500});
        const int hitsBefore = sim.Hits(failingQuery);
        seen.clear();
        MessageBoxRecorder boxes;
        frame->StartQuery();
        ASSERT_TRUE(WaitForSummary());
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(sim.Hits(failingQuery) - hitsBefore, 3);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 7; ++column)
                EXPECT_EQ(Cell(row, column), expected[size_t(row)][column]) << row << "," << column;
        EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈3            ␈收录：␈2    66.67%            ␈未收录：␈1    33.33%"
                                          L"            ␈未检测：␈1"));
    }
    unsetenv("VORN_RESOLVE");
}

// The real URL engine against the fixture search server: an indexed URL
// ranked 3, a URL not indexed, an indexed one ranked 13 on page 2. The
// picture of the finished check, with its summary as the caption bar shows
// it, is kept for people to look at.
TEST_F(InclusionFrame, RealEngineAgainstTheSearchServer)
{
    const std::string first = "http://news.example.cn/ranked.html";
    const std::string absent = "http://news.example.cn/absent.html";
    const std::string second = "http://news.example.cn/second.html";
    searchsim::Scenario scenario;
    scenario.AddIndexed(first, {.title = "种植牙价格 & 费用", .date = "2014-01-02"});
    scenario.AddKeyword("种植牙", Ranked(30, first, 3));
    scenario.AddPage(absent, {.title = "牙科中心", .site = "健康网"});
    scenario.AddIndexed(second, {.title = "第二页的结果", .date = "2013-12-31"});
    scenario.AddKeyword("牙科", Ranked(30, second, 13));
    searchsim::SearchSim sim(std::move(scenario));
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);

    Open(CreateHasker);
    frame->SetRows({{0, "", "", "", first, Gbk("种植牙"), ""},
                    {1, "", "", "", absent, Gbk("种植牙"), ""},
                    {2, "", "", "", second, Gbk("牙科"), ""}});
    frame->StartQuery();
    ASSERT_TRUE(WaitForSummary());
    unsetenv("VORN_RESOLVE");

    const std::vector<QStringList> expected = {
        {"1", "种植牙价格 & 费用", "1", "2014-01-02", QString::fromStdString(first), "种植牙", "3"},
        {"2", "牙科中心", "0", "-", QString::fromStdString(absent), "种植牙", "-"},
        {"3", "第二页的结果", "1", "2013-12-31", QString::fromStdString(second), "牙科", "13"},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(Cell(row, column), expected[size_t(row)][column]) << row << "," << column;
    EXPECT_EQ(frame->Summary(), Marked(L"  ␈总：␈3            ␈首页：␈1    33.33%            ␈收录：␈2    66.67%"
                                      L"            ␈未收录：␈1    33.33%"));

    QLabel caption(QString::fromStdWString(CaptionBarHtml(frame->Summary())));
    caption.setStyleSheet(QStringLiteral("background: #fdf6d8; padding: 4px;"));
    caption.resize(1100, caption.sizeHint().height());
    frame->resize(1100, 160);
    frame->show();
    QTest::qWait(50);
    const QImage bar = caption.grab().toImage();
    const QImage list = frame->grab().toImage();
    QImage shot(std::max(bar.width(), list.width()), bar.height() + list.height(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        painter.drawImage(0, 0, bar);
        painter.drawImage(0, bar.height(), list);
    }
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/inclusion-check.png")));
}

} // namespace
