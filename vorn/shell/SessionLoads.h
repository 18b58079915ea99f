#pragma once

#include "MessageLayer.h"

#include <atomic>

class LogLineQueue;
class SerialWorker;

// The loads that fill a session: the projects, the current project's
// categories, group URLs and fingerprint names, and an administrator's
// departments. Each runs as one task on the frame's database worker with its
// inputs as values and posts what it read to the frame as an owned payload,
// lParam the generation it was started for. A task whose generation is no
// longer current when its turn comes is skipped, so a burst of reloads costs
// one round of queries. The projects and the departments belong to the
// sign-in, not to the current project: their loads go by the sign-in
// generation.
//
//   WM_PROJECTS_LOADED      wParam 1, payload std::vector<ProjectInfo>; wParam 0 and a Failure when the load failed
//   WM_CATEGORIES_LOADED    wParam 1, payload std::vector<CategoryInfo>; wParam 0 when the load failed
//   WM_GROUP_URLS_LOADED    payload std::string (the project's group URLs, program code page)
//   WM_FINGERPRINT_NAMES_LOADED  wParam 1, payload std::vector<std::string>
//   WM_DEPARTMENTS_LOADED   wParam 1, payload std::vector<DepartmentRecord>; wParam 0 and a Failure when the load failed
//
// A failed project list or department load is logged (the log pane) and
// answered, so that the user is told; a failed group-URL or fingerprint-name
// load posts nothing.
class SessionLoads {
public:
    SessionLoads(SerialWorker& worker, HWND frame, LogLineQueue& log) : worker_(worker), frame_(frame), log_(log) {}

    // The generation the frame now works in; older tasks are skipped.
    void SetGeneration(int generation) { current_ = generation; }
    // The sign-in the frame now works in; older projects and department
    // loads are skipped.
    void SetSignInGeneration(int generation) { currentSignIn_ = generation; }

    void LoadProjects(int signInGeneration);
    void LoadCategories(int generation, int projectId);
    void LoadGroupUrls(int generation, int projectId);
    void LoadFingerprintNames(int generation);
    void LoadDepartments(int signInGeneration);

private:
    template <class Body>
    void Post(const std::atomic<int>& current, int generation, Body body);

    SerialWorker& worker_;
    const HWND frame_;
    LogLineQueue& log_;
    std::atomic<int> current_{0};
    std::atomic<int> currentSignIn_{0};
};
