#pragma once

#include "CoalescedRefresh.h"

#include <QListWidget>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LogLineQueue;
class QMenu;

// The list of the log pane, with its context menu.
class COutputList : public QListWidget {
public:
    explicit COutputList(QWidget* parent = nullptr);

    // What "隐藏(&H)" asks of the main frame.
    void SetHideRequest(std::function<void()> hide) { hide_ = std::move(hide); }
    std::unique_ptr<QMenu> MakeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> hide_;
};

// The log pane, "输出": one tab "生成" with the log lines of the keyword
// queries. It holds at most kMaxLines lines: the line after them empties
// it, and the lines that follow start a new list.
class COutputWnd : public QWidget {
public:
    static constexpr size_t kMaxLines = 500;

    explicit COutputWnd(QWidget* parent = nullptr);

    // Appends a line given in the program's code page and brings it into view.
    void AppendLine(const std::string& ansiText);
    // Appends lines as one by one, in one change of the list and one
    // scroll.
    void AppendLines(const std::vector<std::string>& ansiTexts);
    int GetLineCount() const;
    void ClearLines();
    void ApplyFont();
    COutputList* List() const { return list_; }

private:
    COutputList* list_;
};

// The log pane's feed from the application's log-line queue, on the UI
// thread: each notice that a line was queued (WM_LOG_TEXT_QUEUED) owes the
// pane the queue's front line, or an empty one when the queue has none
// left. The lines owed are taken and shown together, at most once per
// refresh interval, so that a storm of lines costs one repaint per interval.
class LogPaneFeed {
public:
    LogPaneFeed(LogLineQueue& queue, COutputWnd& pane) : queue_(queue), pane_(pane) {}

    void OnLineQueued();

private:
    void ShowOwedLines();

    LogLineQueue& queue_;
    COutputWnd& pane_;
    size_t owed_ = 0;
    CoalescedRefresh show_{[this] { ShowOwedLines(); }};
};
