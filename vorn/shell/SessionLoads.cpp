#include "SessionLoads.h"

#include "CodePage.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "FailureNotice.h"
#include "Log.h"
#include "Messages.h"
#include "MySql.h"
#include "SerialWorker.h"

#include <string>
#include <vector>

namespace {

// The log's begin and end lines around a load, as the frame writes them.
template <class Body>
auto Logged(const char* name, Body body)
{
    WriteLog("MainFrm", __LINE__, "begin:%s", name);
    auto result = body();
    WriteLog("MainFrm", __LINE__, "end:%s", name);
    return result;
}

// Posts `message` with what `load` read (wParam 1), or logs the failure and
// posts it in its place (wParam 0).
template <class Load>
void LoadOrTell(LogLineQueue& log, HWND frame, unsigned int message, LPARAM tag, const wchar_t* what, Load load)
{
    try {
        PostMessage(frame, message, 1, tag, load());
    } catch (const CMySQLError& e) {
        Failure failure{what, e.message, e.code};
        LogFailure(log, frame, failure);
        PostMessage(frame, message, 0, tag, MakePayload(std::move(failure)));
    }
}

} // namespace

template <class Body>
void SessionLoads::Post(const std::atomic<int>& current, int generation, Body body)
{
    worker_.Post([&current, generation, body] {
        if (generation != current)
            return;
        try {
            body(LPARAM(generation));
        } catch (const CMySQLError&) {
            // A failed load leaves what the frame holds; the user reloads.
        } catch (...) {
        }
    });
}

void SessionLoads::LoadProjects(int signInGeneration)
{
    Post(currentSignIn_, signInGeneration, [frame = frame_, &log = log_](LPARAM tag) {
        std::vector<ProjectInfo> projects;
        LoadOrTell(log, frame, WM_PROJECTS_LOADED, tag, L"加载项目列表", [&] {
            Logged("getProjectInfo", [&] {
                CDBConnection().getProjectInfo(projects);
                return true;
            });
            return MakePayload(std::move(projects));
        });
    });
}

void SessionLoads::LoadCategories(int generation, int projectId)
{
    Post(current_, generation, [frame = frame_, projectId, &log = log_](LPARAM tag) {
        std::vector<CategoryInfo> categories;
        std::string error = codepage::WideToAnsi(L"未知错误");
        int code = 0;
        const bool loaded = Logged("getCategoryTree", [&] {
            try {
                return CDBSession().getCategoryTree(projectId, categories);
            } catch (const CMySQLError& e) {
                error = e.message;
                code = e.code;
            } catch (...) {
            }
            return false;
        });
        if (loaded) {
            PostMessage(frame, WM_CATEGORIES_LOADED, 1, tag, MakePayload(std::move(categories)));
            return;
        }
        Failure failure{L"加载分类列表", error, code};
        LogFailure(log, frame, failure);
        PostMessage(frame, WM_CATEGORIES_LOADED, 0, tag, MakePayload(std::move(failure)));
    });
}

void SessionLoads::LoadGroupUrls(int generation, int projectId)
{
    Post(current_, generation, [frame = frame_, projectId](LPARAM tag) {
        PostMessage(frame, WM_GROUP_URLS_LOADED, 0, tag, MakePayload(CDBConnection().getGroupUrl(projectId)));
    });
}

void SessionLoads::LoadFingerprintNames(int generation)
{
    Post(current_, generation, [frame = frame_](LPARAM tag) {
        std::vector<std::string> names;
        CDBSession().getFingerprints(names);
        PostMessage(frame, WM_FINGERPRINT_NAMES_LOADED, 1, tag, MakePayload(std::move(names)));
    });
}

void SessionLoads::LoadDepartments(int signInGeneration)
{
    Post(currentSignIn_, signInGeneration, [frame = frame_, &log = log_](LPARAM tag) {
        std::vector<DepartmentRecord> departments;
        LoadOrTell(log, frame, WM_DEPARTMENTS_LOADED, tag, L"加载部门列表", [&] {
            Logged("getDepartment", [&] {
                CDBSession().getDepartment(departments);
                return true;
            });
            return MakePayload(std::move(departments));
        });
    });
}
