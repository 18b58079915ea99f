// Every way text the user types or imports reaches the database, given a
// text GBK cannot hold: each refuses it with a box that names the text and
// the character, and takes nothing (the dialog stays open; an import into
// the keyword dialog leaves its edit as it was, one into the query sheet
// leaves its edit empty). The user dialog loads its projects, hence the
// stack.
#include "BoxPicture.h"
#include "CategoryEditDlg.h"
#include "CodePage.h"
#include "DepartmentDialogs.h"
#include "DlgAddUser.h"
#include "DlgProject.h"
#include "FrameWrites.h"
#include "GroupUrlEditDlg.h"
#include "HighColorPropertySheet.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "PumpUntil.h"
#include "RuleEdit.h"
#include "ScratchDatabase.h"
#include "SerialWorker.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// What the refusals name: the line holding the character, and the character.
std::wstring Refusal(const std::wstring& line)
{
    // Builds the expected box text by quoting the offending line inside the fixed message. For
    // example, Refusal(L"分类😀") is what CategoryName expects, and the department and user entries
    // put a field label in front of it.
    return L"“" + line + L"”中的字符“😀”无法保存（系统不支持该字符），请修改！";
}

// Declared ahead so that Entry can hold a pointer to a TypedText member.
class TypedText;

// One row of the parameterised suite: a label for the test name, the member that drives one entry
// path, and the box text expected.
struct Entry {
    const char* label;
    // Enters the text as the user does; true when nothing was taken.
    bool (TypedText::*enter)();
    // The whole text that the single recorded box must show.
    std::wstring told;

    // gtest prints parameters through PrintTo; printing only the label keeps failure output
    // readable instead of a raw member pointer.
    friend void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.label; }
};

// Each public member drives one dialog or import path and reports whether the text was refused;
// the parameter's member pointer picks one member per test instance.
class TypedText : public ::testing::TestWithParam<Entry> {
public:
    bool ProjectName()
    {
        CDlgProject dialog;
        dialog.show();
        dialog.Edit(CDlgProject::kProjectName)->setText(QStringLiteral("AB😀CD"));
        return StaysOpen(dialog, dialog.OkButton());
    }
    bool ProjectComment()
    {
        CDlgProject dialog;
        dialog.show();
        // The name is valid GBK, so a refusal can only come from the comment field.
        dialog.Edit(CDlgProject::kProjectName)->setText(QStringLiteral("华东区"));
        dialog.Edit(CDlgProject::kComment)->setText(QStringLiteral("备注😀"));
        return StaysOpen(dialog, dialog.OkButton());
    }
    bool CategoryName()
    {
        CCategoryEditDlg dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("分类😀"));
        // Clicks the first push button found among the dialog's children.
        return StaysOpen(dialog, dialog.findChildren<QPushButton*>().front());
    }
    bool DepartmentName()
    {
        CAddDepartment dialog(nullptr, writes_, 1);
        dialog.show();
        dialog.NameEdit()->setText(QStringLiteral("部门😀"));
        return StaysOpen(dialog, dialog.OkButton());
    }
    bool UserName()
    {
        // Department 1 is the row that SetUp inserts.
        UserRecord user{};
        user.departmentid = 1;
        CDlgAddUser dialog(nullptr, writes_, CDlgAddUser::kAdd, user);
        // The project list is read below, so the test waits while events are pumped; if loading
        // never finishes, the entry returns false and fails.
        if (!PumpUntil([&] { return dialog.ProjectsLoaded(); }))
            return false;
        dialog.EditBox(CDlgAddUser::kLoginName)->setText(QStringLiteral("sunyue"));
        // The other fields get plain values, so only the real-name field holds the emoji; its
        // refusal is expected with a field label in front.
        for (auto edit : {CDlgAddUser::kPassword, CDlgAddUser::kPasswordAgain})
            dialog.EditBox(edit)->setText(QStringLiteral("Pw-1"));
        dialog.EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("孙😀"));
        dialog.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("13800000000"));
        dialog.EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("12345"));
        // Ticks the first listed project; SetUp inserts only one.
        dialog.ProjectList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.show();
        return StaysOpen(dialog, dialog.OkButton());
    }
    bool TypedKeywords()
    {
        CGroupUrlEditDlg dialog;
        dialog.SetTitle(CGroupUrlEditDlg::kKeywordTitle);
        dialog.OnInitDialog();
        dialog.show();
        // Only the second line holds the emoji, and the refusal names just that line, not the
        // whole text.
        dialog.Edit()->setPlainText(QStringLiteral("种植牙\n表情😀词\n"));
        return StaysOpen(dialog, dialog.OkButton());
    }
    // Both import paths go through KeywordsFrom, which passes only if the edit is unchanged.
    bool KeywordsFromATextFile() { return KeywordsFrom(TextFile()); }
    bool KeywordsFromAWorkbook() { return KeywordsFrom(Workbook("关键词")); }
    bool GroupUrls()
    {
        // The group-URL mode, without its load: the text is the user's.
        CGroupUrlEditDlg dialog;
        dialog.SetTitle(CGroupUrlEditDlg::kGroupUrlTitle);
        dialog.show();
        dialog.Edit()->setPlainText(QStringLiteral("ruihe.example\n表情😀词.example"));
        return StaysOpen(dialog, dialog.OkButton());
    }
    bool RuleName()
    {
        CRuleEdit editor;
        // Only the first argument holds the emoji, so the refusal names the rule name.
        editor.SetEditMode(L"规则😀", L"100*5*3*10|80*4*2*10|60*3*1*5|");
        editor.OnInitDialog();
        editor.show();
        return StaysOpen(editor, editor.OkButton());
    }
    bool InclusionUrls()
    {
        CHighColorPropertySheet sheet(QStringLiteral("收录查询"), nullptr);
        sheet.OnInitDialog();
        sheet.show();
        // A mixed list: the refusal names only the second line.
        sheet.UrlPage()->UrlEdit()->SetText(L"http://a.example/\n表情😀词");
        return StaysOpen(sheet, sheet.OkButton());
    }
    bool InclusionKeywords()
    {
        // Opens on the rank page; the URLs are plain, so only the keyword edit holds the emoji.
        CHighColorPropertySheet sheet(QStringLiteral("收录查询"), nullptr, CHighColorPropertySheet::kRankPage);
        sheet.OnInitDialog();
        sheet.show();
        sheet.RankPage()->UrlEdit()->SetText(L"http://a.example/\nhttp://b.example/");
        sheet.RankPage()->KeywordEdit()->SetText(L"种植牙\n表情😀词");
        return StaysOpen(sheet, sheet.OkButton());
    }
    bool InclusionUrlsFromATextFile()
    {
        CPropertyPageNomal page;
        page.UrlEdit()->SetText(L"http://old.example/");
        page.ImportFile(TextFile());
        // Passes when the edit is empty afterwards: the preset URL is gone and none of the file's
        // lines were taken.
        return page.UrlEdit()->Text().empty();
    }
    bool InclusionUrlsAndKeywordsFromAWorkbook()
    {
        CPropertyPageRank page;
        page.UrlEdit()->SetText(L"http://old.example/");
        page.KeywordEdit()->SetText(L"旧词");
        const std::string path = dir_ / "ranked.xlsx";
        // Each column starts with a header row; only the last keyword holds the emoji, yet both
        // edits must end empty.
        WriteXlsx(path, {MakeSheet("Sheet1", {TextColumn(0, {"网址", "http://a.example/", "http://b.example/"}),
                                              TextColumn(1, {"关键词", "种植牙", "表情😀词"})})});
        page.ImportFile(Ansi(path));
        return page.UrlEdit()->Text().empty() && page.KeywordEdit()->Text().empty();
    }

protected:
    void SetUp() override
    {
        REQUIRE_STACK(env);
        // Each test gets its own scratch database; project 1 and department 1 are the rows that
        // UserName and DepartmentName rely on.
        db_ = std::make_unique<ScratchDatabase>(env);
        db_->Exec("insert into project (projectid, projectname) values (1, '一号')");
        db_->Exec("insert into department (ID, departmentname, parentid) values (1, '总经办', 0)");
        // The worker must be running before writes_ queues anything; the assertion stops the test
        // if it cannot start.
        ASSERT_TRUE(worker_.Start());
    }
    // Joins the worker and lets its backlog finish before the members, the database among them,
    // are destroyed.
    void TearDown() override { worker_.Join(SerialWorker::kFinishBacklog); }

    // Every message box call made during the test, in order.
    const std::vector<MessageBoxCall>& Boxes() const { return boxes_.Calls(); }

private:
    // Clicks OK; true when the dialog refused and stays open.
    bool StaysOpen(QDialog& dialog, QPushButton* ok)
    {
        ok->click();
        // Pumps until the dialog hides or a box appears; the PumpUntil result is ignored because
        // the next line checks the state directly.
        PumpUntil([&] { return !dialog.isVisible() || !Boxes().empty(); });
        // A dialog that closed or was accepted counts as having taken the text.
        return dialog.isVisible() && dialog.result() != QDialog::Accepted;
    }

    bool KeywordsFrom(const std::string& path)
    {
        CGroupUrlEditDlg dialog;
        dialog.SetTitle(CGroupUrlEditDlg::kKeywordTitle);
        // Preset text plus a typed line make the before state; a refused import must leave both
        // exactly as they were.
        dialog.SetText(L"旧词");
        dialog.OnInitDialog();
        dialog.Edit()->appendPlainText(QStringLiteral("新打的词"));
        const QString before = dialog.Edit()->toPlainText();
        dialog.ImportFile(path);
        return dialog.Edit()->toPlainText() == before;
    }

    // Turns the UTF-8 path into the ANSI code page form that the import calls receive.
    static std::string Ansi(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

    std::string TextFile()
    {
        const std::string path = dir_ / "list.txt";
        // The emoji line has surrounding spaces and a CRLF ending, yet the expected refusal names
        // it trimmed, as 表情😀词.
        WriteFile(path, "http://a.example/\n 表情😀词 \r\n");
        return Ansi(path);
    }
    std::string Workbook(const char* title)
    {
        const std::string path = dir_ / "list.xlsx";
        // The first cell is the title row, then two keywords; only the second keyword holds the
        // emoji.
        WriteXlsx(path, {MakeSheet("Sheet1", {TextColumn(0, {title, "种植牙", "表情😀词"})})});
        return Ansi(path);
    }

    // Held by pointer so that it is created in SetUp, after REQUIRE_STACK provides env.
    std::unique_ptr<ScratchDatabase> db_;
    SerialWorker worker_;
    LogLineQueue log_;
    // Declared after worker_ and log_, so both exist before this member is constructed from them.
    FrameWrites writes_{worker_, 0, log_};
    MessageBoxRecorder boxes_;
    TempFolder dir_;
};

// Every entry must both keep the dialog or edit as it was and raise exactly one box with the
// expected text.
TEST_P(TypedText, OutsideGbkIsRefusedByNameAndNothingIsTaken)
{
    const Entry& entry = GetParam();
    EXPECT_TRUE((this->*entry.enter)());
    // An assertion, so that index 0 is never read from an empty list.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, entry.told);
}

INSTANTIATE_TEST_SUITE_P(
    EachEntry, TypedText,
    ::testing::Values(
        Entry{"ProjectName", &TypedText::ProjectName, Refusal(L"AB😀CD")},
        Entry{"ProjectComment", &TypedText::ProjectComment, Refusal(L"备注😀")},
        Entry{"CategoryName", &TypedText::CategoryName, Refusal(L"分类😀")},
        Entry{"DepartmentName", &TypedText::DepartmentName, L"部门名称" + Refusal(L"部门😀")},
        Entry{"UserName", &TypedText::UserName, L"真实姓名" + Refusal(L"孙😀")},
        Entry{"TypedKeywords", &TypedText::TypedKeywords, Refusal(L"表情😀词")},
        Entry{"KeywordsFromATextFile", &TypedText::KeywordsFromATextFile, Refusal(L"表情😀词")},
        Entry{"KeywordsFromAWorkbook", &TypedText::KeywordsFromAWorkbook, Refusal(L"表情😀词")},
        Entry{"GroupUrls", &TypedText::GroupUrls, Refusal(L"表情😀词.example")},
        Entry{"RuleName", &TypedText::RuleName, Refusal(L"规则😀")},
        Entry{"InclusionUrls", &TypedText::InclusionUrls, Refusal(L"表情😀词")},
        Entry{"InclusionKeywords", &TypedText::InclusionKeywords, Refusal(L"表情😀词")},
        Entry{"InclusionUrlsFromATextFile", &TypedText::InclusionUrlsFromATextFile, Refusal(L"表情😀词")},
        Entry{"InclusionUrlsAndKeywordsFromAWorkbook", &TypedText::InclusionUrlsAndKeywordsFromAWorkbook,
              Refusal(L"表情😀词")}),
    [](const ::testing::TestParamInfo<Entry>& test) { return std::string(test.param.label); });

// The refusal as the user meets it, over the project dialog (build folder:
// artefacts/text-outside-gbk.png).
TEST(TypedTextScreenshot, TheRefusalNamesTheTextOverItsDialog)
{
    CDlgProject dialog;
    dialog.SetCaption(L"修改项目");
    dialog.OnInitDialog();
    dialog.show();
    dialog.Edit(CDlgProject::kProjectName)->setText(QStringLiteral("AB😀CD"));
    // Captures the box raised by the click as an image; a null image means no box appeared.
    const QImage box = BoxPicture([&] { dialog.OkButton()->click(); });
    ASSERT_FALSE(box.isNull());
    // The dialog, a 10-pixel gap, then the box, at the taller height; a 400x300 dialog and a
    // 320x150 box give a 730x300 canvas.
    QImage shot(dialog.width() + box.width() + 10, std::max(dialog.height(), box.height()), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, dialog.grab());
    painter.drawImage(dialog.width() + 10, 0, box);
    painter.end();
    // Still visible after the click means the refusal kept the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    // Creates the artefact folder if it is absent, so that the save can succeed.
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/text-outside-gbk.png")));
}

} // namespace
