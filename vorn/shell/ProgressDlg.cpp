#include "ProgressDlg.h"

#include "BusyBar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CProgressDlg::CProgressDlg(QWidget* parent) : CVornDialog(parent), bar_(new CBusyBar(this))
{
    setWindowTitle(QStringLiteral("下载进度"));
    setModal(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::StopBar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(new QLabel(QStringLiteral("向服务器发送请求"), this));
    layout->addWidget(cancel, 0, Qt::AlignRight);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CProgressDlg::Step);
}

void CProgressDlg::Start()
{
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    show();
    timer_.start();
}

void CProgressDlg::Finish()
{
    StopBar();
    hide();
}

void CProgressDlg::StopBar()
{
    timer_.stop();
}

void CProgressDlg::Step()
{
    bar_->Step();
}

int CProgressDlg::BarValue() const
{
    return bar_->value();
}
