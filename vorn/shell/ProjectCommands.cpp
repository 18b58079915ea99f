#include "ProjectCommands.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DlgProject.h"
#include "FrameSession.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"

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

void Update(CDBConnection& db, const ProjectInfo& project)
{
    FrameWrites::Require(db.updateProject(project.projectid, project.projectname.c_str(), project.area.c_str(),
                                          project.shortword.c_str(), project.manincharge.c_str(),
                                          project.comment.c_str()),
                         FrameWrites::kProjectGone);
}

} // namespace

void ProjectCommands::RunWrite(std::wstring name, unsigned int message, int projectId, FrameWrites::Write write,
                               std::wstring project)
{
    host_.writes.Run(std::move(name), {message, WPARAM(projectId), host_.session.signInGeneration}, std::move(write),
                     std::move(project));
}

void ProjectCommands::OnNew()
{
    if (!host_.session.administrator)
        return;
    const std::optional<ProjectForm> form = AskProject(host_.owner, L"新建项目", false, ProjectForm{});
    if (!form)
        return;
    RunWrite(L"新建项目" + Quoted(form->projectname), WM_PROJECT_ADDED, 0, [project = StoredForm(0, *form)]() mutable {
        CDBConnection db;
        project.projectid = db.insertProject(project.projectname.c_str());
        FrameWrites::Require(project.projectid > 0, FrameWrites::kNotDone);
        // The project exists once its row does: a failed second write
        // leaves it with its name alone, which the failure says.
        try {
            Update(db, project);
        } catch (const CMySQLError& e) {
            throw CMySQLError((codepage::WideToAnsi(L"项目已建立，但其余信息未能保存：") + e.message).c_str(), e.code);
        }
        return MakePayload(project.projectid);
    });
}

void ProjectCommands::OnEdit(int projectId, const ProjectInfo* project)
{
    if (!host_.session.administrator || projectId <= 0)
        return;
    // The dialog lets queued messages run: the listed name is taken before it.
    const std::wstring listed = project ? codepage::AnsiToWide(project->projectname) : std::wstring();
    const std::optional<ProjectForm> form =
        AskProject(host_.owner, L"修改项目", true, project ? FormOf(*project) : ProjectForm{});
    if (!form)
        return;
    const std::wstring named = Quoted(listed.empty() ? form->projectname : listed);
    RunWrite(
        L"修改项目" + named, WM_PROJECT_UPDATED, projectId,
        [changed = StoredForm(projectId, *form)] {
            CDBConnection db;
            Update(db, changed);
            return nullptr;
        },
        L"项目" + named);
}

void ProjectCommands::OnDelete(int projectId, const ProjectInfo* project, bool treeLoaded)
{
    if (!host_.session.administrator || projectId <= 0)
        return;
    // The question lets queued messages run: the name is taken before it.
    const std::wstring name =
        L"删除项目" + Quoted(project ? codepage::AnsiToWide(project->projectname) : std::to_wstring(projectId));
    if (ShowMessageBox(host_.owner, L"是否要删除当前项目？", kAppTitle, MB_YESNO) != IDYES || !treeLoaded)
        return;
    RunWrite(name, WM_PROJECT_DELETED, projectId, [projectId] {
        FrameWrites::Require(CDBConnection().deleteProject(projectId), FrameWrites::kNotDone);
        return nullptr;
    });
}
