// The cell tips of the real result windows, through real mouse moves: a
// keyword monitor whose rows, and their media texts, come from the local
// stack's database, and the inclusion check with rows of its own. Each
// tipped column shows the tip of the row under the mouse.
#include "CodePage.h"
#include "MediaLib.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "PPToolTip.h"
#include "ScriptedWordEngine.h"
#include "SkinListCtrl.h"
#include "StoreUrlManagerFram.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr auto kShortDelay = 80ms;
constexpr int kBound = 5000;  // ms; only catches a hang

std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

// The mouse rests on the row's untipped column 0, so that the cell's tip
// waits afresh, then on the cell.
void RestOn(CSkinListCtrl& list, int row, int column)
{
    list.CellTip()->SetShowDelay(kShortDelay);
    const QModelIndex cell = list.model()->index(row, column);
    list.scrollTo(cell);
    QTest::mouseMove(list.viewport(), list.visualRect(list.model()->index(row, 0)).center());
    QTest::mouseMove(list.viewport(), list.visualRect(cell).center());
}

// What the user reads in the tip that comes on the cell; empty when none
// comes within the bound.
std::string TipOf(CSkinListCtrl& list, int row, int column)
{
    RestOn(list, row, column);
    CPPToolTip* tip = list.CellTip();
    return QTest::qWaitFor([tip] { return tip->isVisible(); }, kBound) ? tip->PlainText().toStdString()
                                                                       : std::string();
}

// Long enough for a tip that should not come to have come.
bool NoTipOn(CSkinListCtrl& list, int row, int column)
{
    RestOn(list, row, column);
    QTest::qWait(int(3 * kShortDelay.count()));
    return !list.CellTip()->isVisible();
}

int PositionOf(const CChildFrame& monitor, int wordid)
{
    for (int i = 0; i < monitor.Model().Count(); ++i)
        if (monitor.Model().IdAt(i) == wordid)
            return i;
    return -1;
}

// Keyword 1 carried a fingerprint on a page found today and has a known
// media site among its other results; keyword 2 has neither.
TEST(CellTipWiring, AKeywordMonitorsMediaColumnsShowTheirRowsTips)
{
    REQUIRE_STACK(env);
    MonitorFixture fixture(env, {"种植牙", "牙齿矫正"},
                           [] { return new ScriptedWordEngine(std::make_shared<ScriptedWordEngine::Script>()); });
    ASSERT_TRUE(CreateFetchMediaLib()->Load());
    fixture.db.Exec("insert into urls(wordid, rankposition, grade, rawurl, domain, havefingerprint, urltime) values"
                    "(1, 0, 1, 'http://p1.example/a', 'p1.example', 1, date_format(now(), '%Y-%m-%d 00:00:00')),"
                    "(1, 0, 2, 'http://health.sohu.com/1', 'health.sohu.com', 0, ''),"
                    "(2, 0, 1, 'http://unknown.example/', 'unknown.example', 0, '')");
    const std::string today = fixture.db.One("select date_format(now(), '%Y-%m-%d')");
    ASSERT_TRUE(fixture.Open());
    CSkinListCtrl& list = *fixture.monitor->List();
    QCursor::setPos(0, 0);  // off the list: the first move is a move
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.monitor->window()));

    const int first = PositionOf(*fixture.monitor, 1);
    const int second = PositionOf(*fixture.monitor, 2);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(TipOf(list, first, 5), "本周新上线媒体:\nhttp://p1.example/a(" + today + ")");
    EXPECT_EQ(TipOf(list, first, 6), "推荐发送媒体:\n搜狐健康 health.sohu.com");
    EXPECT_TRUE(NoTipOn(list, second, 5));
    EXPECT_TRUE(NoTipOn(list, second, 6));
    EXPECT_TRUE(NoTipOn(list, first, 1));
}

// After a sort by address, descending, each row's address column shows its
// own address; a row not given an address shows none.
TEST(CellTipWiring, TheInclusionChecksAddressColumnShowsItsRowsTip)
{
    MessageSink main;
    QPointer<CStoreUrlManagerFram> frame = CStoreUrlManagerFram::Create(main.Handle(), CreateHasker);
    ASSERT_TRUE(frame);
    frame->SetTitle(L"收录");
    frame->SetRows({{0, "", "", "", "http://a.example.cn/1.html", Gbk("种植牙"), ""},
                    {1, "", "", "", "-1", "", ""},
                    {2, "", "", "", "http://b.example.cn/2.html", Gbk("牙科"), ""}});
    frame->RefreshRows();
    SendMessage(frame->Handle(), WM_LIST_SORT, 14);
    frame->resize(1200, 300);
    QCursor::setPos(0, 0);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CSkinListCtrl& list = *frame->List();

    EXPECT_EQ(TipOf(list, 0, 4), "收录网址:\nhttp://b.example.cn/2.html");
    EXPECT_EQ(TipOf(list, 1, 4), "收录网址:\nhttp://a.example.cn/1.html");
    EXPECT_EQ(list.GetItemText(2, 4), QStringLiteral("-1"));
    EXPECT_TRUE(NoTipOn(list, 2, 4));
    EXPECT_TRUE(NoTipOn(list, 0, 5));

    frame->Shutdown();
    EXPECT_TRUE(PumpUntil([&] { return frame.isNull(); }));
}

} // namespace
