// The main frame's projects against the real database: which projects the
// combo offers, the picks and loads that switch the current project, and the
// administrator's new, edit and delete from the ribbon and the tree menu,
// each test in a scratch database of its own.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "DlgProject.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ProgressDlg.h"
#include "ProjectManagerFram.h"
#include "Session.h"
#include "SkinListCtrl.h"
#include "ToolBarForCombox.h"
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

constexpr unsigned int kNewProject = 32787;
constexpr unsigned int kEditProject = 32788;
constexpr unsigned int kDeleteProject = 32789;

// Answers every project dialog that opens while it lives: records its
// caption and the texts it started with, then types `typed` and presses OK,
// or Cancel when there is nothing to type.
class ProjectDialogAnswer {
public:
    explicit ProjectDialogAnswer(std::optional<ProjectForm> typed = std::nullopt)
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this, typed] {
            auto* dialog = dynamic_cast<CDlgProject*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++opened;
            caption = dialog->windowTitle().toStdString();
            shownName = dialog->Edit(CDlgProject::kProjectName)->text().toStdString();
            if (!typed) {
                dialog->CancelButton()->click();
                return;
            }
            const std::wstring* texts[] = {&typed->projectname, &typed->area, &typed->shortword,
                                           &typed->manincharge, &typed->comment};
            for (int field = 0; field < CDlgProject::kFieldCount; ++field)
                dialog->Edit(CDlgProject::Field(field))->setText(QString::fromStdWString(*texts[field]));
            dialog->OkButton()->click();
        });
        poll_.start();
    }

    int opened = 0;
    std::string caption;
    std::string shownName;

private:
    QTimer poll_;
};

class ProjectStack : public SessionFixture {
protected:
    QComboBox* Combo() const { return frame->CategoryPane()->ProjectBar()->Combo(); }

    std::vector<std::string> ComboTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Combo()->count(); ++i)
            texts.push_back(Combo()->itemText(i).toStdString());
        return texts;
    }

    std::string ProjectNames() const
    {
        std::string names;
        for (const auto& row : db->Rows("select projectname from project order by projectid"))
            names += (names.empty() ? "" : ";") + row[0];
        return names;
    }

    // Opens "集团项目设置" as the ribbon's category does.
    CProjectManagerFram* OpenProjectsWindow()
    {
        frame->Ribbon()->SetActiveCategory(5);
        CProjectManagerFram* window = nullptr;
        PumpUntil([&] {
            window = dynamic_cast<CProjectManagerFram*>(frame->MdiArea()->activeSubWindow());
            return window && window->Tree()->topLevelItemCount() > 0;
        });
        return window;
    }

    static std::vector<std::string> WindowNames(CProjectManagerFram* window)
    {
        std::vector<std::string> names;
        for (int row = 0; row < window->Tree()->topLevelItemCount(); ++row)
            names.push_back(window->Tree()->topLevelItem(row)->text(0).toStdString());
        return names;
    }

    // Selects the row as a click does; the ribbon's edit and delete follow.
    bool SelectRow(CProjectManagerFram* window, const std::string& name)
    {
        for (int row = 0; row < window->Tree()->topLevelItemCount(); ++row)
            if (window->Tree()->topLevelItem(row)->text(0).toStdString() == name)
                window->Tree()->setCurrentItem(window->Tree()->topLevelItem(row));
        return PumpUntil([&] { return frame->Ribbon()->Action(kDeleteProject)->isEnabled(); });
    }

    // Runs the command through the ribbon's button, as a click does.
    void ClickRibbon(unsigned int id) { frame->Ribbon()->Action(id)->trigger(); }
    // Runs the command through the category tree's context menu.
    void TreeMenu(unsigned int id) { PostMessage(frame->Handle(), WM_TREE_MENU_COMMAND, id); }
};

// Which of the database's projects the combo offers, and what a user with
// none of them is told.
TEST_F(ProjectStack, TheComboOffersTheUsersProjectsInListOrder)
{
    struct Case {
        const char* allowed;
        std::vector<std::string> combo;
        const char* message;  // null: none
        bool signedIn;
        int current;
    };
    const Case cases[] = {
        {"1;3", {"瑞禾口腔"}, nullptr, true, 1},
        {"9;2", {"第二项目", "别人的项目"}, nullptr, true, 2},
        {"", {}, "分配项目为空，请联系管理员！", false, 0},
        {"7;8", {}, "请添加集团项目", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        db->Exec(std::string("update user set projectincharge='") + c.allowed + "' where userid='staff'");
        SendMessage(frame->Handle(), WM_LOGOUT_RESET);
        const size_t before = boxes.Calls().size();
        SignIn("staff");
        if (c.message) {
            ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() > before; }));
            EXPECT_EQ(boxes.Calls().back().text, QString::fromUtf8(c.message).toStdWString());
            EXPECT_FALSE(frame->ProgressDialog()->isVisible());
            EXPECT_TRUE(TreeTexts().empty());
        } else {
            EXPECT_EQ(boxes.Calls().size(), before);
        }
        EXPECT_EQ(frame->IsSignedIn(), c.signedIn);
        EXPECT_EQ(ComboTexts(), c.combo);
        EXPECT_EQ(GetCurrentProjectId(), c.current);
    }
}

// WM_PROJECT_SELECTED carries a combo index: only another of the allowed
// projects switches.
TEST_F(ProjectStack, OnlyAPickOfAnotherAllowedProjectSwitches)
{
    ASSERT_TRUE(SignIn("admin"));
    const int generation = frame->Session().generation;
    for (const int index : {-1, 0, 2, 99}) {
        SendMessage(frame->Handle(), WM_PROJECT_SELECTED, WPARAM(index));
        EXPECT_EQ(frame->Session().generation, generation) << index;
        EXPECT_FALSE(frame->ProgressDialog()->isVisible()) << index;
        EXPECT_EQ(GetCurrentProjectId(), 1) << index;
    }
    EXPECT_EQ(TreeTexts()[0], "瑞禾口腔");

    PostMessage(frame->Handle(), WM_PROJECT_SELECTED, 1);
    ASSERT_TRUE(PumpUntil([&] { return !TreeTexts().empty() && TreeTexts()[0] == "第二项目"; }));
    EXPECT_EQ(GetCurrentProjectId(), 2);
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
}

// After a switch the session reloads as after a sign-in: the next project
// list loads the current project's data again, as the database has it then.
TEST_F(ProjectStack, AfterASwitchTheNextProjectListReloadsTheProjectsData)
{
    ASSERT_TRUE(SignIn("admin"));
    PostMessage(frame->Handle(), WM_PROJECT_SELECTED, 1);
    ASSERT_TRUE(PumpUntil([&] { return !frame->ProgressDialog()->isVisible() && TreeTexts().size() == 2; }));
    ASSERT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));

    db->Exec("update category set categoryname='家装设计' where categoryid=6");
    PostMessage(frame->Handle(), WM_PROJECTS_LOADED, 1, LPARAM(frame->Session().signInGeneration),
                MakePayload(std::vector<ProjectInfo>(frame->AllowedProjects())));
    ASSERT_TRUE(PumpUntil([&] { return TreeTexts() == std::vector<std::string>{"第二项目", "  家装设计(1)"}; }));
    EXPECT_EQ(GetCurrentProjectId(), 2);
}

// Picks faster than the loads: only the last project's tree and group URLs
// arrive, and the one progress dialog goes when they have.
TEST_F(ProjectStack, FastSwitchesEndWithTheLastProjectsDataAlone)
{
    ASSERT_TRUE(SignIn("admin"));
    for (const int index : {1, 0, 1, 0, 1})
        SendMessage(frame->Handle(), WM_PROJECT_SELECTED, WPARAM(index));
    // The last switch's categories come last on the one worker: once its
    // tree is up, whatever the earlier switches still sent has arrived.
    ASSERT_TRUE(PumpUntil([&] { return !TreeTexts().empty() && !frame->ProgressDialog()->isVisible(); }));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_FALSE(frame->ProgressDialog()->IsRunning());
    const QList<QDialog*> dialogs = frame->findChildren<QDialog*>();
    EXPECT_EQ(std::count_if(dialogs.begin(), dialogs.end(),
                            [](QDialog* dialog) { return dynamic_cast<CProgressDlg*>(dialog); }),
              1);

    // A load of an older generation is dropped when it arrives.
    PostMessage(frame->Handle(), WM_GROUP_URLS_LOADED, 0, LPARAM(frame->Session().generation - 1),
                MakePayload(std::string("stale.example")));
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
}

// An ordinary user reaches no project command by any route: no dialog, no
// question, no change.
TEST_F(ProjectStack, AnOrdinaryUserReachesNoProjectCommandByAnyRoute)
{
    ASSERT_TRUE(SignIn("staff"));
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(5));
    ProjectDialogAnswer dialogs(ProjectForm{L"偷建项目", L"", L"", L"", L""});
    boxes.SetAnswer(IDYES);
    const std::string names = ProjectNames();
    for (const unsigned int id : {kNewProject, kEditProject, kDeleteProject}) {
        ClickRibbon(id);
        frame->OnCommand(id);
        TreeMenu(id);
    }
    PostMessage(frame->Handle(), WM_RIBBON_CATEGORY_CHANGED, 5);
    PumpUntil([] { return false; }, 300);
    for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
        EXPECT_EQ(dynamic_cast<CProjectManagerFram*>(window), nullptr);
    EXPECT_EQ(dialogs.opened, 0);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(ProjectNames(), names);
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));
}

// A new project gets its row and its root category, shows in the projects
// window, and its maker is in charge of it: their combo offers it at once,
// and at their next sign-in.
TEST_F(ProjectStack, ANewProjectIsStoredWithItsRootCategoryAndListed)
{
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(WindowNames(window), (std::vector<std::string>{"瑞禾口腔", "第二项目", "别人的项目"}));

    ProjectDialogAnswer dialog(ProjectForm{L"华东区推广", L"上海", L"HD", L"张三", L"新开"});
    ClickRibbon(kNewProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 4; }));
    EXPECT_EQ(dialog.caption, "新建项目");
    EXPECT_EQ(dialog.shownName, "");
    EXPECT_EQ(WindowNames(window).back(), "华东区推广");
    const auto rows = db->Rows("select projectid, area, shortword, manincharge, comment from project "
                               "where projectname='华东区推广'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{rows[0][0], "上海", "HD", "张三", "新开"}));
    EXPECT_EQ(db->One("select concat(categoryname, '/', parentid) from category where projectid=" + rows[0][0]),
              "华东区推广/0");
    ASSERT_TRUE(PumpUntil([&] { return ComboTexts().size() == 3; }));
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"瑞禾口腔", "第二项目", "华东区推广"}));
    EXPECT_EQ(db->One("select projectincharge from user where userid='admin'"), "1;2;" + rows[0][0]);
    EXPECT_EQ(db->One("select projectincharge from user where userid='staff'"), "2");
    EXPECT_EQ(GetCurrentProjectId(), 1);
    EXPECT_EQ(TreeTexts()[0], "瑞禾口腔");

    // Seen with the projects window open after the add.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1360, 820);
    QTest::qWait(50);
    // The tab bar makes room for the administrator's two tabs.
    auto* tabs = frame->Ribbon()->findChild<QTabBar*>(QStringLiteral("RibbonTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_GE(tabs->width(), tabs->tabRect(5).right());
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(frame->grab().save(folder + QStringLiteral("/projects-window.png")));

    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    ASSERT_TRUE(SignIn("admin"));
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"瑞禾口腔", "第二项目", "华东区推广"}));
}

// A project whose maker's list of projects has no room for it is made all
// the same, and offered to nobody.
TEST_F(ProjectStack, ANewProjectBeyondTheMakersListIsMadeWithoutIt)
{
    std::string full = "1;2";
    while (full.size() + 2 <= 254)
        full += ";8";  // no such project
    db->Exec("update user set projectincharge='" + full + "' where userid='admin'");
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    ProjectDialogAnswer dialog(ProjectForm{L"没地方", L"", L"", L"", L""});
    ClickRibbon(kNewProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 4; }));
    EXPECT_EQ(db->One("select projectincharge from user where userid='admin'"), full);
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"瑞禾口腔", "第二项目"}));
    EXPECT_TRUE(boxes.Calls().empty());
}

// The tree menu's new project reaches the same dialog; a cancelled one
// changes nothing, and one whose first write fails is told and adds nothing.
TEST_F(ProjectStack, ACancelledOrRefusedNewProjectAddsNothing)
{
    db->Exec("create trigger refuse_project before insert on project for each row begin "
             "if new.projectname = 'refuse' then signal sqlstate '45000' set message_text = 'refused'; end if; end");
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    {
        ProjectDialogAnswer cancel;
        TreeMenu(kNewProject);
        ASSERT_TRUE(PumpUntil([&] { return cancel.opened == 1; }));
    }
    {
        ProjectDialogAnswer refused(ProjectForm{L"refuse", L"", L"", L"", L""});
        TreeMenu(kNewProject);
        ASSERT_TRUE(PumpUntil([&] { return refused.opened == 1; }));
    }
    // The worker runs one task at a time: once the next add is listed, the
    // refused one has had its turn.
    ProjectDialogAnswer next(ProjectForm{L"下一个", L"", L"", L"", L""});
    TreeMenu(kNewProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 4; }));
    EXPECT_EQ(ProjectNames(), "瑞禾口腔;第二项目;别人的项目;下一个");
    EXPECT_EQ(WindowNames(window).back(), "下一个");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"新建项目“refuse”失败：\n数据库拒绝执行该操作。\nrefused");
}

// The project's row is there once its first write went through: a failed
// second write leaves it with its name, listed all the same, and says so.
TEST_F(ProjectStack, ANewProjectWhoseDetailsFailIsListedWithItsName)
{
    db->Exec("create trigger refuse_details before update on project for each row begin "
             "if new.comment = 'refuse' then signal sqlstate '45000' set message_text = 'refused'; end if; end");
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    ProjectDialogAnswer dialog(ProjectForm{L"半成品", L"北京", L"BC", L"李四", L"refuse"});
    ClickRibbon(kNewProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 4; }));
    EXPECT_EQ(WindowNames(window).back(), "半成品");
    EXPECT_EQ(db->One("select concat(projectname, '/', ifnull(area, '-')) from project where projectid > 9"),
              "半成品/-");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(boxes.Calls()[0].text, L"新建项目“半成品”失败：\n数据库拒绝执行该操作。\n项目已建立，但其余信息未能保存：refused");
}

// A refused edit changes nothing and is told; the worker's next task shows
// it had its turn.
TEST_F(ProjectStack, ARefusedEditChangesNothing)
{
    db->Exec("create trigger refuse_details before update on project for each row begin "
             "if new.comment = 'refuse' then signal sqlstate '45000' set message_text = 'refused'; end if; end");
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(SelectRow(window, "第二项目"));
    {
        ProjectDialogAnswer refused(ProjectForm{L"改不了", L"", L"", L"", L"refuse"});
        ClickRibbon(kEditProject);
        ASSERT_TRUE(PumpUntil([&] { return refused.opened == 1; }));
    }
    ProjectDialogAnswer next(ProjectForm{L"下一个", L"", L"", L"", L""});
    ClickRibbon(kNewProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 4; }));
    EXPECT_EQ(ProjectNames(), "瑞禾口腔;第二项目;别人的项目;下一个");
    EXPECT_EQ(db->One("select categoryname from category where projectid=2 and parentid=0"), "第二项目");
    ASSERT_TRUE(PumpUntil([&] { return ComboTexts().size() == 3; }));
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"瑞禾口腔", "第二项目", "下一个"}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"修改项目“第二项目”失败：\n数据库拒绝执行该操作。\nrefused");
}

// The ribbon's edit acts on the projects window's row; the project and its
// root category take the new name, and the window keeps the row selected.
TEST_F(ProjectStack, EditFromTheWindowChangesItsSelectedRowsProject)
{
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(SelectRow(window, "第二项目"));
    ASSERT_EQ(window->SelectedProjectId(), 2);

    ProjectDialogAnswer dialog(ProjectForm{L"第二项目改", L"广州", L"DE", L"赵六", L""});
    ClickRibbon(kEditProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window)[1] == "第二项目改"; }));
    EXPECT_EQ(dialog.caption, "修改项目");
    EXPECT_EQ(dialog.shownName, "第二项目");
    EXPECT_EQ(window->SelectedProjectId(), 2);
    EXPECT_EQ(db->One("select concat(projectname, '/', area, '/', manincharge) from project where projectid=2"),
              "第二项目改/广州/赵六");
    EXPECT_EQ(db->One("select categoryname from category where projectid=2 and parentid=0"), "第二项目改");
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"瑞禾口腔", "第二项目改"}));
    // Not the current project: its tree stays as it was.
    EXPECT_EQ(GetCurrentProjectId(), 1);
    EXPECT_EQ(TreeTexts()[0], "瑞禾口腔");
}

// The tree menu's edit acts on the current project, and a rename changes
// its name alone: the tree's top item and the combo show the new name, and
// its categories' open windows stay as they were, in front as before.
TEST_F(ProjectStack, RenamingTheCurrentProjectKeepsItsCategoryWindows)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<CChildFrame> implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    QPointer<CChildFrame> braces = OpenMonitor("牙齿矫正");
    ASSERT_TRUE(braces);
    const int generation = frame->Session().generation;
    ProjectDialogAnswer dialog(ProjectForm{L"瑞禾口腔总院", L"北京", L"RH", L"王建国", L""});
    TreeMenu(kEditProject);
    ASSERT_TRUE(PumpUntil([&] { return !ComboTexts().empty() && ComboTexts()[0] == "瑞禾口腔总院"; }));
    EXPECT_EQ(dialog.shownName, "瑞禾口腔");
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔总院", "  种植牙(3)", "  牙齿矫正(1)", "    成人矫正(0)"}));
    EXPECT_EQ(GetCurrentProjectId(), 1);
    EXPECT_EQ(frame->Session().generation, generation) << "nothing loaded again";
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    ASSERT_TRUE(implants);
    ASSERT_TRUE(braces);
    EXPECT_EQ(frame->Categories().Monitors().size(), 2u);
    EXPECT_EQ(implants->windowTitle(), QStringLiteral("种植牙"));
    EXPECT_EQ(braces->windowTitle(), QStringLiteral("牙齿矫正"));
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), braces.data());
    EXPECT_EQ(frame->MonitorOf(Item("种植牙")), implants.data());
    EXPECT_EQ(implants->List()->GetItemCount(), 3);
    EXPECT_TRUE(boxes.Calls().empty());
}

// Deleting the current project from the tree menu: a "no" keeps it; a "yes"
// removes it with its categories and keywords, and the next allowed project
// takes its place; deleting that one too leaves no current project.
TEST_F(ProjectStack, DeletingTheCurrentProjectMovesToTheNextOrToNone)
{
    ASSERT_TRUE(SignIn("admin"));
    boxes.SetAnswer(IDNO);
    TreeMenu(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 1; }));
    EXPECT_EQ(boxes.Calls()[0].text, L"是否要删除项目“瑞禾口腔”？");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(ProjectNames(), "瑞禾口腔;第二项目;别人的项目");

    ASSERT_NE(OpenMonitor("种植牙"), nullptr);
    boxes.SetAnswer(IDYES);
    TreeMenu(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return GetCurrentProjectId() == 2 && !TreeTexts().empty() &&
                                       TreeTexts()[0] == "第二项目"; }));
    EXPECT_EQ(ProjectNames(), "第二项目;别人的项目");
    EXPECT_EQ(db->One("select count(*) from category where projectid=1"), "0");
    EXPECT_EQ(db->One("select count(*) from word where categoryid in (2, 3, 4)"), "0");
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"第二项目"}));
    EXPECT_TRUE(frame->Categories().Monitors().empty());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());

    TreeMenu(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return GetCurrentProjectId() == 0; }));
    EXPECT_EQ(boxes.Calls().back().text, L"请添加集团项目");
    EXPECT_EQ(ProjectNames(), "别人的项目");
    EXPECT_TRUE(TreeTexts().empty());
    EXPECT_TRUE(ComboTexts().empty());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());

    // With no current project left the tree menu has nothing to delete,
    // and says so.
    const size_t asked = boxes.Calls().size();
    TreeMenu(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() > asked; }));
    EXPECT_EQ(boxes.Calls().back().text, L"请选择要删除的项目");
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(ProjectNames(), "别人的项目");
}

// After a category load that failed the tree is empty; the projects window's
// delete still deletes its selected row, after a question that names it.
TEST_F(ProjectStack, DeleteAfterAFailedCategoryLoadDeletesTheSelectedRow)
{
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    db->Exec("rename table category to category_away");
    PickProject(1);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return !frame->ProgressDialog()->isVisible(); }));
    db->Exec("rename table category_away to category");
    ASSERT_TRUE(TreeTexts().empty());
    ASSERT_EQ(GetCurrentProjectId(), 2);

    frame->Ribbon()->SetActiveCategory(5);
    ASSERT_TRUE(SelectRow(window, "别人的项目"));
    boxes.SetAnswer(IDYES);
    const size_t before = boxes.Calls().size();
    ClickRibbon(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 2; }));
    ASSERT_EQ(boxes.Calls().size(), before + 1);
    EXPECT_EQ(boxes.Calls().back().text, L"是否要删除项目“别人的项目”？");
    EXPECT_EQ(ProjectNames(), "瑞禾口腔;第二项目");
    EXPECT_EQ(WindowNames(window), (std::vector<std::string>{"瑞禾口腔", "第二项目"}));
}

// The current project renamed (its name changes) or deleted (the next
// one's data loads) from the projects window: the window stays in front,
// and so does its tab with the project commands.
TEST_F(ProjectStack, TheProjectsTabStaysWhileTheCurrentProjectReloads)
{
    const struct {
        const char* what;
        unsigned int command;
        const char* root; // the tree's root once the data came again
    } cases[] = {
        {"rename", kEditProject, "瑞禾口腔总院"},
        {"delete", kDeleteProject, "第二项目"},
    };
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    boxes.SetAnswer(IDYES);
    for (const auto& [what, command, root] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(SelectRow(window, ComboTexts().front()));
        ASSERT_EQ(window->SelectedProjectId(), GetCurrentProjectId());
        ProjectDialogAnswer dialog(ProjectForm{L"瑞禾口腔总院", L"北京", L"RH", L"王建国", L""});
        ClickRibbon(command);
        ASSERT_TRUE(PumpUntil([&] { return !TreeTexts().empty() && TreeTexts()[0] == root; }));
        EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
        EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 5);
    }
}

// The ribbon's delete removes the window's selected row, not the current
// project, and the window shows the list without it.
TEST_F(ProjectStack, DeleteFromTheWindowRemovesItsSelectedRow)
{
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(SelectRow(window, "别人的项目"));
    boxes.SetAnswer(IDYES);
    ClickRibbon(kDeleteProject);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 2; }));
    EXPECT_EQ(boxes.Calls().back().text, L"是否要删除项目“别人的项目”？");
    EXPECT_EQ(WindowNames(window), (std::vector<std::string>{"瑞禾口腔", "第二项目"}));
    EXPECT_EQ(ProjectNames(), "瑞禾口腔;第二项目");
    EXPECT_EQ(GetCurrentProjectId(), 1);
    EXPECT_EQ(TreeTexts()[0], "瑞禾口腔");
}

// The project is the one the administrator agreed to delete: a switch right
// after the answer neither moves the delete to the new current project nor
// keeps the deleted one listed.
TEST_F(ProjectStack, ADeleteFollowedByAQuickSwitchRemovesTheAgreedProject)
{
    ASSERT_TRUE(SignIn("admin"));
    CProjectManagerFram* window = OpenProjectsWindow();
    ASSERT_TRUE(window);
    boxes.SetAnswer(IDYES);
    TreeMenu(kDeleteProject);
    PostMessage(frame->Handle(), WM_PROJECT_SELECTED, 1);
    ASSERT_TRUE(PumpUntil([&] { return WindowNames(window).size() == 2; }));
    EXPECT_EQ(ProjectNames(), "第二项目;别人的项目");
    EXPECT_EQ(WindowNames(window), (std::vector<std::string>{"第二项目", "别人的项目"}));
    ASSERT_TRUE(PumpUntil([&] { return ComboTexts().size() == 1; }));
    EXPECT_EQ(GetCurrentProjectId(), 2);
    ASSERT_TRUE(PumpUntil([&] { return !frame->ProgressDialog()->isVisible(); }));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));
}

} // namespace
