// Takes a picture of the main window as a user would see it after signing
// in, for people to look at (build folder: artefacts/main-window.png).
#include "AccountManagerDlg.h"
#include "BoxPicture.h"
#include "FailureNotice.h"
#include "CategoryWnd.h"
#include "Fonts.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OutputWnd.h"
#include "RefusedUpdateNotice.h"
#include "SkinListCtrl.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QHeaderView>
#include <QTest>

#include <functional>

namespace {

TEST(Screenshot, MainWindowShowsItsChineseText)
{
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        << "no font for Chinese text is installed";
    const QFontMetrics metrics(SongFont());
    for (QChar character : QStringLiteral("分类列表推广分析关键词覆盖率"))
        EXPECT_TRUE(metrics.inFont(character)) << int(character.unicode());

    // The chosen category opens its monitor, whose keywords cannot load
    // without a database here: the box telling so is recorded, not shown.
    MessageBoxRecorder boxes;
    CVornApp app;
    CMainFrame frame(app);
    ASSERT_TRUE(frame.OnCreate());
    SendMessage(frame.Handle(), WM_INIT_LAYOUT);
    frame.SetSignedIn(true, true);

    CCategoryWnd* pane = frame.CategoryPane();
    pane->CreateProjectBar();
    pane->AddProject(QStringLiteral("华东区推广项目"));
    pane->SelectProject(0);
    CMyMFCShellTreeCtrl* tree = pane->Tree();
    const HTREEITEM root = tree->InsertItem(QStringLiteral("华东区推广项目"));
    for (const QString& name : {QStringLiteral("汽车保险 (128)"), QStringLiteral("家庭财产 (56)"),
                                QStringLiteral("健康医疗 (73)")}) {
        const HTREEITEM item = tree->InsertItem(name, root);
        tree->InsertItem(QStringLiteral("重点关键词"), item);
    }
    tree->ExpandAll(kNoTreeItem, true);
    tree->SelectItem(tree->GetChildItems(root).front());

    PostMessage(frame.Handle(), WM_DOMAIN_STATS_LOADED, 1, frame.Session().generation,
                MakePayload(std::vector<DomainCount>{{"www.example.cn", 40}, {"news.example.com", 31},
                                                     {"baike.example.org", 22}}));
    QCoreApplication::sendPostedEvents();

    for (const char* line : {"begin:LoadCategories", "end:LoadCategories", "\xb2\xe9\xd1\xaf\xcd\xea\xb3\xc9"})
        frame.LogPane()->AppendLine(line);
    frame.Ribbon()->SetActiveCategory(2);

    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1360, 820);
    frame.show();
    QTest::qWait(50);

    const QImage shot = frame.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/main-window.png")));

    // The domain list with its painted header, sorted by its count.
    frame.NavigationBar()->ChoosePage(1);
    frame.DomainList()->selectRow(1);
    QTest::mouseClick(frame.DomainList()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      {frame.DomainList()->horizontalHeader()->sectionViewportPosition(2) + 20, 10});
    QTest::qWait(20);
    EXPECT_TRUE(frame.NavigationBar()->grab().save(folder + QStringLiteral("/domain-list.png")));
}

// At start-up the sign-in dialog comes up in the middle of the maximised
// main window, not where the frame was before the maximise; a picture of
// both goes to artefacts/sign-in-at-start-up.png.
TEST(Screenshot, TheSignInDialogAtStartUpSitsInTheMiddleOfTheMainWindow)
{
    CVornApp app;
    CMainFrame frame(app);
    ASSERT_TRUE(frame.OnCreate());
    frame.ShowAtStartUp();
    CAccountManagerDlg* dialog = frame.SignInDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_TRUE(frame.isMaximized());
    const QRect screen = frame.screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.frameGeometry() == screen; }, 5000));

    const QPoint offset = dialog->frameGeometry().center() - frame.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();

    QImage shot = frame.grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(dialog->geometry().topLeft() - frame.geometry().topLeft(), dialog->grab());
    painter.end();
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/sign-in-at-start-up.png")));
}

void SaveArtefact(const QImage& shot, const char* name)
{
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/") + QLatin1String(name)));
}

// A write the database refused, as the user is told of it over the main
// window (build folder: artefacts/failed-write.png).
TEST(Screenshot, AFailedWriteNamesWhatWasNotSavedAndWhy)
{
    CVornApp app;
    CMainFrame frame(app);
    ASSERT_TRUE(frame.OnCreate());
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1360, 820);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    const QImage shot = BoxPicture(
        [&] { TellFailure(&frame, {L"删除分类“种植牙”", "Lock wait timeout exceeded; try restarting transaction"}); });
    ASSERT_FALSE(shot.isNull());
    SaveArtefact(shot, "failed-write.png");
}

// An update the updater refused, as the user is told of it at the next
// start (build folder: artefacts/refused-update.png).
TEST(Screenshot, ARefusedUpdateSaysWhatWasRefusedAndWhy)
{
    const RefusedUpdate refused{{RefusalKind::PackageMismatch, "package SHA-256 differs from the manifest"},
                                "1.1.8",
                                std::string(64, 'a'),
                                "1"};
    const QImage shot = BoxPicture([&] { ShowMessageBox(nullptr, RefusedUpdateText(refused), L"提示"); });
    ASSERT_FALSE(shot.isNull());
    SaveArtefact(shot, "refused-update.png");
}

} // namespace
