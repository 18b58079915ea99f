/*
 * Tests the project manager window, built with the handle of a MessageSink that stands for the
 * main frame. SetProjectList only stores a list; the tree is filled once WM_PROJECTS_LOADED is
 * posted to the frame, and Load then calls the sink's Take before the rows are checked. The
 * fixture creates and shows a frame for each test and deletes it in TearDown, unless a test has
 * already deleted it and set the pointer null. Messages the frame sends up, for a selection change
 * or its closing, are read back from the sink with Take.
 */
#include "CodePage.h"
#include "MessageSink.h"
#include "Messages.h"
#include "ProjectManagerFram.h"
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QTest>

namespace {

// ProjectInfo holds narrow strings, so the wide texts go through WideToAnsi; the short word and
// comment come from the id, so project 11 gets "P11" and "备注11".
ProjectInfo Project(int id, const std::wstring& name, const std::wstring& area, const std::wstring& person)
{
    ProjectInfo project;
    project.projectid = id;
    project.projectname = codepage::WideToAnsi(name);
    project.groupurl = "www.example.cn";
    project.area = codepage::WideToAnsi(area);
    project.shortword = "P" + std::to_string(id);
    project.manincharge = codepage::WideToAnsi(person);
    project.comment = codepage::WideToAnsi(L"备注" + std::to_wstring(id));
    return project;
}

// Projects 11 and 13 share a name, so the tests can show that rows are told apart by id rather
// than by name.
const std::vector<ProjectInfo> kProjects = {
    Project(11, L"华东区推广", L"上海", L"张三"),
    Project(12, L"华南区推广", L"广州", L"李四"),
    Project(13, L"华东区推广", L"杭州", L"王五"),  // same name, own row
};

class ProjectsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CProjectManagerFram(main.Handle());
        frame->resize(1100, 300);
        frame->show();
        // Waits until the window is exposed, so later clicks land on laid-out rows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        tree = frame->Tree();
    }
    // Deleting a null pointer does nothing, which lets ClosingTellsTheMainFrame delete the frame
    // itself first.
    void TearDown() override { delete frame; }

    void Load(const std::vector<ProjectInfo>& projects)
    {
        frame->SetProjectList(projects);
        // The message is posted, not sent, so the tree fills only when it is dispatched.
        ASSERT_TRUE(PostMessage(frame->Handle(), WM_PROJECTS_LOADED));
        // The tests check the tree right after this call; Take also empties the sink, so a later
        // Take returns only newer records.
        main.Take();
    }

    QStringList RowTexts(int row)
    {
        QStringList texts;
        for (int column = 0; column < tree->columnCount(); ++column)
            texts.append(tree->topLevelItem(row)->text(column));
        return texts;
    }

    void ClickRow(int row)
    {
        // visualItemRect is in viewport coordinates, so its centre is clicked on the viewport, not
        // on the tree widget.
        const QRect cell = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    }

    MessageSink main;
    CProjectManagerFram* frame = nullptr;
    CTreeListCtrl* tree = nullptr;
};

TEST_F(ProjectsWindowTest, FiveColumnsOfTwoHundredUnderItsTitle)
{
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("集团项目设置"));
    ASSERT_EQ(tree->GetColumnCount(), 5);
    const char* titles[] = {"项目名称", "项目地区", "项目简写", "负责人", "备注"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(tree->headerItem()->text(column), QString::fromUtf8(titles[column]));
        EXPECT_EQ(tree->GetColumnWidth(column), 200);
    }
}

TEST_F(ProjectsWindowTest, ShowsTheListOnlyWhenToldItLoaded)
{
    frame->SetProjectList(kProjects);
    QApplication::processEvents();
    // A stored list alone shows no rows until the loaded message arrives.
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    Load(kProjects);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(RowTexts(0), QStringList({QString::fromUtf8("华东区推广"), QString::fromUtf8("上海"), "P11",
                                        QString::fromUtf8("张三"), QString::fromUtf8("备注11")}));
    EXPECT_EQ(RowTexts(2)[1], QString::fromUtf8("杭州"));

    // Told twice, it shows the list once.
    Load(kProjects);
    // A second load replaces the rows rather than appending them, and GetCount agrees with the
    // tree's own count.
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->GetCount(), 3);

    // An empty list clears the tree and leaves nothing selected.
    Load({});
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(frame->HasSelection());
}

TEST_F(ProjectsWindowTest, TheSelectedRowNamesItsOwnProject)
{
    Load(kProjects);
    EXPECT_FALSE(frame->HasSelection());
    // -1 is the id reported when nothing is selected.
    EXPECT_EQ(frame->SelectedProjectId(), -1);

    // Rows of the same name each stand for their own project.
    ClickRow(2);
    EXPECT_TRUE(frame->HasSelection());
    EXPECT_EQ(frame->SelectedProjectId(), 13);
    ASSERT_NE(frame->SelectedProject(), nullptr);
    EXPECT_EQ(frame->SelectedProject()->groupurl, "www.example.cn");
    ClickRow(0);
    EXPECT_EQ(frame->SelectedProjectId(), 11);

    // The main frame hears of it, to run its command rules again.
    const auto self = LPARAM(frame->Handle());
    // The selection message may arrive among other records, so any record with that id and this
    // frame's handle as lParam counts.
    bool told = false;
    for (const MessageSink::Record& record : main.Take())
        told = told || (record.id == WM_CHILD_SELECTION_CHANGED && record.lParam == self);
    EXPECT_TRUE(told);
}

TEST_F(ProjectsWindowTest, AReloadKeepsTheSelectedProjectWhereverItMoved)
{
    Load(kProjects);
    ClickRow(1);
    ASSERT_EQ(frame->SelectedProjectId(), 12);

    // Project 9 goes first and project 12 moves to the end with a new name and area, so the
    // selection must follow id 12 from row 1 to row 3.
    std::vector<ProjectInfo> edited = {Project(9, L"新项目", L"北京", L"赵六"), kProjects[0], kProjects[2],
                                       Project(12, L"华南区推广二期", L"深圳", L"李四")};
    Load(edited);
    EXPECT_EQ(frame->SelectedProjectId(), 12);
    EXPECT_EQ(codepage::AnsiToWide(frame->SelectedProject()->area), L"深圳");

    // Deleted elsewhere: nothing is selected, so no command acts on it.
    edited.pop_back();
    // Without project 12 in the list the selection is cleared and the id falls back to -1.
    Load(edited);
    EXPECT_FALSE(frame->HasSelection());
    EXPECT_EQ(frame->SelectedProjectId(), -1);
}

TEST_F(ProjectsWindowTest, ClosingTellsTheMainFrame)
{
    const HWND handle = frame->Handle();
    const auto self = LPARAM(handle);
    main.Take();
    // The handle is read before the delete because it is checked afterwards; the pointer is then
    // nulled so TearDown's delete does nothing.
    delete frame;
    frame = nullptr;
    EXPECT_FALSE(IsWindow(handle));
    // Take returns exactly one record: WM_PROJECT_FRAME_CLOSED with wParam 0 and the frame's old
    // handle as lParam.
    EXPECT_EQ(main.Take(), (std::vector<MessageSink::Record>{{WM_PROJECT_FRAME_CLOSED, 0, self}}));
}

TEST_F(ProjectsWindowTest, Picture)
{
    Load(kProjects);
    ClickRow(1);
    // VORN_ARTEFACT_DIR is a folder path from the build; mkpath creates it when missing, and the
    // grab is saved there with row 1 selected.
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(frame->grab().save(folder + QStringLiteral("/projects-window.png")));
}

} // namespace
