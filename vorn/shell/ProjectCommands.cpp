#include "ProjectCommands.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DlgProject.h"
#include "FrameSession.h"
#include "MessageBox.h"
#include "Messages.h"
#include "SerialWorker.h"

#include <optional>
#include <string>

namespace {

// The project's texts as the dialog shows them, and back as they are stored.
ProjectForm FormOf(const ProjectInfo& project)
{
    return {codepage::AnsiToWide(project.projectname), codepage::AnsiToWide(project.area),
            codepage::AnsiToWide(project.shortword), codepage::AnsiToWide(project.manincharge),
            codepage::AnsiToWide(project.comment)};
}

ProjectInfo StoredForm(int projectId, const ProjectForm& form)
{
    ProjectInfo project;
    project.projectid = projectId;
    project.projectname = codepage::WideToAnsi(form.projectname);
    project.area = codepage::WideToAnsi(form.area);
    project.shortword = codepage::WideToAnsi(form.shortword);
    project.manincharge = codepage::WideToAnsi(form.manincharge);
    project.comment = codepage::WideToAnsi(form.comment);
    return project;
}

std::optional<ProjectForm> AskProject(QWidget* owner, const wchar_t* caption, bool editMode, const ProjectForm& form)
{
    CDlgProject dialog(owner);
    dialog.SetCaption(caption);
    dialog.SetEditMode(editMode);
    dialog.SetForm(form);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetForm();
}

bool Update(CDBConnection& db, const ProjectInfo& project)
{
    return db.updateProject(project.projectid, project.projectname.c_str(), project.area.c_str(),
                            project.shortword.c_str(), project.manincharge.c_str(), project.comment.c_str());
}

template <class Task>
void Post(SerialWorker& worker, Task task)
{
    worker.Post([task]() mutable {
        try {
            task();
        } catch (...) {
            // A failed write posts nothing; the project list stays as it was.
        }
    });
}

} // namespace

void ProjectCommands::OnNew()
{
    if (!host_.session.administrator)
        return;
    const std::optional<ProjectForm> form = AskProject(host_.owner, L"新建项目", false, ProjectForm{});
    if (!form)
        return;
    Post(host_.worker, [project = StoredForm(0, *form), frame = host_.frame,
                        generation = LPARAM(host_.session.signInGeneration)]() mutable {
        CDBConnection db;
        project.projectid = db.insertProject(project.projectname.c_str());
        if (project.projectid <= 0)
            return;
        // The project exists once its row does: a failed second write
        // leaves it with its name alone, and it is listed all the same.
        try {
            Update(db, project);
        } catch (...) {
        }
        PostMessage(frame, WM_PROJECT_ADDED, WPARAM(project.projectid), generation);
    });
}

void ProjectCommands::OnEdit(int projectId, const ProjectInfo* project)
{
    if (!host_.session.administrator || projectId <= 0)
        return;
    const std::optional<ProjectForm> form =
        AskProject(host_.owner, L"修改项目", true, project ? FormOf(*project) : ProjectForm{});
    if (!form)
        return;
    Post(host_.worker, [changed = StoredForm(projectId, *form), frame = host_.frame,
                        generation = LPARAM(host_.session.signInGeneration)] {
        CDBConnection db;
        if (Update(db, changed))
            PostMessage(frame, WM_PROJECT_UPDATED, WPARAM(changed.projectid), generation);
    });
}

void ProjectCommands::OnDelete(int projectId, bool treeLoaded)
{
    if (!host_.session.administrator || projectId <= 0)
        return;
    if (ShowMessageBox(host_.owner, L"是否要删除当前项目？", kAppTitle, MB_YESNO) != IDYES || !treeLoaded)
        return;
    Post(host_.worker, [projectId, frame = host_.frame, generation = LPARAM(host_.session.signInGeneration)] {
        if (CDBConnection().deleteProject(projectId))
            PostMessage(frame, WM_PROJECT_DELETED, WPARAM(projectId), generation);
    });
}
