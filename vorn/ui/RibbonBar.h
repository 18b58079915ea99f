#pragma once

#include "RibbonLayout.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

// What a command shows: the frame's update rules decide it.
struct CommandState {
    CommandState() = default;
    CommandState(bool enabledNow, bool checkedNow, QString tip = {})
        : enabled(enabledNow), checked(checkedNow), toolTip(std::move(tip))
    {
    }

    bool enabled = true;
    bool checked = false;
    // Why the command cannot be chosen; empty: the command's own label.
    QString toolTip;
};

// A ribbon: the application button with its menu, then one tab per category,
// each holding panels of commands. Every command is a QAction carrying its id;
// triggering one calls the command handler with that id.
class RibbonBar : public QWidget {
public:
    explicit RibbonBar(const RibbonLayout& layout, QWidget* parent = nullptr);

    using CommandHandler = std::function<void(unsigned int id)>;
    void SetCommandHandler(CommandHandler handler);

    QAction* Action(unsigned int id) const;
    std::vector<unsigned int> CommandIds() const;
    void ApplyCommandStates(const std::function<CommandState(unsigned int id)>& stateOf);

    // Makes the category the shown one; false for index 0, a hidden category
    // or an index out of range.
    virtual bool SetActiveCategory(int index);
    int ActiveCategory() const { return active_; }
    int CategoryCount() const { return int(labels_.size()); }
    QString CategoryLabel(int index) const;
    void ShowCategory(int index, bool show);
    bool IsCategoryVisible(int index) const;

    QMenu* ApplicationMenu() const { return applicationMenu_; }

private:
    QAction* MakeAction(unsigned int id, const QString& label, bool checkable);
    QWidget* MakeCategoryPage(const RibbonCategory& category);
    QWidget* MakePanel(const RibbonPanel& panel);
    QWidget* MakeElement(const RibbonElement& element);
    void FillMenu(QMenu* menu, const std::vector<RibbonMenuItem>& items);

    std::map<unsigned int, QAction*> actions_;
    std::vector<QString> labels_;
    CommandHandler handler_;
    QToolButton* applicationButton_ = nullptr;
    QMenu* applicationMenu_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    int active_ = -1;
    bool activating_ = false;
};
