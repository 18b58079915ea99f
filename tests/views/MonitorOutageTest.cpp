// The keyword monitor through outages in the middle of a run, with the real
// keyword engine against the fixture search server, on a MariaDB and an sshd
// of the test's own (the shared stack's servers are never stopped): MariaDB
// stopped behind a working tunnel, and plink frozen. Every keyword's result
// is stored once, the tunnel is not restarted for the database's outage, and
// the log tells what happened.
#include "CodePage.h"
#include "DemoScenario.h"
#include "MonitorFixture.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyString.h"
#include "PrivateStack.h"
#include "SearchSim.h"
#include "SkinListCtrl.h"
#include "StackEnv.h"
#include "Tunnel.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kKeywords = 300;

std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

// Lets the UI thread run for `span`: an outage lasts that long.
void PumpFor(std::chrono::milliseconds span)
{
    PumpUntil([] { return false; }, span);
}

class MonitorOutage : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(shared);
        stack = std::make_unique<PrivateStack>(shared);

        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        searchsim::Demo demo = searchsim::MakeDemo(today);
        words = searchsim::AddKeywordCopies(demo, kKeywords);
        for (const std::string& domain : demo.organisation.domains)
            domains += domain + "\n";
        fingerprints = demo.organisation.fingerprints;
        sim = std::make_unique<searchsim::SearchSim>(std::move(demo.scenario));
        setenv("VORN_RESOLVE", sim->ResolveValue().c_str(), 1);

        fixture = std::make_unique<MonitorFixture>(stack->Env(), words, [this] { return engine = CreateGetWordInfo(); });
        ASSERT_TRUE(fixture->Open());
    }
    void TearDown() override
    {
        fixture.reset();
        unsetenv("VORN_RESOLVE");
    }

    // Starts the run and waits until a tenth of it is stored.
    void StartAndStoreATenth()
    {
        fixture->Start(domains, fingerprints);
        ASSERT_TRUE(PumpUntil([&] { return Stored() >= kKeywords / 10; }, 120s));
        loginsBefore = stack->SshLogins();
        RecordProperty("storedBeforeTheOutage", Stored());
    }

    int Stored() { return std::stoi(fixture->db.One("select count(*) from word where findtime <> ''")); }

    // Every keyword's result once: its summary and exactly the engine's URL
    // rows, none twice; and the list shows each.
    void ExpectEveryResultStoredOnce()
    {
        EXPECT_EQ(Stored(), kKeywords);
        for (int id = 1; id <= kKeywords; ++id) {
            int rows = 0;
            IEnumPtr* urls = engine->GetUrls(id);
            for (; urls && !urls->IsEnd(); urls->MoveNext())
                ++rows;
            if (urls)
                urls->Release();
            EXPECT_EQ(fixture->db.One("select count(*) from urls where wordid=" + std::to_string(id)),
                      std::to_string(rows))
                << id;
        }
        int shown = 0;
        for (int i = 0; i < fixture->monitor->Model().Count(); ++i)
            shown += !fixture->monitor->List()->GetItemText(i, 7).isEmpty();
        EXPECT_EQ(shown, kKeywords);
    }

    // The log's lines so far.
    const std::vector<std::string>& LogLines()
    {
        for (std::string line = Utf8(fixture->log.Pop()); !line.empty(); line = Utf8(fixture->log.Pop()))
            logged.push_back(line);
        return logged;
    }

    // The first line that starts with `start`; empty when none does.
    static std::string Line(const std::vector<std::string>& lines, const std::string& start)
    {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                return line;
        return {};
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& start)
    {
        return !Line(lines, start).empty();
    }

    void SelectIds(const std::vector<int>& ids)
    {
        CSkinListCtrl* list = fixture->monitor->List();
        list->clearSelection();
        for (int row = 0; row < fixture->monitor->Model().Count(); ++row)
            if (std::find(ids.begin(), ids.end(), fixture->monitor->Model().IdAt(row)) != ids.end())
                list->selectionModel()->select(list->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    size_t Loads() const
    {
        return size_t(std::count_if(fixture->main.records.begin(), fixture->main.records.end(),
                                    [](const auto& record) { return record.id == WM_KEYWORDS_LOADED; }));
    }

    std::unique_ptr<PrivateStack> stack;
    std::unique_ptr<searchsim::SearchSim> sim;
    std::vector<std::string> words;
    std::string domains;
    std::vector<std::string> fingerprints;
    IGetWordInfo* engine = nullptr;
    std::unique_ptr<MonitorFixture> fixture;
    int loginsBefore = 0;
    std::vector<std::string> logged;
};

class MariaDbOutage : public MonitorOutage, public ::testing::WithParamInterface<std::chrono::seconds> {};

TEST_P(MariaDbOutage, EveryResultIsStoredOnceWithoutRestartingTheTunnel)
{
    StartAndStoreATenth();
    stack->StopMariaDb();
    PumpFor(GetParam());
    stack->StartMariaDb();
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());

    ExpectEveryResultStoredOnce();
    RecordProperty("sshLogins", stack->SshLogins() - loginsBefore);
    EXPECT_LE(stack->SshLogins() - loginsBefore, 2);
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(Has(lines, "保存关键词结果失败------")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "数据库已恢复，等待的关键词结果已全部保存")) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Seconds, MariaDbOutage, ::testing::Values(20s, 60s));

// A frozen plink holds every statement until the read time-out; the
// connections then restart it once and nothing is lost.
TEST_F(MonitorOutage, AFrozenTunnelLosesNothing)
{
    StartAndStoreATenth();
    const pid_t plink = TunnelProcess().ProcessId();
    ASSERT_EQ(kill(plink, SIGSTOP), 0);
    PumpFor(70s);
    kill(plink, SIGCONT);  // ended by the restart, if there was one
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());

    ExpectEveryResultStoredOnce();
    RecordProperty("sshLogins", stack->SshLogins() - loginsBefore);
    EXPECT_LE(stack->SshLogins() - loginsBefore, 2);
}

} // namespace

namespace {

// With the database down: a delete and a level change are told and change
// no row, the reload after each is logged, told and still answered, and the
// results of a run that cannot be stored are named as lost when the monitor
// closes.
TEST_F(MonitorOutage, WithTheDatabaseDownWritesAreToldAndResultsLostAtCloseAreNamed)
{
    stack->StopMariaDb();
    MessageBoxRecorder boxes;
    const size_t loads = Loads();
    SelectIds({1, 2});
    fixture->monitor->DeleteSelected();
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 2 && Loads() > loads; }));
    EXPECT_EQ(boxes.Calls()[0].text.rfind(L"删除关键词失败：\n", 0), 0u);
    EXPECT_EQ(boxes.Calls()[1].text.rfind(L"加载“种植牙”的关键词失败：\n", 0), 0u);
    EXPECT_EQ(fixture->monitor->Model().Count(), kKeywords);
    SelectIds({3});
    PostMessage(fixture->monitor->Handle(), WM_LIST_SET_LEVEL_LOW);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 4; }));
    EXPECT_EQ(boxes.Calls()[2].text.rfind(L"修改关键词重要级别失败：\n", 0), 0u);
    EXPECT_EQ(boxes.Calls()[3].text.rfind(L"加载“种植牙”的关键词失败：\n", 0), 0u);
    for (int row = 0; row < kKeywords; ++row) {
        if (fixture->monitor->Model().IdAt(row) == 3) {
            EXPECT_EQ(fixture->monitor->Model().At(row).wordtype, 2) << "the level MySQL holds";
        }
    }
    const std::vector<std::string>& lines = LogLines();
    EXPECT_TRUE(Has(lines, "删除关键词失败------" + words[0] + "、" + words[1] + "：")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "修改关键词重要级别失败------" + words[2] + "：")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "加载关键词失败------种植牙：")) << ::testing::PrintToString(lines);

    fixture->Start(domains, fingerprints);
    ASSERT_TRUE(PumpUntil([&] { return Has(LogLines(), "保存关键词结果失败------"); }, std::chrono::seconds(120)));
    ASSERT_TRUE(fixture->CloseMonitor());
    const std::string lost = Line(LogLines(), "关闭窗口时 ");
    ASSERT_FALSE(lost.empty()) << ::testing::PrintToString(logged);
    const int count = std::stoi(lost.substr(std::string("关闭窗口时 ").size()));
    EXPECT_GT(count, 0);
    std::vector<std::string> names;
    const std::string separator = "、";
    for (size_t at = lost.find("------") + 6, end; at <= lost.size(); at = end + separator.size()) {
        end = std::min(lost.find(separator, at), lost.size());
        names.push_back(lost.substr(at, end - at));
    }
    EXPECT_EQ(names.size(), size_t(count)) << lost;
    for (const std::string& name : names)
        EXPECT_NE(std::find(words.begin(), words.end(), name), words.end()) << name;
}

} // namespace
