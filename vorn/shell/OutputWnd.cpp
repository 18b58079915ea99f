#include "OutputWnd.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "MessageBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

COutputList::COutputList(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
}

std::unique_ptr<QMenu> COutputList::MakeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The log is shown, never handed out: the copy command only says so.
    menu->addAction(QStringLiteral("复制(&C)"), this,
                    [this] { ShowMessageBox(this, L"复制输出", kAppTitle); });
    menu->addAction(QStringLiteral("清除(&C)"), this, &QListWidget::clear);
    menu->addAction(QStringLiteral("隐藏(&H)"), this, [this] {
        if (hide_)
            hide_();
    });
    return menu;
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    MakeContextMenu().release()->popup(event->globalPos());
}

COutputWnd::COutputWnd(QWidget* parent) : QWidget(parent), list_(new COutputList)
{
    auto* tabs = new QTabWidget(this);
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    tabs->addTab(list_, QStringLiteral("生成"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    ApplyFont();
}

void COutputWnd::AppendLine(const std::string& ansiText)
{
    list_->addItem(QString::fromStdWString(codepage::AnsiToWide(ansiText)));
    list_->setCurrentRow(list_->count() - 1);
    list_->scrollToBottom();
}

int COutputWnd::GetLineCount() const
{
    return list_->count();
}

void COutputWnd::ClearLines()
{
    list_->clear();
}

void COutputWnd::ApplyFont()
{
    list_->setFont(QApplication::font());
}
