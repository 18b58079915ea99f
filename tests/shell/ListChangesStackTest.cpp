// The list dialogs of the main frame (keyword import, group URLs,
// fingerprints) against the real database while another connection, or the
// user's own earlier write, changes the same list: only what the user
// changed in the dialog is written, so the other change stays.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "ChildFrame.h"
#include "CodePage.h"
#include "ExportedKeywords.h"
#include "FileDialog.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "KeywordModel.h"
#include "Messages.h"
#include "SheetFixtures.h"
#include "StepBounds.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kPatience = step_bounds::kDatabaseStep.count();

class ListChanges : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(SignIn("admin"));
        }
    }

    std::string Words() { return db->One("select group_concat(wordname order by wordid) from word where categoryid=2"); }
    std::string GroupUrls() { return db->One("select groupurl from project where projectid=1"); }

    // Opens the list dialog of the command (31115 the import into the
    // current category, 34111 the group URLs), runs `meanwhile` once it has
    // loaded and answers it with `edit` applied to the text it offered (kept
    // in `offered`).
    void EditList(unsigned int command, const std::function<QString(const QString&)>& edit,
                  const std::function<void()>& meanwhile = [] {})
    {
        AnswerList(command, [&](CGroupUrlEditDlg& shown) {
            meanwhile();
            shown.Edit()->setPlainText(edit(offered));
        });
    }

    // Opens the list dialog of the command and, once it has loaded, keeps
    // the text it offered in `offered`, runs `answer` on it and clicks OK.
    void AnswerList(unsigned int command, const std::function<void(CGroupUrlEditDlg&)>& answer)
    {
        ModalAnswer<CGroupUrlEditDlg> dialog([&](CGroupUrlEditDlg& shown) {
            if (!shown.IsLoaded())
                return;
            offered = shown.Edit()->toPlainText();
            answer(shown);
            shown.OkButton()->click();
        });
        Press(command);
        EXPECT_EQ(dialog.opened, 1);
    }

    QString offered;
};

std::string Utf8(const std::wstring& text) { return codepage::WideToUtf8(text); }

std::wstring Repeated(const std::wstring& piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// While the dialogs are up another connection adds a keyword (and a second
// copy of one the user takes out) and a group URL. Both additions stay; the
// line both changed ends as the user left it (gone), and the log says so.
TEST_F(ListChanges, WhatAnotherConnectionAddedWhileTheDialogWasUpStays)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    EditList(31115, [](const QString& shown) { return QString(shown).remove(QStringLiteral("种植牙价格\n")) + "新词\n"; },
             [&] { db->Exec("insert into word (categoryid, wordname) values (2, '别人的词'), (2, '种植牙价格')"); });
    EXPECT_EQ(offered.split('\n', Qt::SkipEmptyParts).size(), 3);
    EXPECT_TRUE(PumpUntil([&] { return Words() == "北京种植牙,半口种植牙,别人的词,新词"; }, kPatience)) << Words();
    EXPECT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 4; }, kPatience));
    const std::wstring logged = L"导入分类“种植牙”的关键词：“种植牙价格”在此期间也被他人改过，已按您的修改保存";
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(logged); }));
    EXPECT_TRUE(LogHas(codepage::WideToUtf8(logged))) << "the log file, in UTF-8";

    EditList(34111, [](const QString& shown) { return shown + "\nfirst.example"; },
             [&] { db->Exec("update project set groupurl=concat(groupurl, '\\nother.example') where projectid=1"); });
    EXPECT_EQ(offered, QStringLiteral("ruihekq.com\nruihe-dental.cn"));
    const std::string both = "ruihekq.com\nruihe-dental.cn\nfirst.example\nother.example";
    EXPECT_TRUE(PumpUntil([&] { return frame->Session().groupUrls == both; }, kPatience)) << frame->Session().groupUrls;
    EXPECT_EQ(GroupUrls(), both);
    EXPECT_TRUE(boxes.Calls().empty());
}

// The category's keywords in the dialog, a workbook it refuses, OK: the
// edit still holds the keywords, so the write removes none. A later import
// (the writes run in order) shows the first one has run.
TEST_F(ListChanges, ARefusedImportThenOkKeepsTheCategorysKeywords)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    TempFolder files;
    WriteXlsx(files / "list.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"关键词", "新词", "表情😀词"})})});
    FileDialogRecorder chosen(QString::fromStdString(files / "list.xlsx"));
    AnswerList(31115, [](CGroupUrlEditDlg& shown) { shown.ExcelButton()->click(); });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"“表情😀词”中的字符“😀”无法保存（系统不支持该字符），请修改！");
    const QString first = offered;

    EditList(31115, [](const QString& shown) { return shown + "新词\n"; });
    EXPECT_TRUE(PumpUntil([&] { return Words() == "北京种植牙,种植牙价格,半口种植牙,新词"; }, kPatience)) << Words();
    EXPECT_EQ(offered, first);
    EXPECT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 4; }, kPatience));
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// An import waits on the locked word table; a second import, opened
// meanwhile, offers the three words the monitor still shows. Once the table
// is free, both new words are stored.
TEST_F(ListChanges, AnImportOpenedWhileTheLastOneWaitsKeepsItsWords)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    db->Exec("lock tables word write");
    EditList(31115, [](const QString& shown) { return shown + "新词一\n"; });
    ASSERT_TRUE(PumpUntil([&] { return db->Running("select wordid, wordname from word") == 1; }, kPatience));
    EditList(31115, [](const QString& shown) { return shown + "新词二\n"; });
    EXPECT_EQ(offered.split('\n', Qt::SkipEmptyParts).size(), 3) << offered.toStdString();
    db->Exec("unlock tables");
    EXPECT_TRUE(PumpUntil([&] { return Words() == "北京种植牙,种植牙价格,半口种植牙,新词一,新词二"; }, kPatience))
        << Words();
    EXPECT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 5; }, kPatience));
}

// A save of the group URLs waits on a row lock; the dialog opened again
// meanwhile offers the URLs stored before it. Once the lock goes, both
// added URLs are stored and the session has them.
TEST_F(ListChanges, GroupUrlsSavedAgainWhileTheLastSaveWaitsKeepBoth)
{
    db->Exec("start transaction");
    db->Exec("select projectid from project where projectid=1 for update");
    EditList(34111, [](const QString& shown) { return shown + "\nfirst.example"; });
    ASSERT_TRUE(PumpUntil([&] { return db->Running("select projectid from project") == 1; }, kPatience));
    EditList(34111, [](const QString& shown) { return shown + "\nsecond.example"; });
    EXPECT_EQ(offered, QStringLiteral("ruihekq.com\nruihe-dental.cn"));
    db->Exec("commit");
    const std::string both = "ruihekq.com\nruihe-dental.cn\nsecond.example\nfirst.example";
    EXPECT_TRUE(PumpUntil([&] { return frame->Session().groupUrls == both; }, kPatience)) << frame->Session().groupUrls;
    EXPECT_EQ(GroupUrls(), both);
}

// The 360 choice goes with the fingerprint save: a save the database
// refuses leaves it as it was, one it takes changes it.
TEST_F(ListChanges, The360ChoiceFollowsTheFingerprintSave)
{
    Select("种植牙");
    bool offered360 = true;
    // Checks 360 as asked and the name at `row`, and saves.
    const auto save = [&](bool use360, int row) {
        ModalAnswer<CFingerPrtManager> dialog([&](CFingerPrtManager& shown) {
            if (!shown.IsLoaded())
                return;
            offered360 = shown.Use360Box()->isChecked();
            shown.Use360Box()->setChecked(use360);
            shown.NameList()->topLevelItem(row)->setCheckState(0, Qt::Checked);
            shown.SaveButton()->click();
        });
        Press(31199);
        EXPECT_EQ(dialog.opened, 1);
    };
    const auto stored = [&] { return std::string(frame->Categories().Model().Find(Item("种植牙"))->arrfingerprint); };
    db->Exec("create trigger refuse before update on category for each row "
             "signal sqlstate '45000' set message_text = 'refused'");
    save(true, 2);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, kPatience));
    EXPECT_EQ(boxes.Calls().back().text, L"保存分类“种植牙”的信息指纹失败：\n数据库拒绝执行该操作。\nrefused");
    EXPECT_FALSE(offered360);
    db->Exec("drop trigger refuse");

    save(true, 2);
    EXPECT_FALSE(offered360) << "the refused save left the choice";
    ASSERT_TRUE(PumpUntil([&] { return stored() == "1,2,3"; }, kPatience)) << stored();
    save(false, 2);
    EXPECT_TRUE(offered360) << "the save that went through took it";
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// Stored lines that the dialog shows otherwise than they are stored, as
// earlier imports and a colleague's tool leave them: blanks around them,
// full-width ones, blanks only, twice, longer than a monitor row once held.
// OK with nothing changed writes nothing: no keyword loses its id, level,
// rank or result URLs, no group URL list is rewritten.
TEST_F(ListChanges, OkWithNothingChangedWritesNothingWhateverTheStoredLinesHold)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    struct KeywordCase {
        const char* name;
        std::vector<std::wstring> stored;
    };
    const KeywordCase keywords[] = {
        {"blanks around", {L" 空格词 "}},
        {"full-width blanks around", {L"\u3000全角空格\u3000", L"北京种植牙"}},
        {"full-width blanks only", {L"\u3000\u3000", L"种植牙"}},
        {"a tab after it", {L"制表符\t"}},
        {"twice, once with blanks", {L"重复词", L"重复词", L" 重复词"}},
        {"longer than 255 bytes", {Repeated(L"长", 300)}},
    };
    int probe = 0;
    const auto probeWritten = [&] {
        // The writes run in order: a later one stored means the one before has run.
        const std::string line = "probe" + std::to_string(++probe) + ".example";
        EditList(34111, [&](const QString& shown) { return shown + "\n" + QString::fromStdString(line); });
        return PumpUntil([&] { return GroupUrls().find(line) != std::string::npos; }, kPatience);
    };
    for (const KeywordCase& c : keywords) {
        db->Exec("delete from word where categoryid=2");
        for (const std::wstring& keyword : c.stored) {
            db->Exec("insert into word(categoryid, wordname, wordtype, naturalrank) values (2, '" + Utf8(keyword) +
                     "', 2, '第3')");
            db->Exec("insert into urls(wordid, rankposition, grade, rawurl, domain, havefingerprint) "
                     "values (last_insert_id(), 0, 3, 'http://a.example/', 'a.example', 1)");
        }
        PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS);
        ASSERT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == int(c.stored.size()); }, kPatience))
            << c.name;
        const auto before = db->Rows("checksum table word, urls");
        EditList(31115, [](const QString& shown) { return shown; });
        ASSERT_TRUE(probeWritten()) << c.name;
        EXPECT_EQ(db->Rows("checksum table word, urls"), before) << c.name;
    }

    const std::wstring groupUrls[] = {
        L" ruihekq.com \n\u3000ruihe-dental.cn\u3000",
        L"a.example\n\n \n\u3000\na.example",
        L"a.example\r\nb.example\r\n",
        L"http://" + Repeated(L"a", 600) + L".example/\nb.example",
    };
    for (const std::wstring& urls : groupUrls) {
        db->Exec("update project set groupurl='" + Utf8(urls) + "' where projectid=1");
        const auto before = db->Rows("checksum table project");
        EditList(34111, [](const QString& shown) { return shown; });
        // The probe: a keyword import after it.
        const QString line = QStringLiteral("探针%1").arg(++probe);
        EditList(31115, [&](const QString& shown) { return shown + line + "\n"; });
        ASSERT_TRUE(PumpUntil([&] { return QString::fromStdString(Words()).contains(line); }, kPatience));
        EXPECT_EQ(db->Rows("checksum table project"), before) << Utf8(urls);
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

// A keyword as long as its column: imported, shown whole in the monitor and
// the dialog, exported whole, and removed through the dialog.
TEST_F(ListChanges, AKeywordAsLongAsItsColumnIsWholeEverywhere)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    const std::wstring longest = Repeated(L"种植牙价格表", 83) + L"全口";  // 500 characters
    ASSERT_EQ(longest.size(), 500u);
    const QString line = QString::fromStdWString(longest);
    EditList(31115, [&](const QString& shown) { return shown + line + "\n"; });
    const auto stored = [&] { return db->One("select count(*) from word where categoryid=2 and wordname='" + Utf8(longest) + "'"); };
    ASSERT_TRUE(PumpUntil([&] { return stored() == "1"; }, kPatience));
    ASSERT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 4; }, kPatience));
    bool shown = false;
    for (int row = 0; row < monitor->Model().Count(); ++row)
        shown = shown || monitor->Model().CellText(row, 1) == codepage::WideToAnsi(longest);
    EXPECT_TRUE(shown) << "the monitor's row holds it whole";

    TempFolder folder;
    const std::string path = folder / "keywords.xlsx";
    {
        FileDialogRecorder dialogs(QString::fromStdString(path));
        Press(31117);
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        std::vector<std::string> exported;
        ASSERT_TRUE(PumpUntil([&] { return (exported = ReadExportedKeywords(path)).size() == 4; }, kPatience));
        EXPECT_NE(std::find(exported.begin(), exported.end(), Utf8(longest)), exported.end());
    }

    EditList(31115, [&](const QString& offeredText) { return QString(offeredText).remove(line + "\n"); });
    EXPECT_TRUE(offered.split('\n').contains(line)) << "the dialog shows it whole";
    EXPECT_TRUE(PumpUntil([&] { return stored() == "0"; }, kPatience));
    EXPECT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 3; }, kPatience));
    EXPECT_EQ(Words(), "北京种植牙,种植牙价格,半口种植牙");
    EXPECT_TRUE(boxes.Calls().empty());
}

// A colleague's tool stored a keyword holding a tab. The dialog shows it
// and lets it be: OK with nothing changed, and with a line added, goes
// through and leaves the colleague's row as it was. A line the user adds
// with a tab is still refused, and nothing is written.
TEST_F(ListChanges, AStoredKeywordWithATabBlocksNoEditOfItsCategory)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    db->Exec("insert into word(categoryid, wordname, wordtype, naturalrank) values (2, '中间\t制表', 2, '第3')");
    db->Exec("insert into urls(wordid, rankposition, grade, rawurl, domain, havefingerprint) "
             "values (last_insert_id(), 0, 3, 'http://a.example/', 'a.example', 1)");
    PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS);
    ASSERT_TRUE(PumpUntil([&] { return monitor && monitor->Model().Count() == 4; }, kPatience));
    const auto colleagues = [&] {
        return db->Rows("select w.wordid, w.wordname, w.wordtype, w.naturalrank, u.urlid, u.rawurl from word w "
                        "join urls u on u.wordid=w.wordid where w.categoryid=2 and w.wordname like '中间%'");
    };
    const auto before = colleagues();
    ASSERT_EQ(before.size(), 1u);

    // Adds the text to what the dialog offers and clicks OK once; a dialog
    // still up after that (OK refused) is cancelled.
    const auto addAndOk = [&](const QString& added) {
        bool clicked = false;
        ModalAnswer<CGroupUrlEditDlg> dialog([&](CGroupUrlEditDlg& shown) {
            if (clicked) {
                shown.CancelButton()->click();
                return;
            }
            clicked = true;
            offered = shown.Edit()->toPlainText();
            shown.Edit()->setPlainText(offered + added);
            shown.OkButton()->click();
        });
        Press(31115);
        EXPECT_EQ(dialog.opened, 1);
    };
    const std::string stored = "北京种植牙,种植牙价格,半口种植牙,中间\t制表";
    addAndOk(QString());
    EXPECT_TRUE(offered.contains(QStringLiteral("中间\t制表"))) << offered.toStdString();
    addAndOk(QStringLiteral("新词\n"));
    EXPECT_TRUE(PumpUntil([&] { return Words() == stored + ",新词"; }, kPatience)) << Words();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(colleagues(), before);

    addAndOk(QStringLiteral("我的\t词\n"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"“我的\t词”中的第3个字符（U+0009）是控制字符，不能保存，请修改！");
    // A write after it, the group URLs, has run: the refused one was never sent.
    EditList(34111, [](const QString& shown) { return shown + "\nprobe.example"; });
    ASSERT_TRUE(PumpUntil([&] { return GroupUrls().find("probe.example") != std::string::npos; }, kPatience));
    EXPECT_EQ(Words(), stored + ",新词");
    EXPECT_EQ(colleagues(), before);
}

// The user takes out a keyword that a colleague deleted while the dialog
// was up: the write says so, in a box and in the log.
TEST_F(ListChanges, ARemovalThatFindsTheLineGoneSaysSo)
{
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    EditList(31115, [](const QString& shown) { return QString(shown).remove(QStringLiteral("种植牙价格\n")); },
             [&] { db->Exec("delete from word where wordname='种植牙价格'"); });
    const std::wstring told = L"导入分类“种植牙”的关键词：“种植牙价格”已不在数据库中（已被他人删除或修改），无法删除";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, kPatience));
    EXPECT_EQ(boxes.Calls()[0].text, told);
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(told); }));
    EXPECT_TRUE(LogHas(codepage::WideToUtf8(told)));
    EXPECT_EQ(Words(), "北京种植牙,半口种植牙");
}

} // namespace
