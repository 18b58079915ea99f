// The category commands of the main frame against the real database: the
// round trips of the ribbon and the tree menu, the keyword import, the
// refusals, and the frame's side of the dialogs.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryEditDlg.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "DlgProject.h"
#include "SkinListCtrl.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Enters the name and presses OK.
std::function<void(CCategoryEditDlg&)> NameIt(const QString& name)
{
    return [name](CCategoryEditDlg& dialog) {
        dialog.findChild<QLineEdit*>()->setText(name);
        dialog.accept();
    };
}

class CategoryStack : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(SignIn("admin"));
        }
    }

    std::string Sql(const std::string& query) { return db->One(query); }
    std::vector<std::string> Words(int category)
    {
        std::vector<std::string> words;
        for (const auto& row : db->Rows("select wordid, wordname, wordtype, ifnull(naturalrank, '') from word "
                                        "where categoryid=" + std::to_string(category) + " order by wordid"))
            words.push_back(row[0] + " " + row[1] + " " + row[2] + " " + row[3]);
        return words;
    }
    bool TreeShows(const std::string& text)
    {
        return PumpUntil([&] {
            for (const std::string& line : TreeTexts())
                if (line.find(text) != std::string::npos && line.find_first_not_of(' ') == line.find(text))
                    return true;
            return false;
        });
    }
    // Runs 31111 on the current item; once `ready` holds while its dialog
    // is up, 31111 arrives again from the tree menu and the ribbon, then
    // the dialog is answered with `name`. A dialog of a command that got
    // through would open inside the first one: it is counted (the result)
    // and closed, so the fault fails the test instead of hanging it.
    int NestedDialogs(const std::function<bool()>& ready, const QString& name)
    {
        CCategoryEditDlg* first = nullptr;
        int nested = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CCategoryEditDlg*>(QApplication::activeModalWidget());
            if (dialog && first && dialog != first) {
                ++nested;
                dialog->reject();
            }
        });
        watch.start(5);
        bool sent = false;
        ModalAnswer<CCategoryEditDlg> answer([&](CCategoryEditDlg& edit) {
            first = &edit;
            if (!sent) {
                if (!ready())
                    return;
                ChooseFromTreeMenu(31111);
                QCoreApplication::sendPostedEvents();
                Press(31111);
                sent = true;
                return;
            }
            NameIt(name)(edit);
        });
        Press(31111);
        EXPECT_TRUE(TreeShows(name.toStdString() + "(0)"));
        EXPECT_EQ(answer.opened, 1);
        return nested;
    }
    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxCall& call : boxes.Calls())
            texts.push_back(call.text);
        return texts;
    }
};

TEST_F(CategoryStack, ANewCategoryIsStoredBelowTheSelectedOneAndShowsZero)
{
    Select("牙齿矫正");
    ModalAnswer<CCategoryEditDlg> dialog(NameIt(QStringLiteral("隐形矫正")));
    Press(31111);
    EXPECT_EQ(dialog.opened, 1);
    ASSERT_TRUE(TreeShows("隐形矫正(0)"));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(3)", "  牙齿矫正(1)", "    成人矫正(0)",
                                                     "    隐形矫正(0)"}));
    EXPECT_EQ(Sql("select concat(projectid, ' ', parentid, ' ', ismenu) from category where categoryname='隐形矫正'"),
              "1 3 1");
}

TEST_F(CategoryStack, RenamingStoresTheNameAndRetitlesTheOpenMonitorAndTheMainWindow)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    ModalAnswer<CCategoryEditDlg> dialog([](CCategoryEditDlg& edit) {
        EXPECT_EQ(edit.findChild<QLineEdit*>()->text(), QStringLiteral("种植牙"));
        NameIt(QStringLiteral("种植牙齿"))(edit);
    });
    Press(31112);
    ASSERT_TRUE(TreeShows("种植牙齿(3)"));
    EXPECT_EQ(Sql("select categoryname from category where categoryid=2"), "种植牙齿");
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("种植牙齿"));
    const QString mainTitle = QStringLiteral("种植牙齿 - ") + QString::fromUtf8(kFrameTitle);
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == mainTitle; })) << frame->windowTitle().toStdString();
}

TEST_F(CategoryStack, DeletingRemovesTheBranchOnlyAfterYes)
{
    Select("牙齿矫正");
    boxes.SetAnswer(IDNO);
    Press(31114);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"是否要删除所选分类？"}));
    const HTREEITEM deleted = Item("牙齿矫正");
    boxes.SetAnswer(IDYES);
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return TreeTexts().size() == 2; }));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(3)"}));
    EXPECT_EQ(Sql("select count(*) from category where categoryid in (3, 4)"), "0");
    EXPECT_NE(frame->Categories().CurrentItem(), deleted);
}

// Clearing a category whose monitor is closed: its words and their URLs go,
// the count follows.
TEST_F(CategoryStack, ClearingDeletesTheWordsWithTheirUrls)
{
    db->Exec("insert into urls (wordid, baiduurl) values (1, 'http://a.example/'), (4, 'http://b.example/')");
    Select("种植牙");
    QPointer<CChildFrame> monitor = dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("种植牙")));
    ASSERT_TRUE(PumpUntil([&] { return monitor && monitor->HasLoaded(); }));
    monitor->close();
    ASSERT_TRUE(PumpUntil([&] { return frame->MonitorOf(Item("种植牙")) == nullptr; }));
    boxes.SetAnswer(IDYES);
    ChooseFromTreeMenu(31116);
    ASSERT_TRUE(TreeShows("种植牙(0)"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"是否要清空选中分类关键词？"}));
    EXPECT_EQ(Sql("select count(*) from word where categoryid=2"), "0");
    EXPECT_EQ(Sql("select group_concat(wordid) from urls"), "4");
}

// The user edits the whole list: the words kept keep their id, level and
// results, the others go with their URLs, new lines come in. The answer
// reloads that category's own monitor, whichever is in front by then.
TEST_F(CategoryStack, AnImportKeepsWhatStaysAndReloadsItsOwnMonitor)
{
    db->Exec("update word set naturalrank='3' where wordid=1");
    db->Exec("insert into urls (wordid, baiduurl) values (1, 'http://a.example/'), (3, 'http://c.example/')");
    QPointer<CChildFrame> implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    ASSERT_TRUE(OpenMonitor("牙齿矫正"));
    Select("种植牙");
    ModalAnswer<CGroupUrlEditDlg> dialog([&](CGroupUrlEditDlg& edit) {
        EXPECT_EQ(edit.Edit()->toPlainText(), QStringLiteral("北京种植牙\n种植牙价格\n半口种植牙\n"));
        edit.Edit()->setPlainText(QStringLiteral("新词\n\n北京种植牙\n"));
        edit.OkButton()->click();
        frame->CategoryPane()->Tree()->SelectItem(Item("牙齿矫正"));
    });
    Press(31115);
    ASSERT_EQ(dialog.opened, 1);
    ASSERT_TRUE(TreeShows("种植牙(2)"));
    EXPECT_EQ(Words(2), (std::vector<std::string>{"1 北京种植牙 2 3", std::to_string(std::stoi(Sql(
                                                      "select max(wordid) from word"))) + " 新词 0 "}));
    EXPECT_EQ(Sql("select group_concat(wordid) from urls"), "1");
    ASSERT_TRUE(PumpUntil([&] { return implants->Model().Count() == 2; }));
    EXPECT_EQ(implants->GetKeywordText(), L"北京种植牙\n新词\n");
    EXPECT_EQ(dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("牙齿矫正")))->Model().Count(), 1);
}

TEST_F(CategoryStack, AnEmptyImportClearsTheCategory)
{
    ASSERT_TRUE(OpenMonitor("种植牙"));
    ModalAnswer<CGroupUrlEditDlg> dialog([](CGroupUrlEditDlg& edit) {
        edit.Edit()->clear();
        edit.OkButton()->click();
    });
    Press(31115);
    ASSERT_TRUE(TreeShows("种植牙(0)"));
    EXPECT_EQ(Sql("select count(*) from word where categoryid=2"), "0");
}

// The commands with text the user did not mean, or GBK cannot hold: the
// dialog refuses it and stays; cancelled then, it leaves the database as it
// was, with no '?' in place of a character.
TEST_F(CategoryStack, TextTheDialogsRefuseIsNeverStored)
{
    ASSERT_TRUE(OpenMonitor("种植牙"));
    const std::vector<std::string> words = Words(2);
    const std::string projects = Sql("select group_concat(projectname order by projectid) from project");
    // Types the text and presses OK once, then cancels.
    auto typeThenCancel = [](auto setText) {
        return [setText, typed = false](auto& dialog) mutable {
            if (!dialog.isVisible())
                return;
            if (typed)
                return dialog.CancelButton()->click();
            typed = true;
            setText(dialog);
            dialog.OkButton()->click();
        };
    };
    const QString projectNames[] = {QStringLiteral("AB😀CD"), QStringLiteral(" \u3000 "), QStringLiteral("装修\t公司")};
    for (const QString& name : projectNames) {
        ModalAnswer<CDlgProject> edit(typeThenCancel(
            [name](CDlgProject& dialog) { dialog.Edit(CDlgProject::kProjectName)->setText(name); }));
        ChooseFromTreeMenu(32788);
        ASSERT_TRUE(PumpUntil([&] { return edit.opened == 1 && !QApplication::activeModalWidget(); }));
    }
    ModalAnswer<CGroupUrlEditDlg> import(typeThenCancel([](CGroupUrlEditDlg& dialog) {
        dialog.Edit()->setPlainText(QStringLiteral("北京种植牙\n表情😀词\n"));
    }));
    Press(31115);
    ASSERT_TRUE(PumpUntil([&] { return import.opened == 1 && !QApplication::activeModalWidget(); }));

    std::vector<std::wstring> told;
    for (const MessageBoxCall& box : boxes.Calls())
        told.push_back(box.text);
    EXPECT_EQ(told, (std::vector<std::wstring>{L"“AB😀CD”中的字符“😀”无法保存（系统不支持该字符），请修改！", L"请填写项目名称！",
                                               L"“装修\t公司”中的第3个字符（U+0009）是控制字符，不能保存，请修改！",
                                               L"“表情😀词”中的字符“😀”无法保存（系统不支持该字符），请修改！"}));
    EXPECT_EQ(Words(2), words);
    EXPECT_EQ(Sql("select group_concat(projectname order by projectid) from project"), projects);
}

// The URL table is gone, so the import fails half-way: nothing of it stays.
// A recount queued behind it tells when it is over.
TEST_F(CategoryStack, AFailedImportChangesNothing)
{
    CChildFrame* monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    const std::vector<std::string> before = Words(2);
    db->Exec("insert into word (wordid, categoryid, wordname) values (10, 2, '种植牙多少钱')");
    db->Exec("rename table urls to urls_gone");
    ModalAnswer<CGroupUrlEditDlg> dialog([](CGroupUrlEditDlg& edit) {
        edit.Edit()->setPlainText(QStringLiteral("北京种植牙\n全新的词\n"));
        edit.OkButton()->click();
    });
    Press(31115);
    ASSERT_EQ(dialog.opened, 1);
    PostMessage(frame->Handle(), WM_CATEGORY_RECOUNT, 0, LPARAM(monitor->Handle()));
    ASSERT_TRUE(TreeShows("种植牙(4)"));
    db->Exec("rename table urls_gone to urls");
    std::vector<std::string> expected = before;
    expected.push_back("10 种植牙多少钱 0 ");
    EXPECT_EQ(Words(2), expected);
    EXPECT_EQ(monitor->Model().Count(), 3) << "no reload was asked for";
}

// A delete or a clear of the category's keywords waits on a locked table.
// Until it has answered, the monitor's rows still hold those keywords and an
// import started from them would store them again: it is refused. Once the
// removal answered, the import starts from what is left.
TEST_F(CategoryStack, AnImportWaitsUntilThePendingDeleteOrClearHasAnswered)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    const auto selectPriceRow = [&] {
        for (int row = 0; row < monitor->Model().Count(); ++row)
            if (monitor->Model().IdAt(row) == 2)
                monitor->List()->selectRow(row);
        return PumpUntil([&] { return frame->Ribbon()->Action(31212)->isEnabled(); });
    };
    struct Case {
        const char* removal;
        std::function<void()> remove;
        const char* statement;  // the removal's, held by the lock
        QString left;           // what the import starts from once it answered
        int leftRows;
        QString typed;          // what the user adds to it
        const char* stored;     // the category's words after the import
        const char* counted;    // the tree's text once they are counted
    };
    const Case cases[] = {
        // The delete's check of the account's rights reads the keywords'
        // projects first.
        {"delete", [&] { ASSERT_TRUE(selectPriceRow()); Press(31212); }, "select count(*) from user where userid=",
         QStringLiteral("北京种植牙\n半口种植牙\n"), 2, QStringLiteral("新词\n新词二\n"),
         "北京种植牙,半口种植牙,新词,新词二", "种植牙(4)"},
        {"clear", [&] { ChooseFromTreeMenu(31116); }, "select wordid from word where categoryid", QString(), 0,
         QStringLiteral("新词\n"), "新词", "种植牙(1)"},
    };
    boxes.SetAnswer(IDYES);
    for (const Case& step : cases) {
        SCOPED_TRACE(step.removal);
        db->Exec("lock tables word write");
        step.remove();
        ASSERT_TRUE(PumpUntil([&] { return db->Running(step.statement) == 1; }));
        QString offered;
        ModalAnswer<CGroupUrlEditDlg> dialog([&](CGroupUrlEditDlg& edit) {
            offered = edit.Edit()->toPlainText();
            edit.Edit()->setPlainText(offered + step.typed);
            edit.OkButton()->click();
        });
        Press(31115);
        EXPECT_EQ(dialog.opened, 0);
        EXPECT_EQ(boxes.Calls().back().text, L"上一操作尚未完成，请稍后再试。");

        db->Exec("unlock tables");
        ASSERT_TRUE(PumpUntil([&] { return !monitor->IsDeleting() && monitor->Model().Count() == step.leftRows; }));
        Press(31115);
        ASSERT_EQ(dialog.opened, 1);
        EXPECT_EQ(offered, step.left);
        EXPECT_TRUE(PumpUntil([&] {
            return Sql("select group_concat(wordname order by wordid) from word where categoryid=2") == step.stored;
        }));
        // The recount comes last on the frame's worker: once it shows, the
        // next lock finds the worker idle.
        ASSERT_TRUE(TreeShows(step.counted));
    }
}

// A monitor asks for its category's recount while the word table is
// locked: the UI thread goes on, and the count shows once the table is free.
TEST_F(CategoryStack, TheRecountWaitsOffTheUiThread)
{
    CChildFrame* monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    db->Exec("insert into word (categoryid, wordname) values (2, '种植牙医院')");
    db->Exec("lock tables word write");
    SendMessage(frame->Handle(), WM_CATEGORY_RECOUNT, 0, LPARAM(monitor->Handle()));
    Select("牙齿矫正");
    EXPECT_TRUE(TreeShows("种植牙(3)"));
    db->Exec("unlock tables");
    EXPECT_TRUE(TreeShows("种植牙(4)"));
}

// While the monitor's list is still on its way (the word table is locked),
// the import dialog does not open: it would offer an empty list to save.
TEST_F(CategoryStack, TheImportDialogWaitsForTheLoadedList)
{
    db->Exec("lock tables word write");
    Select("种植牙");
    CChildFrame* monitor = dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("种植牙")));
    ASSERT_TRUE(monitor);
    ModalAnswer<CGroupUrlEditDlg> dialog([](CGroupUrlEditDlg& edit) { edit.reject(); });
    Press(31115);
    EXPECT_EQ(dialog.opened, 0);
    EXPECT_FALSE(monitor->HasLoaded());
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return monitor->HasLoaded(); }));
    Press(31115);
    EXPECT_EQ(dialog.opened, 1);
}

// A query runs in the category or below it: deleting or clearing it is
// refused before anything is asked; so is importing into the category.
TEST_F(CategoryStack, DeletingOrClearingWhileAQueryRunsIsRefused)
{
    CChildFrame* running = OpenMonitor("成人矫正");
    ASSERT_TRUE(running);
    running->SetRunning(true);
    struct Case {
        const char* category;
        unsigned int command;
    };
    for (const Case& refused : {Case{"成人矫正", 31114}, Case{"成人矫正", 31116}, Case{"成人矫正", 31115},
                                Case{"牙齿矫正", 31114}, Case{"牙齿矫正", 31116}}) {
        Select(refused.category);
        MessageBoxRecorder answers(IDYES);
        ChooseFromTreeMenu(refused.command);
        ASSERT_TRUE(PumpUntil([&] { return !answers.Calls().empty(); }));
        EXPECT_EQ(answers.Calls().back().text, L"正在查询关键词，请稍候！") << refused.category << refused.command;
        EXPECT_EQ(answers.Calls().size(), 1u);
    }
    running->SetRunning(false);
    EXPECT_EQ(TreeTexts().size(), 4u);
    EXPECT_EQ(Sql("select count(*) from word where categoryid=3"), "1");
}

// The project's top item is no category: the commands that act on one
// refuse it and open nothing.
TEST_F(CategoryStack, CommandsOnTheProjectsTopItemAreRefused)
{
    Select("瑞禾口腔");
    EXPECT_TRUE(frame->MdiArea()->subWindowList().empty()) << "the top item opens no monitor";
    ModalAnswer<CCategoryEditDlg> edit([](CCategoryEditDlg& dialog) { dialog.reject(); });
    ModalAnswer<CGroupUrlEditDlg> import([](CGroupUrlEditDlg& dialog) { dialog.reject(); });
    ModalAnswer<CFingerPrtManager> fingerprints([](CFingerPrtManager& dialog) { dialog.reject(); });
    struct Case {
        unsigned int command;
        std::vector<std::wstring> boxes;  // text and caption of each
    };
    // Every command that needs a category asks for one in the same words.
    const std::vector<std::wstring> asked = {L"请选择分类！", L"Vorn"};
    for (const Case& refused : {Case{31112, asked}, Case{31114, asked}, Case{31116, asked}, Case{31115, {}},
                                Case{31117, {}}, Case{31199, asked}, Case{32111, asked}}) {
        MessageBoxRecorder answers(IDYES);
        // 31116 is in the tree menu alone; its handler is the same call.
        if (refused.command == 31116)
            SendMessage(frame->Handle(), WM_TREE_MENU_COMMAND, refused.command);
        else
            Press(refused.command);
        std::vector<std::wstring> told;
        for (const MessageBoxCall& call : answers.Calls()) {
            told.push_back(call.text);
            told.push_back(call.caption);
        }
        EXPECT_EQ(told, refused.boxes) << refused.command;
    }
    EXPECT_EQ(edit.opened + import.opened + fingerprints.opened, 0);
    EXPECT_EQ(Sql("select count(*) from category where projectid=1"), "4");
    EXPECT_EQ(Sql("select count(*) from word"), "5");
}

// The project commands of the tree menu are not built yet: whoever chooses
// them, nothing happens; for a user who is no administrator, not even a
// question.
TEST_F(CategoryStack, ProjectCommandsOfTheTreeMenuDoNothingForAnOrdinaryUser)
{
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    ASSERT_TRUE(SignIn("staff"));
    Select("家装");
    boxes.SetAnswer(IDYES);
    for (unsigned int command : {32787u, 32788u, 32789u})
        ChooseFromTreeMenu(command);
    // A command of its own behind them: its question tells they were handled.
    boxes.SetAnswer(IDNO);
    ChooseFromTreeMenu(31114);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"是否要删除所选分类？"}));
    EXPECT_EQ(Sql("select count(*) from project"), "3");
}

// A command that arrives while another one's dialog runs is dropped, not
// queued and not run again and again.
TEST_F(CategoryStack, ACommandArrivingDuringADialogIsHandledOnce)
{
    Select("种植牙");
    EXPECT_EQ(NestedDialogs([] { return true; }, QStringLiteral("种植牙费用")), 0);
    EXPECT_EQ(Sql("select count(*) from category where categoryname='种植牙费用'"), "1");
}

// The same when a delete's answer came in while the dialog was up.
TEST_F(CategoryStack, ACommandArrivingAfterADeleteAnsweredDuringADialogIsDropped)
{
    Select("成人矫正");
    db->Exec("lock tables category write");
    boxes.SetAnswer(IDYES);
    Press(31114);
    Select("种植牙");
    bool unlocked = false;
    const int nested = NestedDialogs(
        [&] {
            if (!unlocked)
                db->Exec("unlock tables");
            unlocked = true;
            return Item("成人矫正") == kNoTreeItem;
        },
        QStringLiteral("种植牙费用"));
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(Sql("select count(*) from category where categoryname='种植牙费用'"), "1");
}

// Selecting a category whose monitor is open brings it to the front; an
// entry whose window has gone counts as no monitor, and a new one opens.
TEST_F(CategoryStack, SelectingRaisesTheOpenMonitorOrOpensANewOne)
{
    QPointer<CChildFrame> implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    ASSERT_TRUE(OpenMonitor("牙齿矫正"));
    Select("种植牙");
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), implants.data());
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);

    delete implants.data();
    Select("牙齿矫正");
    CChildFrame* reopened = OpenMonitor("种植牙");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), reopened);
}

// The user picks another category before the monitor just opened has told
// the frame it is in front: that late word does not pull the tree back, the
// latest pick holds.
TEST_F(CategoryStack, ACategoryPickedWhileTheLastOneIsStillComingToTheFrontHolds)
{
    const HTREEITEM adults = Item("成人矫正");
    const HTREEITEM implants = Item("种植牙");
    // Handled at once, as the first pick is; its monitor's activation waits in the queue.
    SendMessage(frame->Handle(), WM_CATEGORY_TREE_SELECTED, WPARAM(adults));
    frame->CategoryPane()->Tree()->SelectItem(implants);
    const auto settled = [&] {
        return frame->Categories().CurrentItem() == implants && frame->MonitorOf(implants) &&
               frame->MdiArea()->activeSubWindow() == frame->MonitorOf(implants);
    };
    ASSERT_TRUE(PumpUntil(settled));
    PumpUntil([] { return false; }, 300);  // whatever was still queued arrives
    EXPECT_TRUE(settled());
    EXPECT_EQ(frame->CategoryPane()->Tree()->GetSelectedItem(), implants);
}

// The user closes a monitor's tab and at once picks its category again:
// the closing window counts as gone, and a new monitor opens in front.
TEST_F(CategoryStack, ACategoryPickedAgainRightAfterItsMonitorClosedOpensANewOne)
{
    QPointer<CChildFrame> closing = OpenMonitor("种植牙");
    ASSERT_TRUE(closing);
    ASSERT_TRUE(OpenMonitor("牙齿矫正"));
    closing->close();
    Select("种植牙");
    ASSERT_TRUE(PumpUntil([&] { return closing.isNull(); }));
    CChildFrame* reopened = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        reopened = dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("种植牙")));
        return reopened && reopened->isVisible() && reopened->HasLoaded();
    }));
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), reopened);
}

// The frame's side of the dialogs: the category and the session take what
// the database stored.
TEST_F(CategoryStack, FingerprintsAndGroupUrlsAreStoredForTheCategoryAndTheProject)
{
    Select("种植牙");
    ModalAnswer<CFingerPrtManager> fingerprints(CheckOnlyFingerprint(2));
    Press(31199);
    ASSERT_EQ(fingerprints.opened, 1);
    ASSERT_TRUE(PumpUntil(
        [&] { return frame->Categories().Model().Find(Item("种植牙"))->arrfingerprint == std::string("3"); }));
    EXPECT_EQ(Sql("select arrfingerprint from category where categoryid=2"), "3");

    ModalAnswer<CGroupUrlEditDlg> urls([](CGroupUrlEditDlg& dialog) {
        if (!dialog.IsLoaded())
            return;
        EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("ruihekq.com\nruihe-dental.cn"));
        dialog.Edit()->setPlainText(QStringLiteral("ruihekq.com\nruihe.example"));
        dialog.OkButton()->click();
    });
    Press(34111);
    ASSERT_EQ(urls.opened, 1);
    ASSERT_TRUE(PumpUntil([&] { return frame->Session().groupUrls == "ruihekq.com\nruihe.example"; }));
    EXPECT_EQ(Sql("select groupurl from project where projectid=1"), "ruihekq.com\nruihe.example");
    EXPECT_TRUE(boxes.Calls().empty());
}

// What the frame tells the user, command by command.
TEST_F(CategoryStack, TheFramesMessages)
{
    struct Case {
        const char* category;  // selected first; null: none
        unsigned int command;
        std::wstring text;
        std::wstring caption;
    };
    ASSERT_TRUE(OpenMonitor("成人矫正"));
    for (const Case& told : {Case{"瑞禾口腔", 32839, L"请添加关键词！", L" 提示"},
                             Case{"成人矫正", 32839, L"请添加关键词！", L" 提示"},
                             Case{"瑞禾口腔", 31199, L"请选择分类！", L"Vorn"}}) {
        Select(told.category);
        MessageBoxRecorder answers;
        Press(told.command);
        ASSERT_EQ(answers.Calls().size(), 1u) << told.command;
        EXPECT_EQ(answers.Calls()[0].text, told.text);
        EXPECT_EQ(answers.Calls()[0].caption, told.caption);
    }

    // Signed out, the tree menu still reaches the frame.
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    MessageBoxRecorder signedOut;
    ChooseFromTreeMenu(31111);
    ASSERT_TRUE(PumpUntil([&] { return !signedOut.Calls().empty(); }));
    EXPECT_EQ(signedOut.Calls()[0].text, L"请确认账户信息后账号！");
}

// A user whose projects are not in the database is signed in without a
// tree: the commands that need a project say so.
TEST_F(CategoryStack, WithoutAProjectTheCommandsSaySo)
{
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    db->Exec("insert into user (userid, pwd, isadmin, realname, departmentid, projectincharge) values "
             "('ghost', 'x', 0, '', 2, '7')");
    EXPECT_FALSE(SignIn("ghost"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"请添加集团项目"}));
    ASSERT_TRUE(frame->IsSignedIn());

    MessageBoxRecorder answers;
    Press(34111);
    ModalAnswer<CCategoryEditDlg> dialog(NameIt(QStringLiteral("新分类")));
    ChooseFromTreeMenu(31111);
    ASSERT_TRUE(PumpUntil([&] { return answers.Calls().size() == 3; }));
    std::vector<std::wstring> texts;
    for (const MessageBoxCall& call : answers.Calls())
        texts.push_back(call.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"没有可操作的项目", L"没有可用项目列表，请联系管理员！", L"没有可用工程"}));
    EXPECT_EQ(Sql("select count(*) from category where categoryname='新分类'"), "0");
}

// The start checks of a query, through the ribbon: the frame hands the
// monitor the project's group URLs and the category's fingerprint names,
// and the monitor names what is missing.
TEST_F(CategoryStack, TheStartChecksThroughTheRibbon)
{
    struct Case {
        const char* setup;
        const char* category;
        std::wstring told;
    };
    for (const Case& check : {
             Case{"update project set groupurl='' where projectid=1", "种植牙", L"请配置集团网址"},
             Case{"update category set arrfingerprint='' where categoryid=2", "种植牙", L"请配置信息指纹"},
             Case{"update category set arrfingerprint=' 9, x,0' where categoryid=2", "种植牙", L"请配置信息指纹"},
             Case{"update category set arrfingerprint='3' where categoryid=4", "成人矫正", L"请导入关键词！"},
         }) {
        SCOPED_TRACE(check.setup);
        db->Exec(check.setup);
        Press(34113);
        ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, 60000));
        CChildFrame* monitor = OpenMonitor(check.category);
        ASSERT_TRUE(monitor);
        MessageBoxRecorder answers;
        Press(32111);
        ASSERT_EQ(answers.Calls().size(), 1u);
        EXPECT_EQ(answers.Calls()[0].text, check.told);
        EXPECT_FALSE(monitor->IsRunning());
        db->Exec("update project set groupurl='ruihekq.com' where projectid=1");
        db->Exec("update category set arrfingerprint='1,2' where categoryid=2");
    }
}

} // namespace
