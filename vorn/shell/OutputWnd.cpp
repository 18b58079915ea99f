/*
 * Shows the log lines of the keyword queries in a list capped at kMaxLines. Lines come in the
 * program's code page and are turned into wide text before they are appended. LogPaneFeed counts
 * each queue notice and hands all the owed lines to the pane in one batch per coalesced refresh.
 * The list's context menu clears the list, asks the frame to hide the pane through a callback it
 * sets, and has a copy entry that only shows a message.
 */
#include "OutputWnd.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "LogLineQueue.h"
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
    // The menu is released to Qt below and deletes itself once it closes.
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
    // popup does not block, so the menu must outlive this call.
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
    AppendLines({ansiText});
}

// One by one, the list would empty each time it came to hold kMaxLines + 1
// lines: it keeps the lines that came after the last of those times.
void COutputWnd::AppendLines(const std::vector<std::string>& ansiTexts)
{
    if (ansiTexts.empty())
        return;
    const size_t total = size_t(list_->count()) + ansiTexts.size();
    size_t first = 0;
    if (total > kMaxLines) {
        list_->clear();
        // Example: the list holds 480 lines and 30 arrive, so the total is 510; first = 30 - 510 %
        // 501 = 21, and only the last 9 lines are kept, the 21st having emptied the list.
        first = ansiTexts.size() - total % (kMaxLines + 1);
    }
    QStringList texts;
    texts.reserve(qsizetype(ansiTexts.size() - first));
    for (size_t i = first; i < ansiTexts.size(); ++i)
        texts.append(QString::fromStdWString(codepage::AnsiToWide(ansiTexts[i])));
    // A batch that ends exactly on an emptying line leaves nothing to add: with 480 lines and 21
    // new ones, first = 21, and the list stays empty.
    if (texts.isEmpty())
        return;
    list_->addItems(texts);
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

void LogPaneFeed::OnLineQueued()
{
    ++owed_;
    // A burst of notices raises the count and schedules a single refresh.
    show_.Schedule();
}

void LogPaneFeed::ShowOwedLines()
{
    std::vector<std::string> lines;
    lines.reserve(owed_);
    for (const MYSTRING_QV::CMyString& line : queue_.Take(owed_))
        lines.emplace_back(line.GetString());
    // Take may return fewer lines than are owed. Padding with empty lines keeps one line per
    // notice.
    lines.resize(owed_);
    owed_ = 0;
    pane_.AppendLines(lines);
}
