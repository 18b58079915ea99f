/*
 * Lays out the project combo bar above the category tree in one widget. Arrange recomputes the
 * geometry at construction, when the bar is made, and on every resize. The notify window receives
 * the tree's messages and one WM_PROJECT_SELECTED post for each combo activation. The project
 * methods do nothing while no bar exists.
 */
#include "CategoryWnd.h"

#include "Messages.h"
#include "ToolBarForCombox.h"

#include <QComboBox>

CCategoryWnd::CCategoryWnd(QWidget* parent)
    : QWidget(parent), tree_(new CMyMFCShellTreeCtrl(CMyMFCShellTreeCtrl::kCategoryTree, this))
{
    Arrange();
}

void CCategoryWnd::SetNotifyWnd(HWND window)
{
    notifyWindow_ = window;
    tree_->SetNotifyWnd(window);
}

int CCategoryWnd::CreateProjectBar()
{
    // A second call keeps the existing bar and still reports success.
    if (projectBar_)
        return 0;
    projectBar_ = new CToolBarForCombox(QStringLiteral("请选择项目"), this);
    connect(projectBar_->Combo(), &QComboBox::activated, this, [this](int index) {
        // The combo index travels in wParam. The lambda reads notifyWindow_ when it fires, so a
        // later SetNotifyWnd redirects the post.
        PostMessage(notifyWindow_, WM_PROJECT_SELECTED, WPARAM(index), 0);
    });
    projectBar_->show();
    Arrange();
    return 0;
}

void CCategoryWnd::EnableProjectCombo(bool enable)
{
    if (projectBar_)
        projectBar_->Combo()->setEnabled(enable);
}

void CCategoryWnd::ResetProjects()
{
    if (projectBar_)
        projectBar_->Combo()->clear();
}

int CCategoryWnd::AddProject(const QString& text)
{
    if (!projectBar_)
        return -1;
    projectBar_->Combo()->addItem(text);
    // The new entry's index, usable with SelectProject; -1 before the bar exists.
    return projectBar_->Combo()->count() - 1;
}

void CCategoryWnd::SelectProject(int index)
{
    if (projectBar_)
        projectBar_->Combo()->setCurrentIndex(index);
}

void CCategoryWnd::resizeEvent(QResizeEvent*)
{
    Arrange();
}

void CCategoryWnd::Arrange()
{
    const int top = projectBar_ ? kProjectBarHeight : 0;
    if (projectBar_)
        projectBar_->setGeometry(0, 0, width(), kProjectBarHeight);
    // The height is clamped so that a widget shorter than the bar gives the tree zero height
    // rather than a negative one.
    tree_->setGeometry(0, top, width(), std::max(height() - top, 0));
}
