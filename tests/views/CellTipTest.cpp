#include "CellTipHover.h"
#include "CellTips.h"
#include "CodePage.h"
#include "MessageSink.h"
#include "Messages.h"
#include "PPToolTip.h"
#include "ShellOpen.h"
#include "SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Records = std::vector<MessageSink::Record>;

constexpr auto kShortDelay = 80ms;
constexpr int kBound = 5000;  // ms; only catches a hang

// A keyword list of nine columns and three rows whose media columns (5 and
// 6) have tips naming their cell; the other cells have none.
class CellTip : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList titles;
        for (int c = 0; c < 9; ++c)
            titles << QStringLiteral("列%1").arg(c);
        MakeList(titles, std::vector<int>(9, 70), {100, 250, 680, 200});
        list->SetCellTextSource(
            [](int row, int column) { return QStringLiteral("r%1c%2").arg(row).arg(column); });
        list->SetCellTipSource([this](int row, int column) -> std::wstring {
            ++asked;
            if (column != 5 && column != 6)
                return {};
            return tipHtml.empty() ? L"tip " + std::to_wstring(row) + L"," + std::to_wstring(column)
                                   : tipHtml;
        });
    }

    void MakeList(const QStringList& titles, const std::vector<int>& widths, QRect geometry)
    {
        list.reset(CSkinListCtrl::Create(CSkinListCtrl::kKeywordList, nullptr));
        ASSERT_NE(list, nullptr);
        list->parentWindow = parent.Handle();
        for (int c = 0; c < int(titles.size()); ++c)
            list->InsertColumn(c, titles[c], widths[c]);
        list->SetItemCount(3);
        list->CellTip()->SetShowDelay(kShortDelay);
        list->setGeometry(geometry);
        QCursor::setPos(0, 0);  // off the list: the first move is a move
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    QWidget* Viewport() const { return list->viewport(); }
    CPPToolTip* Tip() const { return list->CellTip(); }
    QPoint CellPoint(int row, int column, QPoint offset = {}) const
    {
        return list->visualRect(list->model()->index(row, column)).center() + offset;
    }
    void MoveTo(int row, int column, QPoint offset = {})
    {
        QTest::mouseMove(Viewport(), CellPoint(row, column, offset));
    }
    bool WaitShown() const
    {
        return QTest::qWaitFor([this] { return Tip()->isVisible(); }, kBound);
    }
    // Long enough for a tip that should not come to have come.
    static void WaitPastTheDelay() { QTest::qWait(int(3 * kShortDelay.count())); }
    void ShowTipOf(int row, int column)
    {
        MoveTo(row, column);
        ASSERT_TRUE(WaitShown());
    }
    QString Shown() const { return Tip()->isVisible() ? Tip()->PlainText() : QString(); }

    // A point of the shown tip on its first link.
    QPoint OnLink() const
    {
        for (int y = 0; y < Tip()->height(); ++y)
            for (int x = 0; x < Tip()->width(); ++x)
                if (!Tip()->AnchorAt({x, y}).isEmpty())
                    return {x, y};
        ADD_FAILURE() << "the tip shows no link";
        return {};
    }

    MessageSink parent;
    std::unique_ptr<CSkinListCtrl> list;
    std::wstring tipHtml;  // every tipped cell's text when set
    int asked = 0;
};

TEST_F(CellTip, ShowsOnceTheMouseRestsAndAsksOnlyForTheCellUnderIt)
{
    MoveTo(1, 5);
    EXPECT_FALSE(Tip()->isVisible());
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Shown().toStdString(), "tip 1,5");
    EXPECT_EQ(asked, 1);
    // The balloon sits above the cursor, pointing at it, without covering it.
    const QPoint cursor = Viewport()->mapToGlobal(CellPoint(1, 5));
    EXPECT_LT(Tip()->geometry().bottom(), cursor.y());
    EXPECT_GE(Tip()->geometry().bottom(), cursor.y() - 4);
    EXPECT_LT(Tip()->geometry().left(), cursor.x());
}

TEST_F(CellTip, MovingInsideTheCellKeepsTheTip)
{
    ShowTipOf(0, 6);
    MoveTo(0, 6, {6, 3});
    MoveTo(0, 6, {-8, -2});
    WaitPastTheDelay();
    EXPECT_EQ(Shown().toStdString(), "tip 0,6");
    EXPECT_EQ(asked, 1);
}

TEST_F(CellTip, AnUntippedCellHidesTheTipAtOnce)
{
    ShowTipOf(0, 5);
    MoveTo(0, 4);
    EXPECT_FALSE(Tip()->isVisible());
    WaitPastTheDelay();
    EXPECT_FALSE(Tip()->isVisible());
}

TEST_F(CellTip, AnotherTippedCellHidesTheFirstAndShowsItsOwnAfterTheRest)
{
    ShowTipOf(0, 5);
    MoveTo(2, 6);
    EXPECT_FALSE(Tip()->isVisible());
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Shown().toStdString(), "tip 2,6");
}

TEST_F(CellTip, LeavingTheListHidesTheTip)
{
    ShowTipOf(1, 5);
    QTest::mouseMove(list.get(), {list->width() + 40, list->height() + 40});
    EXPECT_FALSE(Tip()->isVisible());
}

// The mouse rests on a tipped cell, then, before the show delay runs out,
// the cell leaves the mouse without a move the list could see: no tip comes,
// and the next move waits for the cell then under the mouse.
TEST_F(CellTip, NoTipForACellTheMouseIsNoLongerOn)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"rows gone", [&] { list->SetItemCount(1); }},
        {"scrolled", [&] { list->verticalScrollBar()->setValue(4); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        list->SetItemCount(30);
        list->verticalScrollBar()->setValue(0);
        MoveTo(1, 4);  // off any tip, so the next tip waits afresh
        MoveTo(2, 5);
        change();
        WaitPastTheDelay();
        EXPECT_FALSE(Tip()->isVisible()) << Shown().toStdString();

        const QPoint at = Viewport()->mapFromGlobal(QCursor::pos()) + QPoint(1, 0);
        const QModelIndex under = list->indexAt(at);
        QTest::mouseMove(Viewport(), at);
        if (under.isValid()) {
            ASSERT_TRUE(WaitShown());
            EXPECT_EQ(Shown().toStdString(), "tip " + std::to_string(under.row()) + ",5");
        } else {
            WaitPastTheDelay();
            EXPECT_FALSE(Tip()->isVisible());
        }
    }
}

TEST_F(CellTip, HidingTheListHidesTheTip)
{
    ShowTipOf(1, 6);
    list->hide();
    EXPECT_FALSE(Tip()->isVisible());
}

TEST_F(CellTip, ClicksKeysAndTheWheelHideTheTipUntilTheMouseVisitsAnotherCell)
{
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"left click", [&] { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(0, 5)); }},
        {"right click below the rows",
         [&] { QTest::mouseClick(Viewport(), Qt::RightButton, {}, {30, Viewport()->height() - 5}); }},
        {"key", [&] { QTest::keyClick(list.get(), Qt::Key_Down); }},
        {"wheel",
         [&] {
             const QPointF at = CellPoint(0, 5);
             QWheelEvent wheel(at, Viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(Viewport(), &wheel);
         }},
        {"application inactive",
         [&] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        MoveTo(1, 4);  // off any tip, so the next tip waits afresh
        ShowTipOf(0, 5);
        act();
        EXPECT_FALSE(Tip()->isVisible());
        MoveTo(0, 5, {4, 2});
        WaitPastTheDelay();
        EXPECT_FALSE(Tip()->isVisible());
    }
}

TEST_F(CellTip, TheListKeepsControlAAndControlCAndTheTipStays)
{
    ShowTipOf(1, 6);
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(parent.Take(), (Records{{WM_LIST_SELECT_ALL, 0, 0}, {WM_LIST_COPY, 0, 0}}));
    EXPECT_EQ(Shown().toStdString(), "tip 1,6");
    QTest::keyClick(list.get(), Qt::Key_A);
    EXPECT_FALSE(Tip()->isVisible());
}

// Links open through the shell only as web addresses.
struct LinkCase {
    const char* href;
    const char* opened;  // null: nothing opens
};

class CellTipLinks : public CellTip, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(CellTipLinks, AClickOnALinkOpensItAndHidesTheTip)
{
    const LinkCase& c = GetParam();
    tipHtml = L"<a href=\"" + codepage::Utf8ToWide(c.href) + L"\">链接</a><br>第二行<br>第三行";
    ShellOpenRecorder opened;
    ShowTipOf(0, 5);

    // Onto the tip, as the user does to reach its link: it stays. (The
    // offscreen platform hands the mouse to the first window made that holds
    // it, not to the topmost, so the link must lie beyond the list.)
    const QPoint link = OnLink();
    ASSERT_FALSE(list->frameGeometry().contains(Tip()->mapToGlobal(link)));
    QTest::mouseMove(Tip(), link);
    EXPECT_TRUE(Tip()->isVisible());
    EXPECT_EQ(Tip()->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(Tip(), Qt::LeftButton, {}, link);
    EXPECT_FALSE(Tip()->isVisible());
    if (c.opened) {
        ASSERT_EQ(opened.Opened().size(), 1u);
        EXPECT_EQ(opened.Opened()[0].toString(), c.opened);
    } else {
        EXPECT_TRUE(opened.Opened().empty()) << opened.Opened()[0].toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hrefs, CellTipLinks,
    ::testing::Values(LinkCase{"http://news.example.cn/a?b=1", "http://news.example.cn/a?b=1"},
                      LinkCase{"HTTPS://Example.cn/", "https://example.cn/"},
                      LinkCase{"health.sohu.com", "http://health.sohu.com"},
                      LinkCase{" www.39.net/a:b ", "http://www.39.net/a:b"},
                      LinkCase{"news.example.cn:8080/x", "http://news.example.cn:8080/x"},
                      LinkCase{"javascript:alert(1)", nullptr},
                      LinkCase{"file:///etc/passwd", nullptr},
                      LinkCase{"ftp://example.cn/", nullptr}));

TEST_F(CellTip, AClickBesideTheLinksOpensNothing)
{
    tipHtml = L"<a href=\"http://a.cn\">a.cn</a>";
    ShellOpenRecorder opened;
    ShowTipOf(0, 5);
    QTest::mouseClick(Tip(), Qt::LeftButton, {}, {Tip()->width() - 10, 4});
    EXPECT_FALSE(Tip()->isVisible());
    EXPECT_TRUE(opened.Opened().empty());
}

TEST_F(CellTip, ATipLoadsNothingItNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath("big.png");
    QImage big(400, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(picture));
    tipHtml = L"<img src=\"" + QUrl::fromLocalFile(picture).toString().toStdWString() +
              L"\"><link rel=\"stylesheet\" href=\"file:///etc/passwd\">x";
    ShowTipOf(0, 5);
    EXPECT_LT(Tip()->width(), 200);
    EXPECT_LT(Tip()->height(), 200);
}

TEST_F(CellTip, AStoredValueIsShownAsText)
{
    KeywordRow row{};
    std::strcpy(row.newmedia, "<b>a.cn</b>(05-06)");
    tipHtml = BuildMediaTips(row, 5);
    ShowTipOf(0, 5);
    EXPECT_EQ(Shown().toStdString(), "本周新上线媒体:\n<b>a.cn</b>(05-06)");
}

} // namespace

// Where the balloon goes on an 800 × 600 screen for a 200 × 40 text.
struct PlacementCase {
    const char* name;
    QPoint cursor;
    QSize content;
    bool below;  // the body below the cursor, pointing up at it
    bool left;   // the body to the left of the cursor
};

class BalloonPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BalloonPlacement, StaysOnTheScreenAndPointsAtTheCursor)
{
    const PlacementCase& c = GetParam();
    const QRect screen(0, 0, 800, 600);
    const BalloonGeometry balloon = PlaceBalloon(c.content, c.cursor, screen);
    EXPECT_TRUE(screen.contains(balloon.window)) << balloon.window.x() << "," << balloon.window.y();
    EXPECT_FALSE(balloon.window.contains(c.cursor));
    const QPoint apex = balloon.window.topLeft() + balloon.anchor.last();
    EXPECT_EQ(apex.x(), c.cursor.x());
    EXPECT_EQ(apex.y(), c.cursor.y() + (c.below ? 2 : -2));
    const QRect body = balloon.body.translated(balloon.window.topLeft());
    EXPECT_EQ(body.center().y() > c.cursor.y(), c.below);
    EXPECT_EQ(body.center().x() < c.cursor.x(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cursors, BalloonPlacement,
    ::testing::Values(PlacementCase{"Middle", {400, 300}, {200, 40}, false, false},
                      PlacementCase{"NearTheRightEdge", {770, 300}, {200, 40}, false, true},
                      PlacementCase{"NearTheTop", {400, 20}, {200, 40}, true, false},
                      PlacementCase{"TopRightCorner", {775, 5}, {200, 40}, true, true},
                      PlacementCase{"NearTheBottomLeft", {20, 597}, {200, 40}, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Too close to an edge for the anchor to reach, or too wide: still on the
// screen, the start of the text first.
TEST(BalloonPlacement, EdgesAndWideTextsStayOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    for (const QPoint cursor : {QPoint(799, 300), QPoint(0, 300), QPoint(400, 0), QPoint(400, 599)})
        EXPECT_TRUE(screen.contains(PlaceBalloon({200, 40}, cursor, screen).window))
            << cursor.x() << "," << cursor.y();
    EXPECT_EQ(PlaceBalloon({1000, 40}, {400, 300}, screen).window.left(), 0);
}

// The hover states the widget tests cannot time exactly.
TEST(CellTipHover, EveryMoveInsideAWaitingCellRestartsTheRest)
{
    using Step = CellTipHover::Step;
    CellTipHover hover;
    int asked = 0;
    const CellTipHover::TipOf tipOf = [&](CellTipHover::Cell cell) {
        ++asked;
        return cell.column == 5 ? std::wstring(L"tip") : std::wstring();
    };
    EXPECT_EQ(hover.MouseOnCell({0, 5}, tipOf), Step::kWait);
    EXPECT_EQ(hover.MouseOnCell({0, 5}, tipOf), Step::kWait);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hover.RestElapsed({0, 5}), Step::kShow);
    EXPECT_EQ(hover.RestElapsed({0, 5}), Step::kKeep);

    // A click while waiting only stops the wait; the next move waits again.
    EXPECT_EQ(hover.MouseOnCell({1, 5}, tipOf), Step::kWait);
    EXPECT_EQ(hover.Dismiss(), Step::kHide);
    EXPECT_EQ(hover.RestElapsed({1, 5}), Step::kKeep);
    EXPECT_EQ(hover.MouseOnCell({1, 5}, tipOf), Step::kWait);

    // The rest ran out with another cell under the mouse: nothing shows.
    EXPECT_EQ(hover.MouseOnCell({2, 5}, tipOf), Step::kWait);
    EXPECT_EQ(hover.RestElapsed({3, 5}), Step::kHide);
    EXPECT_EQ(hover.RestElapsed({2, 5}), Step::kKeep);

    // Rows outside the list are never asked about.
    EXPECT_EQ(hover.MouseOnCell({-1, 5}, tipOf), Step::kHide);
    EXPECT_EQ(asked, 4);
}

// Without a compositing window manager a window has no see-through pixels:
// the tip is cut to its balloon by a mask, not drawn on a translucent
// background that such a server shows black.
TEST_F(CellTip, TheBalloonIsShapedByAMask)
{
    ShowTipOf(0, 5);
    EXPECT_FALSE(Tip()->testAttribute(Qt::WA_TranslucentBackground));
    const QRegion mask = Tip()->mask();
    const QRect window = Tip()->rect();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(window.center()));
    // The rounded corners and the band beside the anchor are cut away.
    for (const QPoint corner : {window.topLeft(), window.topRight(), window.bottomLeft(), window.bottomRight()})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
}

// A picture of a media tip over the keyword list, for people to look at
// (build folder: artefacts/cell-tooltip.png).
TEST_F(CellTip, Screenshot)
{
    MakeList({"", "关键词", "信息指纹(百度搜索)", "信息指纹(360搜索)", "自然排名", "本周新上线媒体",
              "推荐发送媒体", "检测时间", "关键词重要级别"},
             {40, 110, 120, 120, 70, 200, 200, 140, 100}, {40, 300, 1000, 130});
    const QStringList keywords = {"汽车保险", "家庭财产保险", "健康体检套餐"};
    list->SetCellTextSource([&](int row, int column) -> QString {
        switch (column) {
        case 0: return QString::number(row + 1);
        case 1: return keywords[row];
        case 2: return QStringLiteral("%1").arg(row + 3);
        case 4: return QStringLiteral("%1,%2").arg(row + 2).arg(row + 7);
        case 5: return QStringLiteral("health.sohu.com(2024-05-06),news.163.com");
        case 6: return QStringLiteral("新浪健康 health.sina.com.cn");
        case 7: return QStringLiteral("2024-05-06 10:2%1:00").arg(row);
        case 8: return QStringLiteral("重点关键词");
        default: return {};
        }
    });
    KeywordRow row{};
    std::strcpy(row.newmedia, codepage::WideToAnsi(L"health.sohu.com(2024-05-06),news.163.com,"
                                                   L"www.39.net/<b>体检</b>(2024-05-07)").c_str());
    list->SetCellTipSource([&](int, int column) { return BuildMediaTips(row, column); });
    ShowTipOf(1, 5);

    const QRect area = list->frameGeometry().united(Tip()->geometry()).adjusted(-10, -10, 10, 10);
    QImage shot(area.size(), QImage::Format_ARGB32);
    shot.fill(QColor(90, 110, 130));
    QPainter painter(&shot);
    painter.drawPixmap(list->frameGeometry().topLeft() - area.topLeft(), list->grab());
    // As an X server without a compositor shows it: only what the mask keeps.
    const QPoint tipAt = Tip()->geometry().topLeft() - area.topLeft();
    painter.setClipRegion(Tip()->mask().translated(tipAt));
    painter.drawPixmap(tipAt, Tip()->grab());
    painter.end();
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/cell-tooltip.png")));
}
