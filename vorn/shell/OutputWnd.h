#pragma once

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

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
// queries.
class COutputWnd : public QWidget {
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    // Appends a line given in the program's code page and brings it into view.
    void AppendLine(const std::string& ansiText);
    int GetLineCount() const;
    void ClearLines();
    void ApplyFont();
    COutputList* List() const { return list_; }

private:
    COutputList* list_;
};
