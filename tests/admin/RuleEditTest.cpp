// The rule editor driven like a user: the class tree, the four boxes, OK.
#include "MessageBox.h"
#include "MyMFCShellTreeCtrl.h"
#include "PumpUntil.h"
#include "RuleEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A stored rule: three classes, each ended by "|", each four "*"-separated values in field order;
// the important class is 100*5*3*10, kSecondary 80*4*2*10 and kOrdinary 60*3*1*5.
constexpr wchar_t kSample[] = L"100*5*3*10|80*4*2*10|60*3*1*5|";

// Reads the four value boxes from kBase up to kRuleFieldCount, which show only the class currently
// named by the group box.
QStringList Shown(const CRuleEdit& editor)
{
    QStringList values;
    for (int field = kBase; field < kRuleFieldCount; ++field)
        values.append(editor.ValueBox(RuleField(field))->currentText());
    return values;
}

// values is indexed by field number, so it needs an entry for each field up to kRuleFieldCount.
void Type(CRuleEdit& editor, const QStringList& values)
{
    for (int field = kBase; field < kRuleFieldCount; ++field)
        editor.ValueBox(RuleField(field))->setEditText(values[field]);
}

// Chooses the class in the tree and lets its message arrive.
void Choose(CRuleEdit& editor, RuleClass ruleClass)
{
    // The choice arrives by message, so the group box title is polled until it names the class;
    // the ten seconds only catch a hang.
    editor.ClassTree()->SelectItem(editor.ClassItem(ruleClass));
    const QString name = QString::fromStdWString(RuleClassName(ruleClass));
    ASSERT_TRUE(PumpUntil([&] { return editor.ClassBox()->title() == name; }, std::chrono::seconds(10)));
}

std::wstring ClickOk(CRuleEdit& editor)
{
    MessageBoxRecorder boxes;
    QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
    // The recorder lives only for this click; the result is the last box's text, or empty when OK
    // raised no box.
    return boxes.Calls().empty() ? L"" : boxes.Calls().back().text;
}

TEST(RuleEdit, EditModeShowsEachClassOfTheStoredRule)
{
    CRuleEdit editor;
    editor.SetEditMode(L"月度", kSample);
    editor.OnInitDialog();
    editor.show();
    EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("月度"));
    EXPECT_EQ(Shown(editor), QStringList({"100", "5", "3", "10"}));
    EXPECT_EQ(editor.ClassBox()->title(), QStringLiteral("重要关键词"));
    Choose(editor, kSecondary);
    EXPECT_EQ(Shown(editor), QStringList({"80", "4", "2", "10"}));

    // What was typed stays with its class when another is chosen.
    Type(editor, {"81", "4", "2", "9"});
    // Switching away keeps what was typed into kSecondary, which shows again when that class is
    // chosen back.
    Choose(editor, kOrdinary);
    EXPECT_EQ(Shown(editor), QStringList({"60", "3", "1", "5"}));
    Choose(editor, kSecondary);
    EXPECT_EQ(Shown(editor), QStringList({"81", "4", "2", "9"}));

    EXPECT_EQ(ClickOk(editor), L"");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.GetRuleName(), L"月度");
    // Only the second class differs from kSample, since only its typed values changed.
    EXPECT_EQ(editor.BuildRuleContent(), L"100*5*3*10|81*4*2*9|60*3*1*5|");
}

TEST(RuleEdit, NewModeChecksTheClassesInOrder)
{
    CRuleEdit editor;
    editor.OnInitDialog();
    editor.show();
    editor.NameEdit()->setText(QStringLiteral("新规则"));
    // The important class counts as filled at once.
    EXPECT_EQ(ClickOk(editor), L"请填写重要关键词中：基本绩效值！");
    Type(editor, {"100", "5", "3", "10"});
    // With the important class filled, OK asks for the secondary class next, and a refused OK
    // leaves the editor open.
    EXPECT_EQ(ClickOk(editor), L"请填写完成次要关键词信息！");
    EXPECT_TRUE(editor.isVisible());

    Choose(editor, kSecondary);
    // In new mode a class never chosen before starts with four empty boxes.
    EXPECT_EQ(Shown(editor), QStringList({"", "", "", ""}));
    Type(editor, {"80", "4", "2", "10"});
    Choose(editor, kOrdinary);
    Type(editor, {"六十", "3", "1", "5"});
    // Text that is not a number is refused with a message naming the class and the field.
    EXPECT_EQ(ClickOk(editor), L"普通关键词中：基本绩效值必须是整数！");
    EXPECT_TRUE(editor.isVisible());
    Type(editor, {"60", "3", "1", "5"});
    EXPECT_EQ(ClickOk(editor), L"");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Built from the typed values, the content has the same form as a stored rule and equals
    // kSample.
    EXPECT_EQ(editor.BuildRuleContent(), kSample);
}

TEST(RuleEdit, ViewModeShowsTheRuleAndTakesNoInput)
{
    CRuleEdit editor;
    editor.SetViewMode(L"月度", kSample);
    editor.OnInitDialog();
    // View mode fills the boxes as edit mode does, but the name edit and all four value boxes are
    // disabled.
    EXPECT_EQ(Shown(editor), QStringList({"100", "5", "3", "10"}));
    EXPECT_FALSE(editor.NameEdit()->isEnabled());
    for (int field = kBase; field < kRuleFieldCount; ++field)
        EXPECT_FALSE(editor.ValueBox(RuleField(field))->isEnabled());
}

} // namespace
