/*
 * Tests the project dialog by setting its form and mode, calling OnInitDialog, then typing into
 * its five edits and clicking OK or Cancel as a user would. Each test builds its own dialog and
 * calls SetEditMode and SetForm before OnInitDialog, which is where the edits are filled.
 * MessageBoxRecorder records each box the dialog shows, so a test can check a refusal's text and
 * caption. GetForm is compared with the stored form to show what a refused OK or a Cancel leaves
 * untouched.
 */
#include "DlgProject.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// The stored form that every refused or cancelled case expects GetForm to still return; its fields
// run name, area, short word, person in charge, comment.
const ProjectForm kStored{L"华东区推广", L"上海", L"HD", L"张三", L"老项目"};

// setText replaces each edit's contents, so an empty field in the form clears that edit.
void Type(CDlgProject& dialog, const ProjectForm& form)
{
    dialog.Edit(CDlgProject::kProjectName)->setText(QString::fromStdWString(form.projectname));
    dialog.Edit(CDlgProject::kArea)->setText(QString::fromStdWString(form.area));
    dialog.Edit(CDlgProject::kShortWord)->setText(QString::fromStdWString(form.shortword));
    dialog.Edit(CDlgProject::kManInCharge)->setText(QString::fromStdWString(form.manincharge));
    dialog.Edit(CDlgProject::kComment)->setText(QString::fromStdWString(form.comment));
}

TEST(ProjectDialog, ShowsItsLabelsAndTheCallersCaption)
{
    CDlgProject dialog;
    dialog.SetCaption(L"新建项目");
    // OnInitDialog is called without show(), so the title, labels and buttons are checked on a
    // dialog that was never shown.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("新建项目"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    for (const char* text : {"项目名称：", "项目地区：", "项目简写：", "负责人：", "备注：", "*（必填）"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定"));
    EXPECT_TRUE(dialog.OkButton()->isDefault());
    EXPECT_EQ(dialog.CancelButton()->text(), QString::fromUtf8("取消"));
}

TEST(ProjectDialog, EditModeStartsWithTheFormAndNewStartsEmpty)
{
    // Both modes get the same stored form, yet in new mode the name edit starts empty, so SetForm
    // alone does not fill the edits.
    for (const bool editMode : {true, false}) {
        CDlgProject dialog;
        dialog.SetEditMode(editMode);
        dialog.SetForm(kStored);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Edit(CDlgProject::kProjectName)->text().isEmpty(), !editMode);
        if (editMode) {
            EXPECT_EQ(dialog.Edit(CDlgProject::kManInCharge)->text(), QString::fromUtf8("张三"));
            EXPECT_EQ(dialog.Edit(CDlgProject::kComment)->text(), QString::fromUtf8("老项目"));
        }
    }
}

// What OK does with what was typed: the form it hands over, or the box
// that refuses it.
TEST(ProjectDialog, OkRefusesANameOfBlanksAndTrimsTheName)
{
    // One row per OK: what is typed, the form OK should hand over (nullopt when OK must refuse)
    // and the refusal text expected then.
    struct Case {
        const char* what;
        ProjectForm typed;
        std::optional<ProjectForm> accepted;
        std::wstring refusal;
    };
    const std::wstring kNoName = L"请填写项目名称！";
    // Only the name is trimmed, at both ends and including the ideographic space U+3000; inner
    // blanks and the area's blanks stay, and a name of nothing but blanks trims to empty and is
    // refused like no name.
    const Case cases[] = {
        {"all five texts", {L"新项目", L"北京", L"XM", L"李四", L"备注一"},
         ProjectForm{L"新项目", L"北京", L"XM", L"李四", L"备注一"}, {}},
        {"the name alone", {L"新项目", L"", L"", L"", L""}, ProjectForm{L"新项目", L"", L"", L"", L""}, {}},
        {"blanks around the name", {L" \t新 项目\u3000 ", L" 北京 ", L"", L"", L""},
         ProjectForm{L"新 项目", L" 北京 ", L"", L"", L""}, {}},
        {"a name of blanks", {L"  \t\u3000", L"北京", L"", L"", L""}, std::nullopt, kNoName},
        {"no name", {L"", L"北京", L"XM", L"李四", L""}, std::nullopt, kNoName},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        CDlgProject dialog;
        dialog.SetForm(kStored);
        dialog.OnInitDialog();
        // The dialog is shown so the visibility check after OK means something: an accepted dialog
        // hides, a refused one stays up.
        dialog.show();
        Type(dialog, c.typed);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted.has_value()) << c.what;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.what;
        // On refusal GetForm still equals kStored, so typed texts reach the form only when OK
        // accepts.
        EXPECT_EQ(dialog.GetForm(), c.accepted.value_or(kStored)) << c.what;
        if (c.accepted) {
            EXPECT_TRUE(boxes.Calls().empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
            EXPECT_EQ(boxes.Calls()[0].text, c.refusal);
            EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
        }
    }
}

TEST(ProjectDialog, CancelAfterTypingLeavesTheFormAsItWas)
{
    MessageBoxRecorder boxes;
    CDlgProject dialog;
    dialog.SetEditMode(true);
    dialog.SetForm(kStored);
    dialog.OnInitDialog();
    dialog.show();
    // A refused OK first, then Cancel.
    Type(dialog, {L"", L"广州", L"GZ", L"王五", L""});
    // The refused OK leaves the dialog open, so the Cancel click that follows reaches a visible
    // dialog and rejects it.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // Even in edit mode, with texts typed and a refused OK in between, Cancel leaves GetForm at
    // the stored values.
    EXPECT_EQ(dialog.GetForm(), kStored);
}

} // namespace
