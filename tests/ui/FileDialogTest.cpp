#include "FileDialog.h"
#include "MessageBox.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QString kFilter = QStringLiteral("Microsoft Excel(*.xls *.xlsx);;ALL Files(*)");

TEST(FileDialog, RecorderAnswersAndRecordsEveryAsk)
{
    FileDialogRecorder dialogs(QStringLiteral("/tmp/in.xlsx"));
    EXPECT_EQ(GetOpenFileName(nullptr, QStringLiteral("打开"), kFilter), QStringLiteral("/tmp/in.xlsx"));
    dialogs.SetAnswer({});
    EXPECT_TRUE(GetSaveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("a.xlsx"), kFilter).isEmpty());

    ASSERT_EQ(dialogs.Calls().size(), 2u);
    EXPECT_FALSE(dialogs.Calls()[0].save);
    EXPECT_EQ(dialogs.Calls()[0].filter, kFilter);
    EXPECT_TRUE(dialogs.Calls()[1].save);
    EXPECT_EQ(dialogs.Calls()[1].defaultName, QStringLiteral("a.xlsx"));
}

TEST(FileDialog, NewestRecorderAnswers)
{
    FileDialogRecorder outer(QStringLiteral("outer"));
    {
        FileDialogRecorder inner(QStringLiteral("inner"));
        EXPECT_EQ(GetOpenFileName(nullptr, {}, kFilter), QStringLiteral("inner"));
        EXPECT_TRUE(outer.Calls().empty());
    }
    EXPECT_EQ(GetOpenFileName(nullptr, {}, kFilter), QStringLiteral("outer"));
}

// Saving over a file that exists asks first; No gives a cancel.
TEST(FileDialog, SaveOverAnExistingFileAsksFirst)
{
    TempFolder folder;
    const QString existing = QString::fromStdString(folder / "old.xlsx");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fresh = QString::fromStdString(folder / "new.xlsx");

    struct Case {
        QString answer;
        int reply;
        QString expected;
        size_t questions;
    } cases[] = {
        {fresh, IDNO, fresh, 0},
        {existing, IDYES, existing, 1},
        {existing, IDNO, QString(), 1},
    };
    for (const Case& c : cases) {
        FileDialogRecorder dialogs(c.answer);
        MessageBoxRecorder boxes(c.reply);
        EXPECT_EQ(GetSaveFileName(nullptr, {}, QStringLiteral("x.xlsx"), kFilter), c.expected) << c.answer.toStdString();
        ASSERT_EQ(boxes.Calls().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes.Calls()[0].type, MB_YESNO);
            EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");
            EXPECT_NE(boxes.Calls()[0].text.find(L"old.xlsx"), std::wstring::npos);
        }
    }
}

} // namespace
