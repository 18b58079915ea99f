// Every write of the main frame's category, keyword and project commands
// against a database that refuses it (a trigger that signals, or a row
// deleted behind the program's back): the user is told in a box what was not
// saved and why, the log pane says the same, and what the program shows
// stays as the database has it.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryEditDlg.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "CodePage.h"
#include "DlgProject.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ProgressDlg.h"
#include "ProjectManagerFram.h"
#include "SkinListCtrl.h"
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kPatience = 60000;

std::string Joined(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end());
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ";") + item;
    return joined;
}

// The items of a list joined by Joined, in its order.
std::string Sorted(const std::string& list)
{
    std::vector<std::string> items;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return Joined(items);
}

std::string Utf8(const std::string& ansi) { return codepage::WideToUtf8(codepage::AnsiToWide(ansi)); }

class RefusedWrites;

// What the program shows of what the write would have changed.
enum class Shown { kCategories, kKeywords, kGroupUrls, kProjects };

struct RefusedWrite {
    const char* label;
    const char* refusedOn;  // the statement a trigger refuses, or null
    const char* dropped;    // else the row deleted behind the program's back
    void (RefusedWrites::*command)();
    const wchar_t* what;  // the write, as the box and the log name it
    const wchar_t* reason;
    const wchar_t* logged;  // the log's reason, when it says more than the box
    Shown shown;
    const char* expected;  // what the program shows once it was told, items separated by ";"

    friend void PrintTo(const RefusedWrite& write, std::ostream* out) { *out << write.label; }
};

// The administrator signed in, with the projects window open.
class RefusedWrites : public SessionFixture, public ::testing::WithParamInterface<RefusedWrite> {
public:
    void NewCategory()
    {
        Select("牙齿矫正");
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("隐形矫正")));
        Press(31111);
        EXPECT_EQ(dialog.opened, 1);
    }
    void RenameCategory()
    {
        Select("种植牙");
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("种植牙齿")));
        Press(31112);
        EXPECT_EQ(dialog.opened, 1);
    }
    void DeleteCategory()
    {
        Select("成人矫正");
        Press(31114);
    }
    void ClearKeywords()
    {
        Select("种植牙");
        ChooseFromTreeMenu(31116);
    }
    void ImportKeywords()
    {
        Select("种植牙");
        ModalAnswer<CGroupUrlEditDlg> dialog([](CGroupUrlEditDlg& edit) {
            edit.Edit()->setPlainText(QStringLiteral("北京种植牙\n新词\n"));
            edit.OkButton()->click();
        });
        Press(31115);
        EXPECT_EQ(dialog.opened, 1);
    }
    void ChooseFingerprints()
    {
        Select("种植牙");
        ModalAnswer<CFingerPrtManager> dialog(CheckOnlyFingerprint(2));
        Press(31199);
        EXPECT_EQ(dialog.opened, 1);
    }
    void EditGroupUrls()
    {
        ModalAnswer<CGroupUrlEditDlg> dialog(GroupUrlsSetTo(QStringLiteral("ruihe.example")));
        Press(34111);
        EXPECT_EQ(dialog.opened, 1);
    }
    void NewProject()
    {
        ModalAnswer<CDlgProject> dialog(ProjectNamed(QStringLiteral("华东区推广")));
        Press(32787);
        EXPECT_EQ(dialog.opened, 1);
    }
    void EditProject()
    {
        ModalAnswer<CDlgProject> dialog(ProjectNamed(QStringLiteral("瑞禾口腔总院")));
        ChooseFromTreeMenu(32788);
        ASSERT_TRUE(PumpUntil([&] { return dialog.opened == 1; }));
    }
    void DeleteProject() { ChooseFromTreeMenu(32789); }
    // 种植牙价格 is deleted behind the program's back; its level changes.
    void RaiseLevel()
    {
        CChildFrame* monitor = Monitor();
        ASSERT_TRUE(monitor);
        CSkinListCtrl* list = monitor->List();
        for (int row = 0; row < monitor->Model().Count(); ++row)
            if (monitor->Model().IdAt(row) == 2)
                list->selectRow(row);
        ASSERT_EQ(list->SelectedIds(), std::vector<int>{2});
        PostMessage(monitor->Handle(), WM_LIST_SET_LEVEL_HIGH);
    }

protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SignIn("admin"));
        ASSERT_TRUE(OpenMonitor("种植牙"));
        frame->Ribbon()->SetActiveCategory(5);
        ASSERT_TRUE(PumpUntil([&] {
            projects = dynamic_cast<CProjectManagerFram*>(frame->MdiArea()->activeSubWindow());
            return projects && projects->Tree()->topLevelItemCount() == 3;
        }));
        boxes.SetAnswer(IDYES);
    }

    static std::function<void(CCategoryEditDlg&)> Named(const QString& name)
    {
        return [name](CCategoryEditDlg& dialog) {
            dialog.findChild<QLineEdit*>()->setText(name);
            dialog.accept();
        };
    }
    static std::function<void(CDlgProject&)> ProjectNamed(const QString& name)
    {
        return [name](CDlgProject& dialog) {
            if (!dialog.isVisible())
                return;
            dialog.Edit(CDlgProject::kProjectName)->setText(name);
            dialog.OkButton()->click();
        };
    }
    CChildFrame* Monitor() const { return dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("种植牙"))); }

    std::string ShownNow(Shown shown) const
    {
        std::vector<std::string> items;
        switch (shown) {
        case Shown::kCategories:
            for (std::string line : TreeTexts()) {
                line.erase(0, line.find_first_not_of(' '));
                line.erase(std::min(line.find('('), line.size()));
                const CategoryInfo* category = frame->Categories().Model().Find(Item(line));
                items.push_back(line + "[" + (category ? Utf8(category->arrfingerprint) : "?") + "]");
            }
            break;
        case Shown::kKeywords:
            if (CChildFrame* monitor = Monitor())
                for (const KeywordRow& row : monitor->Model().Rows())
                    items.push_back(Utf8(row.wordname) + ":" + std::to_string(row.wordtype));
            break;
        case Shown::kGroupUrls:
            items.push_back(frame->Session().groupUrls);
            break;
        case Shown::kProjects:
            for (int row = 0; row < projects->Tree()->topLevelItemCount(); ++row)
                items.push_back(projects->Tree()->topLevelItem(row)->text(0).toStdString());
            break;
        }
        return Joined(items);
    }

    CProjectManagerFram* projects = nullptr;
};

TEST_P(RefusedWrites, AreToldLoggedAndLeaveWhatIsShownAsStored)
{
    const RefusedWrite& write = GetParam();
    db->Exec(write.refusedOn ? std::string("create trigger refuse ") + write.refusedOn +
                                   " for each row signal sqlstate '45000' set message_text = 'refused'"
                             : std::string(write.dropped));
    (this->*write.command)();
    const std::wstring told = std::wstring(write.what) + L"失败：\n" + write.reason;
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && boxes.Calls().back().text == told; }, kPatience))
        << (boxes.Calls().empty() ? std::string("no box") : QString::fromStdWString(boxes.Calls().back().text).toStdString());
    EXPECT_EQ(boxes.Calls().back().caption, L"Vorn");
    const std::wstring logged = std::wstring(write.what) + L"失败------" + (write.logged ? write.logged : write.reason);
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(logged); }, kPatience)) << QString::fromStdWString(logged).toStdString();
    EXPECT_TRUE(PumpUntil([&] { return ShownNow(write.shown) == Sorted(write.expected); }, kPatience))
        << ShownNow(write.shown);
}

constexpr char kCategories[] = "成人矫正[];牙齿矫正[3];瑞禾口腔[];种植牙[1,2]";
constexpr char kKeywords[] = "半口种植牙:0;北京种植牙:2;种植牙价格:1";
constexpr char kProjects[] = "别人的项目;瑞禾口腔;第二项目";
INSTANTIATE_TEST_SUITE_P(
    EachCommand, RefusedWrites,
    ::testing::Values(
        RefusedWrite{"NewCategory", "before insert on category", nullptr, &RefusedWrites::NewCategory, L"新建分类“隐形矫正”",
                     L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"RenameCategory", "before update on category", nullptr, &RefusedWrites::RenameCategory,
                     L"将分类“种植牙”改名为“种植牙齿”", L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"DeleteCategory", "before delete on category", nullptr, &RefusedWrites::DeleteCategory, L"删除分类“成人矫正”",
                     L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"ClearKeywords", "before delete on word", nullptr, &RefusedWrites::ClearKeywords,
                     L"清空分类“种植牙”的关键词", L"refused", nullptr, Shown::kKeywords, kKeywords},
        RefusedWrite{"ImportKeywords", "before insert on word", nullptr, &RefusedWrites::ImportKeywords,
                     L"导入分类“种植牙”的关键词", L"refused", nullptr, Shown::kKeywords, kKeywords},
        RefusedWrite{"ChooseFingerprints", "before update on category", nullptr, &RefusedWrites::ChooseFingerprints,
                     L"保存分类“种植牙”的信息指纹", L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"EditGroupUrls", "before update on project", nullptr, &RefusedWrites::EditGroupUrls,
                     L"保存项目“瑞禾口腔”的集团网址", L"refused", nullptr, Shown::kGroupUrls,
                     "ruihekq.com\nruihe-dental.cn"},
        RefusedWrite{"NewProject", "before insert on project", nullptr, &RefusedWrites::NewProject, L"新建项目“华东区推广”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"EditProject", "before update on project", nullptr, &RefusedWrites::EditProject, L"修改项目“瑞禾口腔”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"DeleteProject", "before delete on project", nullptr, &RefusedWrites::DeleteProject, L"删除项目“瑞禾口腔”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"RaiseLevel", nullptr, "delete from word where wordid=2", &RefusedWrites::RaiseLevel, L"修改关键词重要级别",
                     L"关键词已不存在", L"种植牙价格：关键词已不存在", Shown::kKeywords, "半口种植牙:0;北京种植牙:2"}),
    [](const ::testing::TestParamInfo<RefusedWrite>& test) { return std::string(test.param.label); });

} // namespace
