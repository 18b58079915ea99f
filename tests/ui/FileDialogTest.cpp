/*
 * Tests the file dialog wrappers: a FileDialogRecorder answers and records each ask, the newest
 * one winning. Saving over an existing file asks Yes/No through a MessageBoxRecorder. Each filter
 * remembers the folder last chosen with it, falling back to home when the folder has gone.
 * Offscreen, the real save dialog shows Qt's Chinese texts.
 */
#include "FileDialog.h"
#include "MessageBox.h"
#include "QtTranslations.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Entries are separated by ";;", each a label with its patterns in parentheses.
const QString kFilter = QStringLiteral("Microsoft Excel(*.xls *.xlsx);;ALL Files(*)");

// "保存(&S)" as the user reads it.
QString WithoutMnemonic(QString text)
{
    // Matches a parenthesised mnemonic such as "(&S)", so "保存(&S)" becomes "保存".
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    return text.remove(mnemonic);
}

TEST(FileDialog, RecorderAnswersAndRecordsEveryAsk)
{
    FileDialogRecorder dialogs(QStringLiteral("/tmp/in.xlsx"));
    EXPECT_EQ(GetOpenFileName(nullptr, QStringLiteral("打开"), kFilter), QStringLiteral("/tmp/in.xlsx"));
    // An empty answer stands for a cancelled dialog, so the save gives an empty path.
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
        // While the inner recorder exists it takes every ask, and the outer one records nothing.
        FileDialogRecorder inner(QStringLiteral("inner"));
        EXPECT_EQ(GetOpenFileName(nullptr, {}, kFilter), QStringLiteral("inner"));
        EXPECT_TRUE(outer.Calls().empty());
    }
    // Once the inner one is gone, the outer recorder answers again.
    EXPECT_EQ(GetOpenFileName(nullptr, {}, kFilter), QStringLiteral("outer"));
}

// Saving over a file that exists asks first; No gives a cancel.
TEST(FileDialog, SaveOverAnExistingFileAsksFirst)
{
    TempFolder folder;
    const QString existing = QString::fromStdString(folder / "old.xlsx");
    QFile file(existing);
    // An empty old.xlsx, so that path exists; new.xlsx is never created.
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
            // The question names the file being overwritten.
            EXPECT_NE(boxes.Calls()[0].text.find(L"old.xlsx"), std::wstring::npos);
        }
    }
}

// A dialog starts where a file of its kind (its filter) was last chosen,
// else in the home folder; a folder that has gone counts as none.
TEST(FileDialog, StartsInTheFolderLastUsedForItsKindElseAtHome)
{
    const QString excel = QStringLiteral("Excel 工作簿(*.xlsx)");
    const QString text = QStringLiteral("Text Files(*.txt)  ");  // a kind no other test uses
    auto chosen = std::make_unique<TempFolder>();
    const QString folder = QString::fromStdString(chosen->Path());
    // Every ask is answered with a file in the fresh folder, which becomes that filter's last
    // folder.
    FileDialogRecorder dialogs(folder + QStringLiteral("/a.xlsx"));

    // The first Excel ask has no folder yet, so it starts at home. A save counts as a choice too,
    // so the open after it starts in the chosen folder.
    GetSaveFileName(nullptr, {}, QStringLiteral("a.xlsx"), excel);
    GetOpenFileName(nullptr, {}, excel);
    // The text filter has no folder of its own, so it starts at home, as the Excel folder is not
    // shared across kinds.
    GetOpenFileName(nullptr, {}, text);
    // Removing the folder makes the Excel kind's remembered folder count as none, so the fourth
    // ask starts at home.
    chosen.reset();
    GetOpenFileName(nullptr, {}, excel);

    ASSERT_EQ(dialogs.Calls().size(), 4u);
    EXPECT_EQ(dialogs.Calls()[0].folder, QDir::homePath());
    EXPECT_EQ(dialogs.Calls()[1].folder, folder);
    EXPECT_EQ(dialogs.Calls()[2].folder, QDir::homePath());
    EXPECT_EQ(dialogs.Calls()[3].folder, QDir::homePath());
}

// The real save dialog, offscreen: Qt's own texts in Chinese, no minimise or
// maximise button, at home for a kind of file not chosen before; a picture
// of it goes to the build folder's artefacts/file-dialog.png.
TEST(FileDialog, TheSaveDialogSpeaksChinese)
{
    // Fails the test when the Qt translations cannot be installed, since the texts below would
    // then be in English.
    ASSERT_TRUE(InstallQtTranslations()) << "package qt6-translations-l10n is missing";
    QString title, lookIn, fileName, fileType, name, folder;
    QStringList buttons;
    Qt::WindowFlags flags;
    QTimer watch;
    // The dialog is modal, so GetSaveFileName blocks while this 5 ms poll runs; once the dialog
    // shows, its texts are read through Qt's object names, a picture is saved, and the dialog is
    // rejected.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        title = dialog->windowTitle();
        lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        fileName = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        fileType = dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            buttons << button->text();
        name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        folder = dialog->directory().absolutePath();
        flags = dialog->windowFlags();
        const QString artefacts = QStringLiteral(VORN_ARTEFACT_DIR);
        QDir().mkpath(artefacts);
        EXPECT_TRUE(dialog->grab().save(artefacts + QStringLiteral("/file-dialog.png")));
        // Rejecting makes the save return an empty path, which is checked below.
        dialog->reject();
    });
    watch.start(5);

    EXPECT_TRUE(GetSaveFileName(nullptr, {}, QStringLiteral("关键词_2024.xlsx"),
                                QStringLiteral("Microsoft Excel(*.xlsx);;所有文件(*)"))
                    .isEmpty());

    EXPECT_EQ(title, QStringLiteral("另存为"));
    EXPECT_EQ(WithoutMnemonic(lookIn), QStringLiteral("查找范围："));
    EXPECT_EQ(WithoutMnemonic(fileName), QStringLiteral("文件名称："));
    EXPECT_EQ(WithoutMnemonic(fileType), QStringLiteral("文件类型："));
    // The button texts joined with '|' in the order the button box lists them.
    EXPECT_EQ(WithoutMnemonic(buttons.join(u'|')), QStringLiteral("保存|取消"));
    EXPECT_EQ(name, QStringLiteral("关键词_2024.xlsx"));
    // This filter string was not chosen before in this program, so the dialog starts at home.
    EXPECT_EQ(folder, QDir::homePath());
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // CustomizeWindowHint is set, so only the window buttons the flags name are shown.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
}

} // namespace
