// The rule list against a scratch database through the real tunnel: load,
// add, change, delete, view, and who may change rules.
#include "ArrivalCount.h"
#include "BoxPicture.h"
#include "FrameWrites.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "Messages.h"
#include "ModalDriver.h"
#include "MyListCtrl.h"
#include "MyMFCShellTreeCtrl.h"
#include "PumpUntil.h"
#include "RuleEdit.h"
#include "SelectStandard.h"
#include "SerialWorker.h"
#include "StackDataTest.h"
#include "ThreadCloser.h"
#include "TunnelFaults.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <future>
#include <optional>

namespace {

constexpr auto kLimit = std::chrono::seconds(30);  // only catches a hang

using EditorWatch = ModalWatch<CRuleEdit>;

void TypeRule(CRuleEdit& editor, const QString& name, const QStringList& values)
{
    editor.NameEdit()->setText(name);
    for (int c = 0; c < kRuleClassCount; ++c) {
        editor.ClassTree()->SelectItem(editor.ClassItem(RuleClass(c)));
        PumpUntil([&] { return editor.ClassBox()->title() == QString::fromStdWString(RuleClassName(c)); });
        for (int field = kBase; field < kRuleFieldCount; ++field)
            editor.ValueBox(RuleField(field))->setEditText(values[c * kRuleFieldCount + field]);
    }
}

QStringList Column(const CSelectStandard& dialog, int column)
{
    QStringList texts;
    for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
        texts.append(dialog.List()->GetItemText(row, column));
    return texts;
}

class RuleList : public StackDataTest {
protected:
    void SetUp() override
    {
        StackDataTest::SetUp();
        if (db)
            db->LoadDemo();
        ASSERT_TRUE(worker.Start());
    }
    void TearDown() override { worker.Join(SerialWorker::kFinishBacklog); }

    // The lines the rule writes put on record, in order.
    std::vector<std::string> Recorded()
    {
        std::vector<std::string> lines;
        for (std::string line = log.Pop(); !line.empty(); line = log.Pop())
            lines.push_back(Utf8(line));
        return lines;
    }

    // A shown dialog with the demo's rules loaded.
    std::unique_ptr<CSelectStandard> Open(bool administrator)
    {
        auto dialog = std::make_unique<CSelectStandard>(administrator, writes);
        dialog->OnInitDialog();
        dialog->show();
        EXPECT_TRUE(PumpUntil([&] { return dialog->List()->topLevelItemCount() == 2; }, kLimit));
        return dialog;
    }

    // Statements of this database waiting for a table lock.
    int LoadsWaiting()
    {
        return std::stoi(db->One("select count(*) from information_schema.processlist where db='" + db->Name() +
                                 "' and state like 'Waiting for table%'"));
    }

    std::string RuleRows() { return Flatten(db->Rows("select ruleid, rulename, rulecontent from rule order by ruleid")); }

    SerialWorker worker;
    LogLineQueue log;
    FrameWrites writes{worker, 0, log};

    static std::string Flatten(const std::vector<std::vector<std::string>>& rows)
    {
        std::string text;
        for (const auto& row : rows)
            for (const std::string& field : row)
                text += field + ";";
        return text;
    }
};

TEST_F(RuleList, LoadsTheRulesAndGivesThePickedContent)
{
    auto dialog = Open(false);
    EXPECT_EQ(Column(*dialog, 0), QStringList({"1", "2"}));
    EXPECT_EQ(Column(*dialog, 1), QStringList({"月度考核标准", "新人考核标准"}));

    MessageBoxRecorder boxes;
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"请选择评分的规则！");
    EXPECT_TRUE(dialog->isVisible());

    PickRule(*dialog, 1);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetSelectedRuleContent(), L"40*3*1*4|35*2*1*3|25*1*0*1|");
}

TEST_F(RuleList, AnAdministratorAddsChangesAndDeletesRules)
{
    auto dialog = Open(true);
    EditorWatch watch([](CRuleEdit& editor) {
        TypeRule(editor, QStringLiteral("季度考核"), {"90", "4", "2", "8", "70", "3", "1", "5", "50", "2", "0", "1"});
        QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
    });
    dialog->OnAdd();
    ASSERT_TRUE(PumpUntil([&] { return dialog->List()->topLevelItemCount() == 3; }, kLimit));
    const std::string newId = db->One("select ruleid from rule where rulename='季度考核'");
    EXPECT_EQ(Column(*dialog, 0).back().toStdString(), newId);
    EXPECT_EQ(db->One("select rulecontent from rule where ruleid=" + newId), "90*4*2*8|70*3*1*5|50*2*0*1|");

    // The editor starts with the stored rule; a changed value is stored.
    PickRule(*dialog, 0);
    QStringList shown;
    EditorWatch modifyWatch([&](CRuleEdit& editor) {
        for (int field = kBase; field < kRuleFieldCount; ++field)
            shown.append(editor.ValueBox(RuleField(field))->currentText());
        editor.NameEdit()->setText(QStringLiteral("月度考核（新）"));
        editor.ValueBox(kBase)->setEditText(QStringLiteral("55"));
        QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
    });
    dialog->OnModify();
    EXPECT_EQ(shown, QStringList({"50", "5", "1", "5"}));
    ASSERT_TRUE(PumpUntil([&] { return dialog->List()->GetItemText(0, 1) == QStringLiteral("月度考核（新）"); }, kLimit));
    EXPECT_EQ(db->One("select concat(rulename, '=', rulecontent) from rule where ruleid=1"),
              "月度考核（新）=55*5*1*5|30*3*1*3|20*2*0*2|");

    // A delete asks first, naming the rule; No keeps it.
    {
        MessageBoxRecorder no(IDNO);
        PickRule(*dialog, 2);
        dialog->OnDelete();
        ASSERT_EQ(no.Calls().size(), 1u);
        EXPECT_EQ(no.Calls()[0].text, L"是否要删除规则“季度考核”？");
        EXPECT_EQ(no.Calls()[0].type, MB_YESNO);
    }
    // The question as the user meets it, over the list (build folder:
    // artefacts/rule-delete-question.png); closed, it answers No.
    const QImage box = BoxPicture([&] { dialog->OnDelete(); });
    ASSERT_FALSE(box.isNull());
    QImage shot(dialog->width() + box.width() + 10, std::max(dialog->height(), box.height()), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, dialog->grab());
    painter.drawImage(dialog->width() + 10, 0, box);
    painter.end();
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/rule-delete-question.png")));
    EXPECT_EQ(db->One("select count(*) from rule"), "3");

    // Two deletes in quick succession remove exactly those two rules.
    MessageBoxRecorder yes(IDYES);
    PickRule(*dialog, 2);
    dialog->OnDelete();
    PickRule(*dialog, 0);
    dialog->OnDelete();
    ASSERT_EQ(yes.Calls().size(), 2u);
    EXPECT_EQ(yes.Calls()[1].text, L"是否要删除规则“月度考核（新）”？");
    ASSERT_TRUE(PumpUntil([&] { return dialog->List()->topLevelItemCount() == 1; }, kLimit));
    EXPECT_EQ(Column(*dialog, 0), QStringList({"2"}));
    EXPECT_EQ(db->One("select group_concat(ruleid) from rule"), "2");

    // The pick went with the deleted rule: nothing is picked for a second
    // delete, nor for OK.
    MessageBoxRecorder boxes;
    EXPECT_EQ(dialog->PickedId(), L"");
    dialog->OnDelete();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, L"请选择需要删除的规则！");
    EXPECT_EQ(boxes.Calls()[1].text, L"请选择评分的规则！");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(db->One("select count(*) from rule"), "1");
}

// A change to a rule deleted meanwhile stores nothing and says so; the row
// keeps its name.
TEST_F(RuleList, ChangingARuleDeletedMeanwhileFails)
{
    auto dialog = Open(true);
    PickRule(*dialog, 0);
    db->Exec("delete from rule where ruleid=1");
    EditorWatch watch([](CRuleEdit& editor) {
        editor.NameEdit()->setText(QStringLiteral("月度考核（新）"));
        QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
    });
    MessageBoxRecorder boxes;
    dialog->OnModify();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, kLimit));
    const std::wstring told = boxes.Calls()[0].text;
    EXPECT_EQ(told.rfind(L"更新规则列表失败！\n", 0), 0u) << QString::fromStdWString(told).toStdString();
    EXPECT_GT(told.size(), std::wstring(L"更新规则列表失败！\n").size()) << "the reason follows";
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    const std::vector<std::string> recorded = Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].rfind("修改规则“月度考核标准”失败------", 0), 0u) << recorded[0];
    EXPECT_EQ(dialog->List()->GetItemText(0, 1), QStringLiteral("月度考核标准"));
    EXPECT_EQ(db->One("select count(*) from rule"), "1");
}

TEST_F(RuleList, AnOrdinaryUserViewsButCannotChangeRules)
{
    auto dialog = Open(false);
    EXPECT_FALSE(dialog->AddButton()->isEnabled());
    EXPECT_FALSE(dialog->DeleteButton()->isEnabled());
    EXPECT_FALSE(dialog->ModifyButton()->isEnabled());
    EXPECT_TRUE(dialog->ViewButton()->isEnabled());
    const std::string before = RuleRows();

    PickRule(*dialog, 0);
    bool editorShown = false;
    std::optional<EditorWatch> refusedWatch;
    refusedWatch.emplace([&](CRuleEdit& editor) {
        editorShown = true;
        editor.reject();
    });
    MessageBoxRecorder boxes;
    dialog->OnAdd();
    dialog->OnModify();
    dialog->OnDelete();
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(editorShown);
    refusedWatch.reset();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(RuleRows(), before);
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 2);

    // Viewing shows the rule with its boxes disabled.
    QStringList shown;
    bool enabled = true;
    EditorWatch viewWatch([&](CRuleEdit& editor) {
        for (int field = kBase; field < kRuleFieldCount; ++field)
            shown.append(editor.ValueBox(RuleField(field))->currentText());
        enabled = editor.NameEdit()->isEnabled();
        editor.reject();
    });
    dialog->OnView();
    EXPECT_EQ(shown, QStringList({"50", "5", "1", "5"}));
    EXPECT_FALSE(enabled);
}

TEST_F(RuleList, AMissingTableIsTold)
{
    db->Exec("drop table rule");
    MessageBoxRecorder boxes;
    CSelectStandard dialog(true, writes);
    dialog.OnInitDialog();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, kLimit));
    EXPECT_EQ(boxes.Calls()[0].text, L"下载规则列表失败！");
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
}

// The window goes while its load waits on the locked rule table: the load
// is left to the closer thread, which joins it once the table is free, and
// its answer finds no window.
TEST_F(RuleList, ClosedDuringItsLoad)
{
    using namespace std::chrono_literals;
    closer::JoinHandedThreads();
    ArrivalCount answers(WM_DLG_RESULT);
    db->Exec("lock tables rule write");
    auto dialog = std::make_unique<CSelectStandard>(true, writes);
    dialog->OnInitDialog();
    EXPECT_TRUE(PumpUntil([&] { return LoadsWaiting() > 0; }, kLimit));
    dialog.reset();
    std::future<void> joined = std::async(std::launch::async, [] { closer::JoinHandedThreads(); });
    EXPECT_EQ(joined.wait_for(200ms), std::future_status::timeout) << "the load was not left to the closer thread";
    db->Exec("unlock tables");
    ASSERT_EQ(joined.wait_for(kLimit), std::future_status::ready);
    EXPECT_EQ(LoadsWaiting(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers.count, 0);
}

// The window goes while its load hangs behind a frozen tunnel (this
// process's own plink): the UI thread does not wait for the load, the
// closer thread joins it once the tunnel thaws.
TEST_F(RuleList, ClosedWhileItsLoadHangsGoesAtOnce)
{
    std::unique_ptr<CSelectStandard> dialog;
    EXPECT_TRUE(GoesAtOnceAndIsJoinedLater(
        [&] {
            dialog = std::make_unique<CSelectStandard>(true, writes);
            dialog->OnInitDialog();
        },
        [&] {
            dialog->reject();
            dialog.reset();
        }));
    // The load's answer, if it came, finds no window.
    QCoreApplication::sendPostedEvents();
}

} // namespace
