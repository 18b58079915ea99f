/*
 * Drives a skinned list control through real mouse and key events and checks what it posts: sort
 * requests and row clicks to its notify window, menu commands and shortcuts to its parent, edit
 * requests to the main window, and pages opened through the shell. A fixture builds a ten-column,
 * three-row list whose cell texts come from a callback, with MessageSink windows recording what is
 * posted. Other tests paint single cells, follow the selection and current row by record id across
 * count changes, and run the test program in a temporary folder to see a list refused when a skin
 * image is missing.
 */
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "ShellOpen.h"
#include "SkinHeaderCtrl.h"
#include "SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Records = std::vector<MessageSink::Record>;

// A list of ten columns and three rows whose cells read "r<row>c<column>",
// except column 1, the keyword.
class SkinList : public ::testing::Test {
protected:
    // Create returns null when the list cannot be made, as SkinImages shows, so the ASSERT stops
    // the test here.
    void Make(int controlId)
    {
        list.reset(CSkinListCtrl::Create(controlId, nullptr));
        ASSERT_NE(list, nullptr);
        list->notifyWindow = notify.Handle();
        list->parentWindow = parent.Handle();
        for (int c = 0; c < 10; ++c)
            list->InsertColumn(c, QStringLiteral("列%1").arg(c), 60);
        // Cells are read through this callback, so changing `keywords` later shows once the list
        // is refreshed with SetItemCount.
        list->SetCellTextSource([this](int row, int column) {
            if (column == 1)
                return keywords.value(row);
            // Example: row 1, column 3 reads "r1c3".
            return QStringLiteral("r%1c%2").arg(row).arg(column);
        });
        list->SetItemCount(3);
        // Ten 60-pixel columns take 600 of the 700, so every header section lies in view and can
        // be clicked.
        list->resize(700, 200);
        list->show();
    }

    QPoint CellCentre(int row, int column) const
    {
        // The cell rectangle's centre in viewport coordinates, where the mouse events are sent.
        return list->visualRect(list->model()->index(row, column)).center();
    }
    // Three rows sit well above a point 5 pixels from the bottom of a 200-high list, so this hits
    // no row.
    QPoint BelowTheRows() const { return {30, list->viewport()->height() - 5}; }
    void ClickHeader(int column)
    {
        // Clicks 20 pixels into the section, away from its resize edge.
        QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {},
                          {list->Header()->sectionViewportPosition(column) + 20, 10});
    }

    QStringList keywords = {QStringLiteral("ab"), QStringLiteral("汽车 保险"), QStringLiteral("a&b=c")};
    MessageSink notify;
    MessageSink parent;
    std::unique_ptr<CSkinListCtrl> list;
};

// The up arrow goes with an ascending sort (codes 1-8), the down arrow with
// a descending one (11-18).
TEST_F(SkinList, TheArrowShowsTheOrderAskedFor)
{
    Make(CSkinListCtrl::kKeywordList);
    ClickHeader(2);
    EXPECT_EQ(list->Header()->ArrowOf(2), CSkinHeaderCtrl::kArrowUp);
    EXPECT_EQ(notify.Take(), (Records{{WM_LIST_SORT, 2, 0}}));

    ClickHeader(3);  // the alternation belongs to the list, not the column
    EXPECT_EQ(list->Header()->ArrowOf(2), CSkinHeaderCtrl::kNoArrow);
    EXPECT_EQ(list->Header()->ArrowOf(3), CSkinHeaderCtrl::kArrowDown);
    // After an ascending sort the next click, on any column, sorts descending: column 3 gives 3 +
    // 10 = 13.
    EXPECT_EQ(notify.Take(), (Records{{WM_LIST_SORT, 13, 0}}));

    ClickHeader(3);
    EXPECT_EQ(list->Header()->ArrowOf(3), CSkinHeaderCtrl::kArrowUp);
    EXPECT_EQ(notify.Take(), (Records{{WM_LIST_SORT, 3, 0}}));
}

TEST_F(SkinList, ColumnZeroIsNotSortable)
{
    Make(CSkinListCtrl::kKeywordList);
    ClickHeader(0);
    EXPECT_EQ(list->Header()->ArrowOf(0), CSkinHeaderCtrl::kNoArrow);
    EXPECT_TRUE(notify.Take().empty());
    // A click on column 0 neither flips the toggle nor posts anything.
    EXPECT_FALSE(list->SortToggle());
}

TEST_F(SkinList, ColumnsPastEightShowAnArrowButAskForNothing)
{
    Make(CSkinListCtrl::kDomainList);
    ClickHeader(9);
    EXPECT_EQ(list->Header()->ArrowOf(9), CSkinHeaderCtrl::kArrowUp);
    EXPECT_TRUE(notify.Take().empty());
    // Column 9 shows an arrow but leaves the toggle, so the following click on column 8 still
    // sorts ascending, code 8.
    EXPECT_FALSE(list->SortToggle());
    ClickHeader(8);
    EXPECT_EQ(list->Header()->ArrowOf(9), CSkinHeaderCtrl::kNoArrow);
    EXPECT_EQ(notify.Take(), (Records{{WM_LIST_SORT, 8, 0}}));
}

TEST_F(SkinList, ARowClickNamesTheRowAndAClickBelowTheRowsPostsNothing)
{
    Make(CSkinListCtrl::kDomainList);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    // The row goes in wParam; lParam stays 0.
    EXPECT_EQ(notify.Take(), (Records{{WM_LIST_ITEM_CLICKED, 2, 0}}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BelowTheRows());
    EXPECT_TRUE(notify.Take().empty());
}

TEST_F(SkinList, HeaderDragKeepsTheFirstTwoColumnsInPlace)
{
    Make(CSkinListCtrl::kKeywordList);
    QHeaderView* header = list->Header();
    header->moveSection(1, 4);  // column 1 may not move
    EXPECT_EQ(header->visualIndex(1), 1);
    header->moveSection(4, 0);  // nothing may land in place 0 or 1
    EXPECT_EQ(header->visualIndex(4), 4);
    header->moveSection(5, 1);
    EXPECT_EQ(header->visualIndex(5), 5);
    header->moveSection(4, 3);  // elsewhere a column may move
    EXPECT_EQ(header->visualIndex(4), 3);
}

TEST_F(SkinList, RightClickBelowTheRowsLeavesTheMenuRowAlone)
{
    Make(CSkinListCtrl::kKeywordList);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(1, 3));
    // A right click on a row makes it the menu row and takes its keyword from column 1.
    EXPECT_EQ(list->MenuRow(), 1);
    EXPECT_EQ(list->MenuKeyword(), keywords[1]);
    // A right click on empty space keeps the previous menu row and keyword.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, BelowTheRows());
    EXPECT_EQ(list->MenuRow(), 1);
    EXPECT_EQ(list->MenuKeyword(), keywords[1]);
}

QAction* FindCommand(QMenu* menu, int command)
{
    // findChildren searches recursively and matches the command id stored in each action's data;
    // nullptr when none carries it.
    for (QAction* action : menu->findChildren<QAction*>())
        if (action->data().toInt() == command)
            return action;
    return nullptr;
}

TEST_F(SkinList, KeywordMenuPostsEachCommandToTheParent)
{
    Make(CSkinListCtrl::kKeywordList);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(0, 2));
    // The menu is only built, never executed; its actions are triggered directly.
    auto menu = list->MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    // Each command id with the message the parent should receive, both parameters 0.
    const std::vector<std::pair<int, unsigned int>> commands = {
        {32845, WM_LIST_SET_LEVEL_HIGH}, {32846, WM_LIST_SET_LEVEL_MID},
        {32847, WM_LIST_SET_LEVEL_LOW},  {31117, WM_LIST_EXPORT},
        {31211, WM_LIST_COPY},           {31212, WM_LIST_DELETE},
        {31213, WM_LIST_SELECT_ALL}};
    for (const auto& [command, message] : commands) {
        QAction* action = FindCommand(menu.get(), command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
        // Take empties the sink, so each command is checked on its own.
        EXPECT_EQ(parent.Take(), (Records{{message, 0, 0}})) << command;
    }
    // None of the menu commands reach the notify window.
    EXPECT_TRUE(notify.Take().empty());
}

TEST_F(SkinList, SearchPagesCarryTheKeywordEncoded)
{
    Make(CSkinListCtrl::kKeywordList);
    ShellOpenRecorder opened;
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(0, 2));
    auto menu = list->MakeContextMenu();
    // Both search row 0's keyword "ab": the first opens the page with the src parameter, the
    // second the word= page.
    FindCommand(menu.get(), 32870)->trigger();
    FindCommand(menu.get(), 31215)->trigger();
    // A double click on column 0 opens the word= page for that row: row 2, then row 1.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    ASSERT_EQ(opened.Opened().size(), 4u);
    EXPECT_TRUE(opened.Opened()[0].toString(QUrl::FullyEncoded)
                    .endsWith("/s?ie=utf-8&src=360sou_home&q=ab"));
    EXPECT_EQ(opened.Opened()[0].path(), "/s");
    EXPECT_TRUE(opened.Opened()[1].toString(QUrl::FullyEncoded).endsWith("/s?word=ab"));
    // Text that would change the address is only ever a value.
    EXPECT_TRUE(opened.Opened()[2].toString(QUrl::FullyEncoded).endsWith("/s?word=a%26b%3Dc"));
    // The space is sent as %20 and each Chinese character as its UTF-8 bytes percent-encoded.
    EXPECT_TRUE(opened.Opened()[3].toString(QUrl::FullyEncoded)
                    .endsWith("/s?word=%E6%B1%BD%E8%BD%A6%20%E4%BF%9D%E9%99%A9"));
    // Every page opened here uses https.
    for (const QUrl& url : opened.Opened())
        EXPECT_EQ(url.scheme(), "https");
}

TEST_F(SkinList, InclusionMenuSearchesTheRowsAddressAndKeyword)
{
    Make(CSkinListCtrl::kInclusionList);
    ShellOpenRecorder opened;
    // Row 1 becomes the menu row; its columns 4 and 5 read "r1c4" and "r1c5".
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(1, 3));
    auto menu = list->MakeContextMenu();
    FindCommand(menu.get(), 32894)->trigger();
    FindCommand(menu.get(), 32895)->trigger();
    // A double click on column 0 of this list runs the inurl: search for row 2.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    ASSERT_EQ(opened.Opened().size(), 3u);
    // 32894 searches column 4 with an inurl: prefix, its colon encoded as %3A; 32895 searches
    // column 5 as it is.
    EXPECT_TRUE(opened.Opened()[0].toString().endsWith("word=inurl%3Ar1c4"));
    EXPECT_TRUE(opened.Opened()[1].toString().endsWith("word=r1c5"));
    EXPECT_TRUE(opened.Opened()[2].toString().endsWith("word=inurl%3Ar2c4"));
}

TEST_F(SkinList, OnlyTheKeywordAndInclusionListsHaveMenus)
{
    // These lists make no menu, but the right click still selects the row.
    for (int id : {CSkinListCtrl::kDomainList, CSkinListCtrl::kCompetitorList,
                   CSkinListCtrl::kUserList}) {
        Make(id);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(0, 2));
        EXPECT_EQ(list->MakeContextMenu(), nullptr) << id;
        EXPECT_EQ(list->SelectedRows(), std::vector<int>{0}) << id;
    }
}

TEST_F(SkinList, DoubleClickActsByList)
{
    MessageSink mainWindow;
    SetMainWindowHandle(mainWindow.Handle());
    ShellOpenRecorder opened;

    Make(CSkinListCtrl::kDomainList);
    // A double click on the domain list posts nothing and opens nothing.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    Make(CSkinListCtrl::kUserList);
    // A double click below the rows of the user list asks for nothing.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, BelowTheRows());
    EXPECT_TRUE(mainWindow.Take().empty());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    // On a row, the user list asks the main window to edit it, row 0 in wParam.
    EXPECT_EQ(mainWindow.Take(), (Records{{WM_ACCOUNT_EDIT_REQUEST, 0, 0}}));
    EXPECT_TRUE(opened.Opened().empty());
    EXPECT_TRUE(parent.Take().empty());
    // The main window handle is global, so it is cleared before mainWindow goes out of scope.
    SetMainWindowHandle(kNoWindow);
}

TEST_F(SkinList, ControlAAndControlCGoToTheParent)
{
    Make(CSkinListCtrl::kCompetitorList);
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
    // A plain C is no shortcut and posts nothing.
    QTest::keyClick(list.get(), Qt::Key_C);
    EXPECT_EQ(parent.Take(), (Records{{WM_LIST_SELECT_ALL, 0, 0}, {WM_LIST_COPY, 0, 0}}));
}

// Paints one cell of the inclusion column and tells the colour in the
// middle of where its image goes.
QColor InclusionImageCentre(CSkinListCtrl& list, int row)
{
    // A white canvas, so a cell that draws no image reads back white.
    QImage canvas(80, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Draws column 2, the inclusion column, of the row into the canvas.
    list.DrawCell(painter, row, 2, QRect(0, 0, 80, 20), false, false);
    painter.end();
    return canvas.pixelColor(5 + 5 + 8, 2 + 3);  // inside the disc, off its white strokes
}

TEST_F(SkinList, InclusionColumnShowsAcceptCrossOrNothing)
{
    Make(CSkinListCtrl::kInclusionList);
    const QStringList inclusion = {"1", "0", ""};
    // Every column now reads "1", "0" or "" by row, so rows 0, 1 and 2 get the accept image, the
    // cross and nothing.
    list->SetCellTextSource([&](int row, int) { return inclusion[row]; });
    const QColor accepted = InclusionImageCentre(*list, 0);
    const QColor crossed = InclusionImageCentre(*list, 1);
    // A margin of 40 tells the green accept disc from the red cross despite antialiasing.
    EXPECT_GT(accepted.green(), accepted.red() + 40) << accepted.name().toStdString();
    EXPECT_GT(crossed.red(), crossed.green() + 40) << crossed.name().toStdString();
    // An empty value draws no image, leaving the white fill.
    EXPECT_EQ(InclusionImageCentre(*list, 2), QColor(Qt::white));
}

// A list is made only with its skin images: the program is copied into a
// folder holding some of them and asked to make one there.
class SkinImages : public ::testing::TestWithParam<std::pair<QStringList, bool>> {};

TEST_P(SkinImages, RequiredImagesDecideWhetherTheListIsMade)
{
    const auto& [present, made] = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The test program is copied so that the skin folder beside the copy holds only the chosen
    // images.
    const QString program = folder.filePath("views_tests");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // The libraries the program finds beside itself go with it.
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Only the .so files beside the program are copied along.
    for (const QString& library : programDir.entryList({"*.so"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(programDir.filePath(library), folder.filePath(library))) << library.toStdString();
    QDir(folder.path()).mkdir("skin");
    const QString skins = QCoreApplication::applicationDirPath() + "/skin/";
    for (const QString& image : present)
        ASSERT_TRUE(QFile::copy(skins + image, folder.filePath("skin/" + image))) << image.toStdString();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child learns the expected outcome from the environment; without it, SkinImagesChild
    // skips.
    environment.insert("VORN_SKIN_CHILD_EXPECTS", made ? "made" : "refused");
    child.setProcessEnvironment(environment);
    // Only the child test runs in the copy.
    child.start(program, {"--gtest_filter=SkinImagesChild.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // A skipped child would also exit with 0, so the output must report one passed test.
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
}

// Each case leaves out one of the four images; only the set without ArrowUp.PNG still makes a
// list.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinImages,
    ::testing::Values(std::pair{QStringList{"accept.PNG", "cross.PNG", "ArrowDown.PNG"}, true},
                      std::pair{QStringList{"cross.PNG", "ArrowDown.PNG", "ArrowUp.PNG"}, false},
                      std::pair{QStringList{"accept.PNG", "ArrowDown.PNG", "ArrowUp.PNG"}, false},
                      std::pair{QStringList{"accept.PNG", "cross.PNG", "ArrowUp.PNG"}, false}));

TEST(SkinImagesChild, MakeAList)
{
    const QString expects = qEnvironmentVariable("VORN_SKIN_CHILD_EXPECTS");
    if (expects.isEmpty())
        GTEST_SKIP() << "run by SkinImages in a folder of its own";
    MessageBoxRecorder boxes;
    // A refused list comes back null with exactly one message box; a made one raises none.
    std::unique_ptr<CSkinListCtrl> list(CSkinListCtrl::Create(CSkinListCtrl::kInclusionList, nullptr));
    EXPECT_EQ(list != nullptr, expects == "made");
    EXPECT_EQ(boxes.Calls().size(), expects == "made" ? 0u : 1u);
}

} // namespace

namespace {

// A count that stays the same repaints the rows in place: no reset, the
// view keeps its scroll position. A new count rebuilds.
TEST_F(SkinList, UnchangedCountRepaintsWithoutReset)
{
    Make(CSkinListCtrl::kKeywordList);
    int resets = 0;
    int repaints = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         ++repaints;
                         EXPECT_EQ(from.row(), 0);
                         EXPECT_EQ(to.row(), 2);
                         EXPECT_EQ(to.column(), 9);
                     });
    keywords[0] = QStringLiteral("changed");
    // The same count gives one dataChanged over the whole grid, rows 0 to 2 and columns 0 to 9,
    // and no reset.
    list->SetItemCount(3);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("changed"));

    // A different count resets the model.
    list->SetItemCount(2);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(list->GetItemCount(), 2);
}

// The owner re-sorts its records; the selection goes with the ids, also
// when the count changes and when a selected record is gone.
TEST_F(SkinList, SelectionFollowsRecordIdsAcrossResorts)
{
    Make(CSkinListCtrl::kKeywordList);
    std::vector<int> ids = {10, 20, 30};
    // Row ids come from the owner through this callback, as the cell texts do.
    list->SetRowIdSource([&](int row) { return ids[size_t(row)]; });
    list->selectRow(0);
    // Control-click adds row 2 to row 0, selecting ids 10 and 30.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(2, 3));
    EXPECT_EQ(list->SelectedIds(), (std::vector<int>{10, 30}));

    ids = {30, 20, 10};  // reversed by a sort
    // After the reverse, 30 sits in row 0 and 10 in row 2, so those rows stay selected.
    list->SetItemCount(3);
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list->SelectedIds(), (std::vector<int>{30, 10}));

    ids = {20, 10, 40, 50};  // reloaded: 30 is gone, two are new
    // 30 is gone and 10 moved to row 1; only 10 stays selected, and the new ids 40 and 50 are not.
    list->SetItemCount(4);
    EXPECT_EQ(list->SelectedIds(), (std::vector<int>{10}));
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1}));

    // With every row selected, a reorder keeps all four selected.
    list->selectAll();
    ids = {50, 40, 20, 10};
    list->SetItemCount(4);
    EXPECT_EQ(list->SelectedRows().size(), 4u);
}

// The current row, where the keys move from, goes with its id too: across a
// re-sort, a reload that changes the count, and away when its record goes.
TEST_F(SkinList, TheKeysMoveOnFromTheClickedRecordWhereverItWent)
{
    Make(CSkinListCtrl::kKeywordList);
    std::vector<int> ids = {10, 20, 30};
    list->SetRowIdSource([&](int row) { return ids[size_t(row)]; });
    // A plain click makes record 10 current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(0, 3));
    EXPECT_EQ(list->CurrentId(), 10);

    ids = {30, 20, 10};  // re-sorted
    list->SetItemCount(3);
    // Record 10 is now in row 2, so Up moves to row 1, record 20.
    QTest::keyClick(list.get(), Qt::Key_Up);
    EXPECT_EQ(list->SelectedIds(), (std::vector<int>{20}));

    ids = {40, 20, 10, 30};  // reloaded with one more
    list->SetItemCount(4);
    // Record 20, the current one, moved to row 1, so Up lands on row 0, record 40.
    QTest::keyClick(list.get(), Qt::Key_Up);
    EXPECT_EQ(list->SelectedIds(), (std::vector<int>{40}));
    EXPECT_EQ(list->CurrentId(), 40);

    ids = {20, 10};  // the current record went
    list->SetItemCount(2);
    // With its record gone there is no current row, and the selection, on record 40 as well, is
    // emptied.
    EXPECT_EQ(list->CurrentId(), std::nullopt);
    EXPECT_TRUE(list->SelectedIds().empty());
}

} // namespace
