#pragma once

#include "DataRecords.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "MessageLayer.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class CategoryCommands;
class CCategoryWnd;
class CProgressDlg;
class CVornChildFrame;
class QWidget;
class SessionLoads;
struct FrameSession;

// The main frame's projects: the project list and the user's own projects
// in the project combo, the switch to another of them, and the
// administrator's new, edit and delete, each with its dialog or question on
// the UI thread and its database writes as one task (FrameWrites.h). The
// answers come to the frame, lParam the sign-in generation (a project
// switch meanwhile does not drop them), with a Failure as payload when the
// database did not take the write:
//
//   WM_PROJECT_ADDED    payload the new project's id and its maker's projectincharge
//   WM_PROJECT_UPDATED  wParam the project's id
//   WM_PROJECT_DELETED  wParam the project's id
//
// Every command checks the administrator itself, whatever route reached it.
class ProjectCommands {
public:
    // What the frame lends: the window that owns boxes and dialogs, the
    // shared session, the frame's writes and loads, the category pane with
    // the project combo, the categories of the current project, the frame's
    // progress dialog (made at the first sign-in), its projects window, how
    // to start a new generation of the current project's data, and what
    // follows a change of the signed-in user's record.
    struct Host {
        QWidget* owner;
        FrameSession& session;
        FrameWrites& writes;
        SessionLoads& loads;
        CCategoryWnd& pane;
        CategoryCommands& categories;
        CProgressDlg*& progress;
        QPointer<CVornChildFrame>& projectsWindow;
        std::function<void()> newGeneration;
        std::function<void()> userChanged;
        // A load at a session's start failed: the session stays signed out.
        std::function<void(const Failure&)> sessionLoadFailed;
    };

    explicit ProjectCommands(Host host) : host_(std::move(host)) {}

    // 32787-32789 from the ribbon: edit and delete act on the projects
    // window's selected row.
    void OnCommand(unsigned int id);
    // The same from the tree menu, acting on the current project.
    void OnTreeMenuCommand(unsigned int id);
    // Handles the messages of this group; false for any other.
    bool OnMessage(Message& message);

    // The projects window, when open, shows the project list.
    void ShowInWindow();
    // A new sign-in begins: no project is offered, and the next list loads
    // the current project's data.
    void Reset();

    // The projects of the project combo, in its order.
    const std::vector<ProjectInfo>& Allowed() const { return allowedProjects_; }

private:
    void OnNew();
    // Edits the project; the dialog starts with its texts, or empty when
    // the list does not hold it.
    void OnEdit(int projectId);
    // Deletes the project after the user agreed to the question that names it.
    void OnDelete(int projectId);
    void Run(unsigned int id, int projectId);

    void OnProjectsLoaded(Message& message);
    void OnProjectSelected(int index);
    void OnProjectWritten(Message& message);
    void OnProjectChanged(unsigned int message, int projectId);
    void ReloadProject();
    void ShowProjectName(const std::string& name);

    const ProjectInfo* Find(int projectId) const;
    int SelectedProjectId() const;
    bool IsCurrentSignIn(const Message& message) const;

    // Posts a write of this sign-in under its name; `project` names the
    // project it changes, for a refusal once that is gone.
    void RunWrite(std::wstring name, unsigned int message, int projectId, FrameWrites::Write write,
                  std::wstring project = {});

    Host host_;
    std::vector<ProjectInfo> projectList_;
    std::vector<ProjectInfo> allowedProjects_;
    // The next project list also reloads the current project's data.
    bool reloadCategories_ = true;
};
