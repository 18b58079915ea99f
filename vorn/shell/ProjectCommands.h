#pragma once

#include "DataRecords.h"
#include "FrameWrites.h"

#include <string>

class QWidget;
struct FrameSession;

// The administrator's project commands: new, edit and delete, each with its
// dialog or question on the UI thread and its database writes as one task
// (FrameWrites.h). The answers go to the frame, lParam the sign-in
// generation (a project switch meanwhile does not drop them), with a
// Failure as payload when the database did not take the write:
//
//   WM_PROJECT_ADDED    payload the new project's id (int)
//   WM_PROJECT_UPDATED  wParam the project's id
//   WM_PROJECT_DELETED  wParam the project's id
//
// Every command checks the administrator itself, whatever route reached it.
class ProjectCommands {
public:
    struct Host {
        QWidget* owner;
        const FrameSession& session;
        FrameWrites& writes;
    };

    explicit ProjectCommands(Host host) : host_(host) {}

    void OnNew();
    // Edits the project; the dialog starts with its texts, or empty when
    // the list does not hold it.
    void OnEdit(int projectId, const ProjectInfo* project);
    // Deletes the project after the user agreed; nothing while no category
    // tree is loaded.
    void OnDelete(int projectId, const ProjectInfo* project, bool treeLoaded);

private:
    // Posts a write of this sign-in under its name; `project` names the
    // project it changes, for a refusal once that is gone.
    void RunWrite(std::wstring name, unsigned int message, int projectId, FrameWrites::Write write,
                  std::wstring project = {});

    Host host_;
};
