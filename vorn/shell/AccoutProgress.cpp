#include "AccoutProgress.h"

#include "BusyBar.h"

#include "Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAccoutProgress::CAccoutProgress(QWidget* signInDialog, HWND signInHandle)
    : CVornDialog(signInDialog), signInHandle_(signInHandle), bar_(new CBusyBar(this)), text_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("正在下载，请稍候..."));
    setModal(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("1024"));
    connect(cancel, &QPushButton::clicked, this, &CAccoutProgress::OnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(text_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, bar_, &CBusyBar::Step);
}

void CAccoutProgress::Start(unsigned attempt, const std::string& groupId)
{
    cancelled_ = false;
    stage_ = 0;
    attempt_ = attempt;
    text_->clear();
    if (QWidget* signIn = parentWidget())
        move(signIn->geometry().center() - rect().center());
    show();
    timer_.start();
    if (!provider_.Start(signInHandle_, attempt, groupId))
        PostMessage(signInHandle_, WM_LOGIN_PROFILE, 3, 0, MakePayload(ProfileDelivery{attempt, {}, {}}));
}

void CAccoutProgress::SetStage(int stage)
{
    if (stage == 1) {
        stage_ = 1;
        text_->setText(QStringLiteral("正在验证用户名和密码！"));
    } else if (stage == 2) {
        stage_ = 2;
        text_->setText(QStringLiteral("正在完成上次登录的操作……"));
    } else if (stage == 0) {
        timer_.stop();
        hide();
    }
}

void CAccoutProgress::OnCancel()
{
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
