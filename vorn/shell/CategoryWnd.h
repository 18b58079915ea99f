#pragma once

#include "MyMFCShellTreeCtrl.h"

#include <QWidget>

class CToolBarForCombox;

// The first page of the navigation bar, "分类列表": the project chooser above
// the category tree (341). A project chosen in the combo and the tree's
// messages go to the notify window, the main frame.
class CCategoryWnd : public QWidget {
public:
    explicit CCategoryWnd(QWidget* parent = nullptr);

    void SetNotifyWnd(HWND window);
    CMyMFCShellTreeCtrl* Tree() const { return tree_; }
    CToolBarForCombox* ProjectBar() const { return projectBar_; }

    // Builds the project bar once a session has started; the tree then
    // starts 33 pixels lower. 0, or -1 when the bar cannot be made.
    int CreateProjectBar();
    void EnableProjectCombo(bool enable);
    void ResetProjects();
    int AddProject(const QString& text);
    void SelectProject(int index);

    static constexpr int kProjectBarHeight = 33;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    HWND notifyWindow_ = kNoWindow;
    CMyMFCShellTreeCtrl* tree_;
    CToolBarForCombox* projectBar_ = nullptr;
};
