// The competitor view's list without a database: its rows' check boxes.
#include "CompetitorAnalysisFrame.h"
#include "MessageSink.h"
#include "Messages.h"
#include "SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Every row gets wordid "1", so the tests tell rows apart only by the keyword text in column 1.
CompetitorRow Row(const char* keyword, const char* grade)
{
    CompetitorRow row;
    row.wordid = "1";
    row.wordname = keyword;
    row.rankposition = "0";
    row.grade = grade;
    row.findtime = "2024-05-01 10:00:00";
    return row;
}

// The frame is held by a QPointer, so if it is already destroyed at teardown, data() is null and
// the delete does nothing.
class CompetitorList : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = CCompetitorAnalysisFrame::Create(main.Handle());
        ASSERT_NE(frame, nullptr);
        // The rows are loaded out of keyword order, so a later sort by keyword moves "a-keyword"
        // from row 1 to row 0.
        frame->SetRows({Row("b-keyword", "2"), Row("a-keyword", "1"), Row("c-keyword", "3")}, true);
        frame->resize(820, 200);
        frame->show();
        // The geometry and pixel grabs below need a shown and exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        list = frame->List();
    }
    void TearDown() override { delete frame.data(); }

    // Finds a row by its keyword text, because sorting moves rows. Returns -1 when no row shows
    // that keyword.
    int RowOf(const char* keyword) const
    {
        for (int row = 0; row < list->GetItemCount(); ++row) {
            if (list->GetItemText(row, 1) == QLatin1String(keyword))
                return row;
        }
        return -1;
    }
    // Inside the first cell, where its box is drawn.
    QPoint BoxOf(int row) const
    {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // The point is 9 pixels in from the left edge of the first cell, at its vertical middle,
        // which is where the box is drawn.
        return {cell.left() + 9, cell.center().y()};
    }
    QImage BoxPicture(int row) const
    {
        const QImage view = list->viewport()->grab().toImage();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // The strip is 20 pixels wide at the cell's left edge. It drops the cell's top and bottom
        // pixel so that the edges of neighbouring rows stay out of the picture.
        return view.copy(cell.left(), cell.top() + 1, 20, cell.height() - 2);
    }

    MessageSink main;
    QPointer<CCompetitorAnalysisFrame> frame;
    CSkinListCtrl* list = nullptr;
};

TEST_F(CompetitorList, EveryRowHasAnUncheckedBoxInItsFirstCell)
{
    for (int row = 0; row < 3; ++row) {
        const QModelIndex first = list->model()->index(row, 0);
        EXPECT_TRUE(first.flags().testFlag(Qt::ItemIsUserCheckable)) << row;
        EXPECT_EQ(first.data(Qt::CheckStateRole), Qt::Unchecked) << row;
        EXPECT_FALSE(first.siblingAtColumn(1).flags().testFlag(Qt::ItemIsUserCheckable)) << row;
        EXPECT_FALSE(first.siblingAtColumn(1).data(Qt::CheckStateRole).isValid()) << row;
        // The number still shows beside the box.
        EXPECT_EQ(list->GetItemText(row, 0), QString::number(row + 1));
    }
    // An empty box is drawn: its outline on the white cell.
    const QImage box = BoxPicture(0);
    // Counts the pixels that are not white. At least 40 are needed, about four sides of ten pixels
    // each, so a blank cell fails.
    int outline = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            outline += box.pixelColor(x, y) != Qt::white;
    EXPECT_GE(outline, 4 * 10);
}

// A click on the box ticks it, another clears it; Space in the first cell
// does the same. The tick stays with its keyword through a re-sort.
TEST_F(CompetitorList, ATickFollowsItsRowThroughASort)
{
    // Taken before the click, so that the ticked box can be shown to draw differently.
    const QImage unchecked = BoxPicture(RowOf("a-keyword"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BoxOf(RowOf("a-keyword")));
    EXPECT_TRUE(list->IsChecked(RowOf("a-keyword")));
    EXPECT_FALSE(list->IsChecked(RowOf("b-keyword")));
    EXPECT_NE(BoxPicture(RowOf("a-keyword")), unchecked);

    PostMessage(frame->Handle(), WM_LIST_SORT, 1, 0);  // by keyword, ascending
    main.Take();
    // This is an ASSERT because the checks below address the row as 0.
    ASSERT_EQ(RowOf("a-keyword"), 0);
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_FALSE(list->IsChecked(1));
    EXPECT_FALSE(list->IsChecked(2));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BoxOf(0));
    EXPECT_FALSE(list->IsChecked(0));

    // Space acts on the current index, so setting it to column 0 of row 2 aims the key at that
    // row's box.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->IsChecked(2));
    EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("c-keyword"));

    // mkpath creates the artefact directory if it is missing, so the save can succeed.
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/competitor-check-boxes.png")));
}

} // namespace
