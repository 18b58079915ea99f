#include "ProjectCommands.h"

#include "AppTitle.h"
#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DlgProject.h"
#include "FailureNotice.h"
#include "FrameSession.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"
#include "ProgressDlg.h"
#include "ProjectManagerFram.h"
#include "Session.h"
#include "SessionLoads.h"

#include <cstdlib>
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

// What a new project's write gives back: its id, and the projectincharge
// of the administrator who made it, who is now in charge of it.
struct AddedProject {
    int id;
    std::string projectsInCharge;
};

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
    RunWrite(L"新建项目" + Quoted(form->projectname), WM_PROJECT_ADDED, 0,
             [project = StoredForm(0, *form), login = std::string(host_.session.user.userid)]() mutable {
        CDBConnection db;
        AddedProject added{};
        project.projectid = db.insertProject(project.projectname.c_str(), login.c_str(), &added.projectsInCharge);
        FrameWrites::Require(project.projectid > 0, FrameWrites::kNotDone);
        // The project exists once its row does: a failed second write
        // leaves it with its name alone, which the failure says.
        try {
            Update(db, project);
        } catch (const CMySQLError& e) {
            throw CMySQLError((codepage::WideToAnsi(L"项目已建立，但其余信息未能保存：") + e.message).c_str(), e.code);
        }
        added.id = project.projectid;
        return MakePayload(std::move(added));
    });
}

void ProjectCommands::OnEdit(int projectId)
{
    if (!host_.session.administrator || projectId <= 0)
        return;
    const ProjectInfo* project = Find(projectId);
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

void ProjectCommands::OnDelete(int projectId)
{
    if (!host_.session.administrator)
        return;
    // Whatever the tree shows (a load may have failed), the project asked
    // for is deleted: one the list does not hold is told.
    const ProjectInfo* project = Find(projectId);
    if (!project) {
        ShowMessageBox(host_.owner, L"请选择要删除的项目", kAppTitle);
        return;
    }
    // The question lets queued messages run: the name is taken before it.
    const std::wstring name = Quoted(codepage::AnsiToWide(project->projectname));
    if (ShowMessageBox(host_.owner, L"是否要删除项目" + name + L"？", kAppTitle, MB_YESNO) != IDYES)
        return;
    RunWrite(L"删除项目" + name, WM_PROJECT_DELETED, projectId, [projectId] {
        FrameWrites::Require(CDBConnection().deleteProject(projectId), FrameWrites::kNotDone);
        return nullptr;
    });
}

// ---- routes ----

void ProjectCommands::OnCommand(unsigned int id)
{
    Run(id, id == 32787 ? 0 : SelectedProjectId());
}

void ProjectCommands::OnTreeMenuCommand(unsigned int id)
{
    Run(id, GetCurrentProjectId());
}

// A project command on the given project: from the ribbon the projects
// window's selected row, from the tree menu the current project.
void ProjectCommands::Run(unsigned int id, int projectId)
{
    if (id == 32787)
        OnNew();
    else if (id == 32788)
        OnEdit(projectId);
    else if (id == 32789)
        OnDelete(projectId);
}

const ProjectInfo* ProjectCommands::Find(int projectId) const
{
    for (const ProjectInfo& project : projectList_)
        if (project.projectid == projectId)
            return &project;
    return nullptr;
}

int ProjectCommands::SelectedProjectId() const
{
    auto* window = dynamic_cast<CProjectManagerFram*>(host_.projectsWindow.data());
    return window ? window->SelectedProjectId() : -1;
}

bool ProjectCommands::IsCurrentSignIn(const Message& message) const
{
    return int(message.lParam) == host_.session.signInGeneration;
}

void ProjectCommands::ShowInWindow()
{
    if (auto* window = dynamic_cast<CProjectManagerFram*>(host_.projectsWindow.data())) {
        window->SetProjectList(projectList_);
        PostMessage(window->Handle(), WM_PROJECTS_LOADED);
    }
}

void ProjectCommands::Reset()
{
    // A sign-in that then fails must not leave the last one's projects offered.
    host_.pane.ResetProjects();
    allowedProjects_.clear();
    reloadCategories_ = true;
}

// ---- answers ----

bool ProjectCommands::OnMessage(Message& message)
{
    switch (message.id) {
    case WM_PROJECTS_LOADED:
        OnProjectsLoaded(message);
        return true;
    case WM_PROJECT_SELECTED:
        OnProjectSelected(int(message.wParam));
        return true;
    case WM_PROJECT_ADDED:
    case WM_PROJECT_UPDATED:
    case WM_PROJECT_DELETED:
        if (IsCurrentSignIn(message))
            OnProjectWritten(message);
        return true;
    default:
        return false;
    }
}

// The projects arrived: the combo offers the user's own, and the current
// one's data loads when the session asked for it.
void ProjectCommands::OnProjectsLoaded(Message& message)
{
    if (!IsCurrentSignIn(message))
        return;
    // A list that did not load is told, and the session stays as it was:
    // at sign-in, signed out, so the user signs in again.
    if (const Failure* failure = message.Payload<Failure>()) {
        if (!host_.session.signedIn) {
            host_.sessionLoadFailed(*failure);
            return;
        }
        if (host_.progress)
            host_.progress->Finish();
        TellFailure(host_.owner, *failure);
        return;
    }
    auto* projects = message.Payload<std::vector<ProjectInfo>>();
    if (message.wParam != 1 || !projects)
        return;
    FrameSession& session = host_.session;
    projectList_ = std::move(*projects);
    ShowInWindow();
    host_.pane.ResetProjects();
    allowedProjects_.clear();
    for (const ProjectInfo& project : projectList_) {
        for (const std::string& allowed : session.allowedProjectIds) {
            if (std::atoi(allowed.c_str()) != project.projectid)
                continue;
            host_.pane.AddProject(QString::fromStdWString(codepage::AnsiToWide(project.projectname)));
            allowedProjects_.push_back(project);
            break;
        }
    }
    if (session.allowedProjectIds.empty() || allowedProjects_.empty()) {
        const bool none = session.allowedProjectIds.empty();
        // Nothing may go on writing under a project the user lost.
        host_.newGeneration();
        host_.categories.Clear();
        SetCurrentProjectId(0);
        host_.progress->Finish();
        session.signedIn = !none;
        ShowMessageBox(host_.owner, none ? L"分配项目为空，请联系管理员！" : L"请添加集团项目", kAppTitle);
        return;
    }
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < allowedProjects_.size(); ++i)
        if (allowedProjects_[i].projectid == GetCurrentProjectId())
            chosen = i;
    host_.pane.SelectProject(int(chosen));
    // The current project may have gone from the list: the first one
    // takes its place, with its own data.
    const bool switched = allowedProjects_[chosen].projectid != GetCurrentProjectId();
    SetCurrentProjectId(allowedProjects_[chosen].projectid);
    if (reloadCategories_ || switched)
        ReloadProject();
    else
        ShowProjectName(allowedProjects_[chosen].projectname);
}

// The tree's top item is the project's root category, which a rename of the
// project renames with it.
void ProjectCommands::ShowProjectName(const std::string& name)
{
    CategoryModel& categories = host_.categories.Model();
    CategoryInfo* root = categories.Find(categories.RootItem());
    if (!root || root->categoryname == name)
        return;
    CopyToField(root->categoryname, name);
    categories.ShowItemText(categories.RootItem());
}

// The user picked another of the combo's projects.
void ProjectCommands::OnProjectSelected(int index)
{
    if (index < 0 || std::size_t(index) >= allowedProjects_.size())
        return;
    const int id = allowedProjects_[std::size_t(index)].projectid;
    if (id == -1 || id == GetCurrentProjectId())
        return;
    host_.progress->Start();
    SetCurrentProjectId(id);
    // Its data loads now, and again with the next project list, as after a
    // sign-in.
    reloadCategories_ = true;
    ReloadProject();
}

// The answer of a project write. A new project whose details failed stands
// with its name alone: after a failed add the list loads again, to show what
// the database holds.
void ProjectCommands::OnProjectWritten(Message& message)
{
    if (message.id == WM_PROJECT_ADDED && message.Payload<Failure>())
        host_.loads.LoadProjects(host_.session.signInGeneration);
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    if (message.id != WM_PROJECT_ADDED) {
        OnProjectChanged(message.id, int(message.wParam));
        return;
    }
    const auto* added = message.Payload<AddedProject>();
    if (!added)
        return;
    // Its maker is in charge of it from now on: the combo offers it once
    // the projects have loaded again.
    FrameSession& session = host_.session;
    if (added->projectsInCharge != session.user.projectincharge) {
        CopyToField(session.user.projectincharge, added->projectsInCharge);
        session.AdoptUser(session.user);
        host_.userChanged();
    }
    OnProjectChanged(message.id, added->id);
}

// A project was added, changed or deleted: the projects load again, and
// with them the current project's data when it was the one.
void ProjectCommands::OnProjectChanged(unsigned int message, int projectId)
{
    if (projectId <= 0)
        return;
    // A rename changes a name alone, which the list shows once it has
    // loaded again: the categories and their windows stay.
    reloadCategories_ = message == WM_PROJECT_DELETED && projectId == GetCurrentProjectId();
    // The current project's categories went with it: their windows and
    // entries go now, not only once the projects have loaded again.
    if (reloadCategories_) {
        host_.progress->Start();
        host_.categories.Clear();
    }
    host_.loads.LoadProjects(host_.session.signInGeneration);
}

// The current project's categories, group URLs and fingerprint names go and
// load again, in a generation of their own: what an earlier load still
// brings is dropped, so two loads never fill one tree.
void ProjectCommands::ReloadProject()
{
    host_.newGeneration();
    FrameSession& session = host_.session;
    session.fingerprintNames.clear();
    session.groupUrls.clear();
    host_.categories.Clear();
    // On the one worker the categories come last: once the tree shows, a
    // query finds the group URLs and fingerprint names in place.
    const int project = GetCurrentProjectId();
    host_.loads.LoadGroupUrls(session.generation, project);
    host_.loads.LoadFingerprintNames(session.generation);
    host_.loads.LoadCategories(session.generation, project);
}
