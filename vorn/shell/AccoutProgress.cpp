#include "AccoutProgress.h"

#include "BusyBar.h"

#include "CaptionWidth.h"
#include "Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the dialog waits for: a sign-in (its profile and check), the last
// sign-in's work at a switch, or the program's end.
QString TitleOf(int stage)
{
    switch (stage) {
    case CAccoutProgress::kFinishingLast: return QStringLiteral("正在切换登录，请稍候...");
    case CAccoutProgress::kEndingForExit: return QStringLiteral("正在退出，请稍候...");
    default: return QStringLiteral("正在下载，请稍候...");
    }
}

} // namespace

// Each stage's title whole: the dialog is no narrower than its caption.
void CAccoutProgress::ShowTitleOf(int stage)
{
    const QString title = TitleOf(stage);
    setWindowTitle(title);
    setMinimumWidth(CaptionWidth(*this, title));
}

CAccoutProgress::CAccoutProgress(QWidget* signInDialog, HWND signInHandle)
    : CVornDialog(signInDialog), signInHandle_(signInHandle), bar_(new CBusyBar(this)), text_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    ShowTitleOf(kStopped);
    setModal(false);
    cancel_->setObjectName(QStringLiteral("1024"));
    connect(cancel_, &QPushButton::clicked, this, &CAccoutProgress::OnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(text_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, bar_, &CBusyBar::Step);
}

void CAccoutProgress::Start(unsigned attempt, const std::string& groupId)
{
    cancelled_ = false;
    stage_ = 0;
    attempt_ = attempt;
    ShowTitleOf(stage_);
    text_->clear();
    cancel_->setEnabled(true);
    if (QWidget* signIn = parentWidget())
        move(signIn->geometry().center() - rect().center());
    show();
    timer_.start();
    if (!provider_.Start(signInHandle_, attempt, groupId))
        PostMessage(signInHandle_, WM_LOGIN_PROFILE, 3, 0, MakePayload(ProfileDelivery{attempt, {}, {}}));
}

void CAccoutProgress::SetStage(int stage)
{
    switch (stage) {
    case kChecking: text_->setText(QStringLiteral("正在验证用户名和密码！")); break;
    case kFinishingLast: text_->setText(QStringLiteral("正在完成上次登录的操作……")); break;
    case kEndingForExit: text_->setText(QStringLiteral("正在完成本次登录的操作……")); break;
    case kStopped:
        timer_.stop();
        hide();
        return;
    default: return;
    }
    stage_ = stage;
    ShowTitleOf(stage);
    cancel_->setEnabled(CanCancel());
}

void CAccoutProgress::ShowStage(int stage)
{
    cancelled_ = false;
    SetStage(stage);
    // Nothing new is asked of a sign-in that is ending for the exit.
    setWindowModality(stage == kEndingForExit ? Qt::ApplicationModal : Qt::NonModal);
    adjustSize();
    show();
    raise();
    timer_.start();
}

bool CAccoutProgress::CanCancel() const
{
    return stage_ != kFinishingLast && stage_ != kEndingForExit;
}

void CAccoutProgress::reject()
{
    if (CanCancel())
        OnCancel();
}

void CAccoutProgress::OnCancel()
{
    if (!CanCancel())
        return;
    cancelled_ = true;
    // The bar stops here too: a profile stage that already ended (an
    // incomplete profile) has no one left to stop it.
    timer_.stop();
    hide();
    if (QWidget* signIn = parentWidget())
        signIn->show();
    if (stage_ >= 1)
        PostMessage(signInHandle_, WM_LOGIN_PROFILE, 3, 1, MakePayload(ProfileDelivery{attempt_, {}, {}}));
    else
        provider_.Stop();
}

int CAccoutProgress::BarPosition() const
{
    return bar_->value();
}

QString CAccoutProgress::StatusText() const
{
    return text_->text();
}
