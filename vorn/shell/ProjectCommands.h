#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"

class QWidget;
class SerialWorker;
struct FrameSession;

// The administrator's project commands: new, edit and delete, each with its
// dialog or question on the UI thread and its database writes as one task
// on the frame's worker. The answers go to the frame, lParam the sign-in
// generation (a project switch meanwhile does not drop them):
//
//   WM_PROJECT_ADDED    wParam the new project's id
//   WM_PROJECT_UPDATED  wParam the project's id
//   WM_PROJECT_DELETED  wParam the project's id
//
// A failed write posts nothing. Every command checks the administrator
// itself, whatever route reached it.
class ProjectCommands {
public:
    struct Host {
        QWidget* owner;
        HWND frame;
        const FrameSession& session;
        SerialWorker& worker;
    };

    explicit ProjectCommands(Host host) : host_(host) {}

    void OnNew();
    // Edits the project; the dialog starts with its texts, or empty when
    // the list does not hold it.
    void OnEdit(int projectId, const ProjectInfo* project);
    // Deletes the project after the user agreed; nothing while no category
    // tree is loaded.
    void OnDelete(int projectId, bool treeLoaded);

private:
    Host host_;
};
