// The fingerprint and group-URL dialogs against the real MariaDB through the
// real tunnel: their loads, their messages, the imports through the file
// dialog, what the main frame saves from them read back, and closing while
// a load runs.
#include "AppTitle.h"
#include "ArrivalCount.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "DialogLoader.h"
#include "FileDialog.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "ScratchDatabase.h"
#include "Session.h"
#include "SheetFixtures.h"
#include "SignIn.h"
#include "TempFolder.h"
#include "ThreadCloser.h"
#include "TunnelFaults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

namespace {

using MYSTRING_QV::CMyString;

// Seven names, inserted in this order, so the dialog's rows are positions 1 to 7: the stored
// preset "2,5" checks the second and fifth rows, and position 4 is "种植牙专线", which the first test
// reads back from row 3.
const std::vector<std::string> kNames = {"400-660-8765", "瑞合口腔", "ruihekq.com", "种植牙专线",
                                         "商务通ID 88231", "北京市朝阳区", "010-6577-1234"};
// Both ids match the project and category rows that SetUp inserts, so the main frame's save calls
// in the tests change those rows.
constexpr int kProject = 1;
constexpr int kCategory = 2;

// GetText returns wide text, so the UTF-8 literals in the import cases are converted before they
// are compared with it.
std::wstring Wide(const std::string& utf8) { return codepage::Utf8ToWide(utf8); }

// Each test gets a fresh scratch database holding one project, one category and the seven
// fingerprint names; `main` is the owner window whose posted messages the tests read back, and
// `folder` holds the files the imports pick.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch database is built from the `env` this provides.
        REQUIRE_STACK(env);
        db = std::make_unique<ScratchDatabase>(env);
        // Group URLs are stored as lines joined by "\n", with no line feed after the last one; the
        // group-URL dialog shows this text unchanged.
        db->Exec("insert into project(projectid, projectname, groupurl) values (1, '瑞合口腔', 'ruihekq.com\nrhkq.cn')");
        // The category's stored selection '2,5' is the preset that the fingerprint tests open
        // with.
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid, arrfingerprint) "
                 "values (2, 1, '种植牙', 1, '2,5')");
        // The names are spliced into the SQL unescaped, which works only because none of them
        // holds a quote.
        for (const std::string& name : kNames)
            db->Exec("insert into fingerprint(name) values ('" + name + "')");
        // Set before any dialog opens, because the group-URL load reads this project's row.
        SetCurrentProjectId(kProject);
    }

    // A fingerprint dialog with its names loaded.
    std::unique_ptr<CFingerPrtManager> LoadedFingerprints(const std::string& preset, int use360 = 0)
    {
        // Owned by `main`'s handle, so messages the dialog posts, such as the sales-page request,
        // land in the sink.
        auto dialog = std::make_unique<CFingerPrtManager>(main.Handle());
        dialog->SetFingerprintIds(preset);
        dialog->SetUse360(use360);
        // Showing the dialog does not start the load; only this call does (an uninitialised dialog
        // never loads), and the pump then runs events until the names are in. EXPECT rather than
        // ASSERT, so a failed load still hands back the dialog.
        dialog->OnInitDialog();
        dialog->show();
        EXPECT_TRUE(PumpUntil([&] { return dialog->IsLoaded(); }));
        return dialog;
    }

    // A group-URL dialog in the given mode, initialised (and loaded).
    std::unique_ptr<CGroupUrlEditDlg> TextDialog(const std::wstring& title, const std::wstring& preset = {})
    {
        auto dialog = std::make_unique<CGroupUrlEditDlg>();
        dialog->SetTitle(title);
        dialog->SetText(preset);
        dialog->OnInitDialog();
        dialog->show();
        EXPECT_TRUE(PumpUntil([&] { return dialog->IsLoaded(); }));
        // Delivers events still posted once the load has ended, so the edit has settled before the
        // caller reads it.
        QCoreApplication::sendPostedEvents();
        return dialog;
    }

    // Reads column 0's check state row by row, in the same shape that CheckedRows returns, so the
    // two can be compared directly.
    static std::vector<bool> Checked(const CFingerPrtManager& dialog)
    {
        std::vector<bool> checked;
        for (int row = 0; row < dialog.NameList()->topLevelItemCount(); ++row)
            checked.push_back(dialog.NameList()->topLevelItem(row)->checkState(0) == Qt::Checked);
        return checked;
    }

    // Clears every row, then checks the zero-based rows given: {0, 2} is saved as positions "1,3".
    static void Check(CFingerPrtManager& dialog, const std::vector<int>& rows)
    {
        for (int row = 0; row < dialog.NameList()->topLevelItemCount(); ++row)
            dialog.NameList()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        for (int row : rows)
            dialog.NameList()->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    // Breaks the session's database name until the end of the scope.
    struct BrokenAccount {
        // Keeps the real account in the members, then points the session at a database that does
        // not exist, so every load made in this scope fails.
        BrokenAccount()
        {
            GetDbAccount(&user, &password, &database);
            SetDbAccount(user.c_str(), password.c_str(), "no_such_database");
        }
        // Restores the saved account, so loads in the rest of the test and in later tests reach
        // the scratch database again.
        ~BrokenAccount() { SetDbAccount(user.c_str(), password.c_str(), database.c_str()); }
        CMyString user, password, database;
    };

    // Saves the rendered dialog under the artefact directory, creating it first if it is missing.
    void SaveShot(QWidget& dialog, const char* name)
    {
        const QImage shot = dialog.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/") + QString::fromLatin1(name)));
    }

    std::unique_ptr<ScratchDatabase> db;
    MessageSink main;
    TempFolder folder;
};

// Zero-based rows 1 and 4 are checked by preset "2,5"; checking rows 0 and 2 and saving gives
// "1,3", and the stored text then presets the next dialog the same way.
TEST_F(Dialogs, FingerprintPresetChecksItsRowsAndSaveGivesTheCheckedPositions)
{
    MessageBoxRecorder boxes;
    auto dialog = LoadedFingerprints("2,5", 0);
    ASSERT_EQ(dialog->NameList()->topLevelItemCount(), 7);
    EXPECT_EQ(Checked(*dialog), (std::vector<bool>{false, true, false, false, true, false, false}));
    EXPECT_EQ(dialog->NameList()->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(dialog->NameList()->topLevelItem(3)->text(1), QStringLiteral("种植牙专线"));
    EXPECT_FALSE(dialog->Use360Box()->isChecked());
    SaveShot(*dialog, "fingerprint-dialog.png");

    Check(*dialog, {0, 2});
    dialog->Use360Box()->setChecked(true);
    dialog->SaveButton()->click();
    EXPECT_EQ(dialog->result(), CFingerPrtManager::kSaved);
    EXPECT_EQ(dialog->GetFingerprintIds(), "1,3");
    EXPECT_EQ(dialog->GetUse360(), 1);
    EXPECT_TRUE(boxes.Calls().empty());

    // What the main frame stores, read back, presets the next dialog.
    StoredList saved;
    // The stored row must equal the text the call reports in `saved`, and neither keeps the old
    // "2,5".
    ASSERT_TRUE(CDBSession().changeCategoryFingerprints(kCategory, dialog->GetChange(), saved));
    const std::string stored = db->One("select arrfingerprint from category where categoryid=2");
    EXPECT_EQ(saved.text, stored);
    EXPECT_EQ(stored, "1,3");
    // A use360 of 1 shows the box ticked, confirming that the flag saved above also round-trips.
    auto again = LoadedFingerprints(stored, 1);
    EXPECT_EQ(Checked(*again), (std::vector<bool>{true, false, true, false, false, false, false}));
    EXPECT_TRUE(again->Use360Box()->isChecked());

    // Nothing checked saves an empty selection.
    Check(*again, {});
    again->SaveButton()->click();
    // With no row checked, the saved selection is the empty string rather than a leftover preset.
    EXPECT_EQ(again->GetFingerprintIds(), "");
}

// A colleague's tool stored positions the dialog cannot show (past the
// last name, no number): saving a change of other rows leaves them stored.
TEST_F(Dialogs, FingerprintSaveLeavesThePositionsItCouldNotShow)
{
    // Position 9 lies past the seventh name and "x" is not a number, so of this preset only row 2
    // can be shown.
    db->Exec("update category set arrfingerprint='2, 9,x' where categoryid=2");
    auto dialog = LoadedFingerprints("2, 9,x");
    EXPECT_EQ(Checked(*dialog), (std::vector<bool>{false, true, false, false, false, false, false}));
    Check(*dialog, {0, 1});
    dialog->SaveButton()->click();

    StoredList saved;
    ASSERT_TRUE(CDBSession().changeCategoryFingerprints(kCategory, dialog->GetChange(), saved));
    // The rows left alone keep their stored parts: "x" and 9 remain, while 1 is added. The result
    // puts the part without a number first and the positions in ascending order, giving "x,1,2,9".
    EXPECT_EQ(db->One("select arrfingerprint from category where categoryid=2"), "x,1,2,9");
    EXPECT_TRUE(saved.unmatched.empty());
}

// As the main frame runs them: preset, exec(), read back.
TEST_F(Dialogs, ExecRunsTheDialogModally)
{
    // Clicks `button` once `ready` holds; gives up (cancel key) after a minute.
    const auto clickWhen = [](QDialog& dialog, QPushButton* button, std::function<bool()> ready) {
        // Parented to the dialog, so the timer dies with it; it polls every 10 ms, and the
        // deadline rejects the dialog so that a load which never ends cannot hang exec().
        auto* timer = new QTimer(&dialog);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        QObject::connect(timer, &QTimer::timeout, &dialog, [=, &dialog] {
            if (ready())
                button->click();
            else if (std::chrono::steady_clock::now() > deadline)
                dialog.reject();
        });
        timer->start(10);
    };

    // OnInitDialog is not called here: the load runs under exec(), and Save is clicked only once
    // IsLoaded holds.
    CFingerPrtManager fingerprints(main.Handle());
    fingerprints.SetFingerprintIds("4");
    fingerprints.SetUse360(1);
    clickWhen(fingerprints, fingerprints.SaveButton(), [&] { return fingerprints.IsLoaded(); });
    EXPECT_EQ(fingerprints.exec(), CFingerPrtManager::kSaved);
    // Position 4 is within the seven rows, so it is shown checked and saved back unchanged.
    EXPECT_EQ(fingerprints.GetFingerprintIds(), "4");
    EXPECT_EQ(fingerprints.GetUse360(), 1);

    CGroupUrlEditDlg keywords;
    // The keyword title sets the window title, as checked after exec, to "添加关键词".
    keywords.SetTitle(CGroupUrlEditDlg::kKeywordTitle);
    keywords.SetText(L"种植牙\n种植牙价格\n");
    clickWhen(keywords, keywords.OkButton(), [&] { return keywords.isVisible(); });
    EXPECT_EQ(keywords.exec(), QDialog::Accepted);
    EXPECT_EQ(keywords.windowTitle(), QStringLiteral("添加关键词"));
    // The preset's final line feed is gone from the text that OK hands back.
    EXPECT_EQ(keywords.GetText(), L"种植牙\n种植牙价格");
}

TEST_F(Dialogs, FingerprintPresetOutOfRangeIsIgnoredAndCloseLeavesTheSelection)
{
    // Of " 3, x,0 ,99,", only 3 names a row: 0 and 99 fall outside 1 to 7, and "x" is skipped. Row
    // 6 is checked afterwards, but Close returns the preset untouched.
    auto dialog = LoadedFingerprints(" 3, x,0 ,99,", 0);
    EXPECT_EQ(Checked(*dialog), (std::vector<bool>{false, false, true, false, false, false, false}));
    Check(*dialog, {6});
    dialog->CloseButton()->click();
    EXPECT_EQ(dialog->result(), CFingerPrtManager::kClosed);
    EXPECT_EQ(dialog->GetFingerprintIds(), " 3, x,0 ,99,");
}

TEST_F(Dialogs, SalesLinkAsksTheMainWindowAndCloses)
{
    auto dialog = LoadedFingerprints("");
    // Any activation of the link posts WM_OPEN_SALES_PAGE (1, 0) to the owner and ends the dialog
    // with kClosed.
    emit dialog->SalesLink()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(dialog->result(), CFingerPrtManager::kClosed);
    EXPECT_EQ(main.Take(), (std::vector<MessageSink::Record>{{WM_OPEN_SALES_PAGE, 1, 0}}));
}

// Each case shows exactly one box, with the application's title.
TEST_F(Dialogs, Messages)
{
    // Each case runs under its own recorder, so the boxes counted belong to that case alone.
    const struct {
        const char* what;
        std::function<void()> run;
        const wchar_t* text;
    } cases[] = {
        {"no fingerprint names",
         [this] {
             // With no names at all, the list stays empty and the single box asks for names to be
             // added.
             db->Exec("delete from fingerprint");
             auto dialog = LoadedFingerprints("1");
             EXPECT_EQ(dialog->NameList()->topLevelItemCount(), 0);
         },
         L"内容为空，请在后台添加信息指纹！"},
        {"no group URLs",
         [this] {
             // An empty stored groupurl leaves the edit empty and shows the box.
             db->Exec("update project set groupurl='' where projectid=1");
             auto dialog = TextDialog(CGroupUrlEditDlg::kGroupUrlTitle);
             EXPECT_TRUE(dialog->Edit()->toPlainText().isEmpty());
         },
         L"内容为空，请添加集团网址！"},
        {"a .csv file",
         [this] {
             // This literal title is the keyword title's text. The recorder answers the file
             // dialog with the .csv path, which ReaderFor gives as WrongType, so the edit keeps
             // its preset.
             auto dialog = TextDialog(L"添加关键词", L"种植牙\n");
             WriteFile(folder / "list.csv", "a,b\n");
             FileDialogRecorder files(QString::fromStdString(folder / "list.csv"));
             dialog->TextButton()->click();
             EXPECT_EQ(dialog->Edit()->toPlainText(), QStringLiteral("种植牙\n"));
         },
         L"请选择正确的文件类型"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder boxes;
        c.run();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.text);
        EXPECT_EQ(boxes.Calls()[0].caption, kAppTitle);
    }
}

// Without OnInitDialog no load ever ends, so Save, Close and close() all leave the dialog shown;
// only reject(), the cancel key, closes it.
TEST_F(Dialogs, FingerprintCloseWaitsForTheLoadButTheCancelKeyDoesNot)
{
    // Not initialised: no load has ended.
    CFingerPrtManager waiting(main.Handle());
    waiting.show();
    waiting.SaveButton()->click();
    waiting.CloseButton()->click();
    waiting.close();
    EXPECT_TRUE(waiting.isVisible());
    waiting.reject();
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(waiting.result(), QDialog::Rejected);
}

// The failed loads show no box. Save is refused, while Close and Cancel still end the dialogs and
// leave the fingerprint preset as it was.
TEST_F(Dialogs, FailedLoadsCanBeLeftButNeverSave)
{
    MessageBoxRecorder boxes;
    BrokenAccount broken;

    CFingerPrtManager fingerprints(main.Handle());
    fingerprints.SetFingerprintIds("2,5");
    fingerprints.OnInitDialog();
    fingerprints.show();
    // HasLoadEnded is true once the failed load has finished, even though IsLoaded stays false.
    ASSERT_TRUE(PumpUntil([&] { return fingerprints.HasLoadEnded(); }));
    EXPECT_FALSE(fingerprints.IsLoaded());
    fingerprints.SaveButton()->click();
    EXPECT_TRUE(fingerprints.isVisible());
    fingerprints.CloseButton()->click();
    EXPECT_EQ(fingerprints.result(), CFingerPrtManager::kClosed);
    EXPECT_EQ(fingerprints.GetFingerprintIds(), "2,5");

    auto urls = TextDialog(CGroupUrlEditDlg::kGroupUrlTitle);
    EXPECT_FALSE(urls->OkButton()->isEnabled());
    urls->Edit()->setPlainText(QStringLiteral("typed.example"));
    // Before a successful load, accept() is ignored even after text has been typed, so nothing can
    // be stored.
    urls->accept();
    EXPECT_TRUE(urls->isVisible());
    urls->CancelButton()->click();
    EXPECT_FALSE(urls->isVisible());
    EXPECT_EQ(urls->result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(Dialogs, GroupUrlsLoadAndTheEditedTextIsSavedAndReadBack)
{
    auto dialog = std::make_unique<CGroupUrlEditDlg>();
    dialog->SetTitle(CGroupUrlEditDlg::kGroupUrlTitle);
    // In group-URL mode the loaded URLs replace whatever text was preset.
    dialog->SetText(L"preset is not shown in this mode");
    dialog->OnInitDialog();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加集团网址"));
    // Until the URLs arrive nothing closes the dialog (no events run meanwhile).
    dialog->accept();
    dialog->reject();
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsLoaded(); }));
    EXPECT_EQ(dialog->Edit()->toPlainText(), QStringLiteral("ruihekq.com\nrhkq.cn"));
    SaveShot(*dialog, "group-url-dialog.png");

    dialog->Edit()->setPlainText(QStringLiteral("ruihekq.com\n瑞合.cn\n"));
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // GetText keeps the typed trailing line feed; the stored value loses it.
    EXPECT_EQ(dialog->GetText(), L"ruihekq.com\n瑞合.cn\n");

    // What the main frame stores, read back by the next dialog: the lines
    // the user meant, the blank one after the last not among them.
    StoredList saved;
    // The stored value drops the blank line after "瑞合.cn", and the next dialog shows exactly that
    // text.
    ASSERT_TRUE(CDBConnection().changeGroupUrl(kProject, dialog->GetChange(), saved));
    EXPECT_EQ(db->One("select groupurl from project where projectid=1"), "ruihekq.com\n瑞合.cn");
    auto again = TextDialog(CGroupUrlEditDlg::kGroupUrlTitle);
    EXPECT_EQ(again->Edit()->toPlainText(), QStringLiteral("ruihekq.com\n瑞合.cn"));
}

TEST_F(Dialogs, ImportsReadTheFileTheExtensionNames)
{
    // CRLF endings, spaces around b.com, an empty line and a line of spaces: the import trims
    // lines and drops the blank ones.
    WriteFile(folder / "LIST.TXT", "a.com\r\n  b.com \r\n\r\n   \r\nc.com");
    WriteFile(folder / "keywords.txt", "种植牙\n种植牙价格\n");
    WriteFile(folder / "empty.txt", " \r\n");
    // Row 1 is a header. In URL mode the reader takes the "网址" column; in keyword mode it takes
    // "关键词" and skips the empty cell, giving two keywords.
    WriteXlsx(folder / "urls.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"网址", "x.com", "y.com"})})});
    WriteXlsx(folder / "both.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"网址", "x.com", "y.com", "z.com"}),
                                                          TextColumn(1, {"关键词", "种植牙", "", "牙齿矫正"})})});

    // The text button offers only .txt, and the Excel button adds an all-files entry, which is how
    // a .txt file can be picked through it.
    const QString textFilter = QStringLiteral("Text Files(*.txt)");
    const QString excelFilter = QStringLiteral("Microsoft Excel(*.xls *.xlsx);;ALL Files(*)");
    const struct {
        const wchar_t* title;
        std::string file;
        bool excelButton;
        const char* text;
    } cases[] = {
        // No empty line follows the last one read.
        {CGroupUrlEditDlg::kGroupUrlTitle, "LIST.TXT", false, "a.com\nb.com\nc.com"},
        {CGroupUrlEditDlg::kGroupUrlTitle, "urls.xlsx", true, "x.com\ny.com"},
        {CGroupUrlEditDlg::kGroupUrlTitle, "both.xlsx", true, "x.com\ny.com\nz.com"},
        {CGroupUrlEditDlg::kKeywordTitle, "both.xlsx", true, "种植牙\n牙齿矫正"},
        {CGroupUrlEditDlg::kKeywordTitle, "keywords.txt", false, "种植牙\n种植牙价格"},
        // The button only picks the filter; the extension decides.
        {CGroupUrlEditDlg::kKeywordTitle, "keywords.txt", true, "种植牙\n种植牙价格"},
        // A file read without a line is an empty list: it empties the edit.
        {CGroupUrlEditDlg::kKeywordTitle, "empty.txt", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MessageBoxRecorder boxes;
        // Each dialog opens with "old\n", which a successful import must replace rather than
        // extend.
        auto dialog = TextDialog(c.title, L"old\n");
        FileDialogRecorder files(QString::fromStdString(folder / c.file));
        (c.excelButton ? dialog->ExcelButton() : dialog->TextButton())->click();
        ASSERT_EQ(files.Calls().size(), 1u);
        EXPECT_FALSE(files.Calls()[0].save);
        // A single open dialog is expected per click, with the filter that belongs to the button
        // clicked.
        EXPECT_EQ(files.Calls()[0].filter, c.excelButton ? excelFilter : textFilter);
        EXPECT_EQ(dialog->Edit()->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(boxes.Calls().empty());
        dialog->OkButton()->click();
        // OK returns the imported text as it stands; the dialog adds no trailing line feed.
        EXPECT_EQ(dialog->GetText(), Wide(c.text));
    }
}

// A file that gives no list leaves the edit as it was, the lines it was
// filled with and those typed since: emptied, it would make OK remove them
// all. A workbook says why; a text file that cannot be read says nothing.
TEST_F(Dialogs, ImportsThatGiveNoListSaySoAndKeepTheEdit)
{
    // The header "标题" names neither column the readers look for, so no list comes of this
    // workbook.
    WriteXlsx(folder / "wrong.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"标题", "x.com"})})});
    const std::string workbook = ReadFile(folder / "wrong.xlsx");
    // Half of a valid workbook's bytes, so the file cannot be opened as a workbook.
    WriteFile(folder / "damaged.xlsx", workbook.substr(0, workbook.size() / 2));
    // A directory named like a text file: it is read as text and fails without a box.
    std::filesystem::create_directory(folder / "folder.txt");

    const struct {
        const wchar_t* title;
        const char* file;
        const wchar_t* caption;  // of the one box; none when null
    } cases[] = {
        {CGroupUrlEditDlg::kKeywordTitle, "wrong.xlsx", L"excel访问错误"},
        {CGroupUrlEditDlg::kKeywordTitle, "damaged.xlsx", L"excel访问错误"},
        {CGroupUrlEditDlg::kGroupUrlTitle, "damaged.xlsx", L"excel访问错误"},
        {CGroupUrlEditDlg::kKeywordTitle, "missing.txt", nullptr},
        {CGroupUrlEditDlg::kKeywordTitle, "folder.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MessageBoxRecorder boxes;
        auto dialog = TextDialog(c.title, L"表格词一\n表格词三\n");
        // A typed line is added to the loaded text, so the check covers unsaved edits as well as
        // the preset.
        const QString edited = QStringLiteral("新词\n") + dialog->Edit()->toPlainText();
        dialog->Edit()->setPlainText(edited);
        FileDialogRecorder files(QString::fromStdString(folder / c.file));
        dialog->ExcelButton()->click();
        EXPECT_EQ(dialog->Edit()->toPlainText(), edited);
        // The screenshot is taken for the first case only.
        if (&c == &cases[0])
            SaveShot(*dialog, "keyword-import-refused.png");
        ASSERT_EQ(boxes.Calls().size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(boxes.Calls()[0].caption, c.caption);
        }
    }
}

TEST_F(Dialogs, ACancelledFileDialogChangesNothing)
{
    MessageBoxRecorder boxes;
    auto dialog = TextDialog(L"添加关键词", L"old\n");
    dialog->Edit()->setPlainText(QStringLiteral("kept"));
    // Constructed with no path, the recorder cancels the file dialog, so no reader runs and the
    // edited text stays.
    FileDialogRecorder files;
    dialog->TextButton()->click();
    ASSERT_EQ(files.Calls().size(), 1u);
    EXPECT_EQ(dialog->Edit()->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(boxes.Calls().empty());
}

// Closed while their loads are held by locked tables, the dialogs go; the
// loads end on the closer thread once the tables are free, and what they
// post then finds no window.
TEST_F(Dialogs, ClosingWhileALoadRunsGoesAndTheLoadEndsLater)
{
    using namespace std::chrono_literals;
    // Counts these messages as they arrive; the windows will be gone by then, so both counts must
    // stay zero.
    ArrivalCount names(WM_FINGERPRINT_NAMES_LOADED);
    ArrivalCount urls(WM_GROUP_URLS_LOADED);
    // Taken on the test's own connection, the write locks block both dialogs' selects inside the
    // server until the tables are unlocked.
    db->Exec("lock tables fingerprint write, project write");
    auto fingerprints = std::make_unique<CFingerPrtManager>(main.Handle());
    fingerprints->OnInitDialog();
    fingerprints->show();
    auto groupUrls = std::make_unique<CGroupUrlEditDlg>();
    groupUrls->SetTitle(CGroupUrlEditDlg::kGroupUrlTitle);
    groupUrls->OnInitDialog();
    groupUrls->show();
    // Counts the two load queries running in the server; 2 means both loads are under way and
    // blocked.
    const auto held = [&] {
        return db->Running("select name from fingerprint") + db->Running("select groupurl from project");
    };
    ASSERT_TRUE(PumpUntil([&] { return held() == 2; }));

    // The fingerprint dialog goes through the cancel key, while the group-URL dialog is only
    // destroyed.
    fingerprints->reject();  // the cancel key
    fingerprints.reset();
    groupUrls.reset();
    std::future<void> joined = std::async(std::launch::async, [] { closer::JoinHandedThreads(); });
    // Joining must still be blocked after 200 ms, which shows that the destroyed dialogs' loads
    // were handed to the closer rather than waited on.
    EXPECT_EQ(joined.wait_for(200ms), std::future_status::timeout) << "the held loads were not handed over";
    EXPECT_EQ(held(), 2);
    db->Exec("unlock tables");
    ASSERT_EQ(joined.wait_for(60s), std::future_status::ready);  // only catches a hang
    EXPECT_TRUE(db->WaitUntilGone("select name from fingerprint"));
    EXPECT_TRUE(db->WaitUntilGone("select groupurl from project"));
    // Any message the ended loads posted is delivered here, and none may arrive for the destroyed
    // windows or for `main`.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(names.count, 0);
    EXPECT_EQ(urls.count, 0);
    EXPECT_TRUE(main.Take().empty());
}

// Closed while the load hangs behind a frozen tunnel: the dialog goes at
// once, the closer thread joins the load when the tunnel thaws.
TEST_F(Dialogs, ClosingWhileTheLoadHangsGoesAtOnce)
{
    // The open lambda leaves its dialog here, and the close lambda rejects and destroys it.
    std::unique_ptr<QDialog> dialog;
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"fingerprints",
         [&] {
             auto fingerprints = std::make_unique<CFingerPrtManager>(main.Handle());
             fingerprints->OnInitDialog();
             dialog = std::move(fingerprints);
         }},
        {"group URLs",
         [&] {
             auto urls = std::make_unique<CGroupUrlEditDlg>();
             urls->SetTitle(CGroupUrlEditDlg::kGroupUrlTitle);
             urls->OnInitDialog();
             dialog = std::move(urls);
         }},
    };
    for (const auto& [name, open] : opens) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(GoesAtOnceAndIsJoinedLater(open, [&] {
            dialog->reject();
            dialog.reset();
        }));
        // Delivers anything posted while the load was joined before the next dialog is tried.
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_TRUE(main.Take().empty());
}

// A dialog's load is work of the sign-in it was made under: the sign-in's
// end waits for it, rather than stopping it as if nothing were under way.
TEST_F(Dialogs, ASignInsEndWaitsForADialogsLoad)
{
    using namespace std::chrono_literals;
    // The lock holds the group-URL select in the server until the sign-in's end has been seen to
    // wait.
    db->Exec("lock tables project write");
    DialogLoader loader;
    // Made with no dialog at all; the load posts its result to `main`.
    ASSERT_TRUE(loader.LoadGroupUrls(main.Handle(), kProject));
    ASSERT_TRUE(PumpUntil([&] { return db->Running("select groupurl from project") > 0; }));

    auto ending = std::async(std::launch::async, [] { return EndCurrentSignIn(60s); });
    // Ending the sign-in must still be blocked after 300 ms, while the load is held.
    EXPECT_EQ(ending.wait_for(300ms), std::future_status::timeout) << "the end did not wait for the load";
    db->Exec("unlock tables");
    // After the unlock the end returns with Empty() true, and the load still delivers
    // WM_GROUP_URLS_LOADED (1, 0) to `main`.
    EXPECT_TRUE(ending.get().Empty());
    ASSERT_TRUE(PumpUntil([&] { return !main.records.empty(); }));
    EXPECT_EQ(main.Take(), (std::vector<MessageSink::Record>{{WM_GROUP_URLS_LOADED, 1, 0}}));
}

} // namespace
