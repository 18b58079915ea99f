#include "MessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace {

// Once the modal box that ShowMessageBox opens is on screen, notes what it
// shows and lets `answer` close it.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void(QMessageBox&)> answer)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer = std::move(answer)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            timer_.stop();
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            buttons = box->standardButtons();
            for (QAbstractButton* button : box->buttons())
                buttonTexts[box->standardButton(button)] = button->text();
            flags = box->windowFlags();
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            titleBarHeight = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            picture = box->grab();
            answer(*box);
        });
        timer_.start(5);
    }

    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    std::map<QMessageBox::StandardButton, QString> buttonTexts;
    Qt::WindowFlags flags;
    int width = 0;
    int titleWidth = 0;
    int titleBarHeight = 0;
    QPixmap picture;

private:
    QTimer timer_;
};

std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton button)
{
    return [button](QMessageBox& box) { box.button(button)->click(); };
}

TEST(MessageBox, ShowsCaptionPlainTextAndOkButton)
{
    BoxWatcher watcher(Click(QMessageBox::Ok));

    const int answer = ShowMessageBox(nullptr, L"加载失败\n(<b>\"网址\"</b>)", L"excel访问错误");

    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(watcher.title, QString::fromStdWString(L"excel访问错误"));
    EXPECT_EQ(watcher.text, QString::fromStdWString(L"加载失败\n(<b>\"网址\"</b>)"));
    EXPECT_EQ(watcher.format, Qt::PlainText);
    EXPECT_EQ(watcher.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(watcher.buttonTexts, (std::map<QMessageBox::StandardButton, QString>{{QMessageBox::Ok, "确定"}}));
}

// A prompt whose text is shorter than its caption still shows the whole
// caption: beside it the title bar holds the window's icon and close button
// and a margin, each about a title bar's height. A picture of the shortest
// goes to the build folder's artefacts/short-prompt-box.png.
TEST(MessageBox, IsWideEnoughForItsCaption)
{
    for (const wchar_t* caption : {L" 提示", L"Vorn", L"excel访问错误", L"Telmar外推管理平台 提示"}) {
        SCOPED_TRACE(QString::fromStdWString(caption).toStdString());
        BoxWatcher watcher(Click(QMessageBox::Ok));
        ShowMessageBox(nullptr, L"请选择分类！", caption);
        EXPECT_GE(watcher.width, watcher.titleWidth + 4 * watcher.titleBarHeight);
        if (std::wstring(caption) == L" 提示") {
            QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
            EXPECT_TRUE(watcher.picture.save(QStringLiteral(VORN_ARTEFACT_DIR "/short-prompt-box.png")));
        }
    }
}

// In Chinese without Qt's translations, and without a minimise or maximise
// button; a picture goes to the build folder's artefacts/yes-no-box.png.
TEST(MessageBox, AYesNoBoxSpeaksChinese)
{
    BoxWatcher watcher(Click(QMessageBox::No));

    ShowMessageBox(nullptr, L"是否要删除所选账号信息？", L"提示", MB_YESNO);

    EXPECT_EQ(watcher.buttonTexts,
              (std::map<QMessageBox::StandardButton, QString>{{QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}}));
    EXPECT_FALSE(watcher.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(watcher.flags & Qt::CustomizeWindowHint);
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(watcher.picture.save(folder + QStringLiteral("/yes-no-box.png")));
}

class YesNoBox : public ::testing::TestWithParam<std::pair<QMessageBox::StandardButton, int>> {};

TEST_P(YesNoBox, AnswersTheButtonClicked)
{
    const auto [button, expected] = GetParam();
    BoxWatcher watcher(Click(button));

    EXPECT_EQ(ShowMessageBox(nullptr, L"是否要删除当前项目？", L"提示", MB_YESNO), expected);
    EXPECT_EQ(watcher.buttons, QMessageBox::Yes | QMessageBox::No);
}

INSTANTIATE_TEST_SUITE_P(Buttons, YesNoBox,
                         ::testing::Values(std::pair{QMessageBox::Yes, IDYES},
                                           std::pair{QMessageBox::No, IDNO}));

TEST(MessageBox, ClosingAYesNoBoxAnswersNo)
{
    BoxWatcher watcher([](QMessageBox& box) { box.close(); });

    EXPECT_EQ(ShowMessageBox(nullptr, L"是否要删除所选分类？", L"提示", MB_YESNO), IDNO);
}

// Queued messages run while a box is up and may delete its window, and the
// box with it: the box answers as if closed.
TEST(MessageBox, AWindowDeletedWhileItsBoxIsUpGetsNo)
{
    auto* owner = new QWidget;
    owner->show();
    BoxWatcher watcher([owner](QMessageBox&) { owner->deleteLater(); });

    EXPECT_EQ(ShowMessageBox(owner, L"是否要删除选中关键词？", L"提示", MB_YESNO), IDNO);
}

TEST(MessageBoxRecorder, RecordsInsteadOfShowingAndNests)
{
    MessageBoxRecorder outer(IDNO);
    {
        MessageBoxRecorder inner(IDYES);
        EXPECT_EQ(ShowMessageBox(nullptr, L"内层", L"提示", MB_YESNO), IDYES);
        ASSERT_EQ(inner.Calls().size(), 1u);
        EXPECT_EQ(inner.Calls()[0].text, L"内层");
        EXPECT_EQ(inner.Calls()[0].caption, L"提示");
        EXPECT_EQ(inner.Calls()[0].type, MB_YESNO);
    }
    EXPECT_EQ(ShowMessageBox(nullptr, L"外层", L""), IDNO);
    ASSERT_EQ(outer.Calls().size(), 1u);
    EXPECT_EQ(outer.Calls()[0].text, L"外层");
    EXPECT_EQ(outer.Calls()[0].owner, nullptr);
}

} // namespace
