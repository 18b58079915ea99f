#pragma once

#include "DataRecords.h"
#include "TreeItem.h"
#include "VornChildFrame.h"

#include <unordered_map>
#include <vector>

class CTreeListCtrl;

// "集团项目设置": the organisation's projects as the main frame holds them,
// one read-only row each (name, area, short name, person in charge,
// comment). The main frame hands over the list and posts WM_PROJECTS_LOADED
// to show it; its edit and delete commands, when they come from this window,
// act on the selected row's project. The window touches no database.
//
//   templates.Set(ChildKind::ProjectsWindow,
//                 [](HWND mainFrame) { return new CProjectManagerFram(mainFrame); });
//   frame->SetProjectList(projects);
//   PostMessage(frame->Handle(), WM_PROJECTS_LOADED);
//
// Closing the window posts WM_PROJECT_FRAME_CLOSED to the main frame.
class CProjectManagerFram : public CVornChildFrame {
public:
    static constexpr wchar_t kTitle[] = L"集团项目设置";
    static constexpr int kColumnWidth = 200;

    explicit CProjectManagerFram(HWND mainFrame);
    ~CProjectManagerFram() override;

    // A copy of the list; nothing shows until WM_PROJECTS_LOADED arrives.
    void SetProjectList(const std::vector<ProjectInfo>& projects) { projects_ = projects; }

    // The selected row's project, null while no row is selected.
    const ProjectInfo* SelectedProject() const;
    // Its id, -1 while no row is selected.
    int SelectedProjectId() const;
    bool HasSelection() const override { return SelectedProject() != nullptr; }

    CTreeListCtrl* Tree() const { return tree_; }

protected:
    LRESULT WindowProc(Message& message) override;

private:
    void AddColumns();
    // Shows the list anew; the project that was selected stays selected.
    void Rebuild();

    CTreeListCtrl* tree_;
    std::vector<ProjectInfo> projects_;
    // Each row's project, by the row's item.
    std::unordered_map<HTREEITEM, ProjectInfo> rows_;
};
