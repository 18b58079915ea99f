// The session's loads on the frame's database worker while the UI thread
// starts session after session: three quick reloads, then a switch to the
// other project, against the real database. Run under ThreadSanitizer.
//
// Qt is not built with ThreadSanitizer, so the hand-over inside its event
// queue (futexes) is invisible to it. The receiver takes the message layer's
// registry lock first (IsWindow): the poster held that lock while it queued
// the event, so the order the queue really gives becomes visible, and any
// access to an answer's payload outside that hand-over is still caught. The
// one read before the receiver runs, the event's type as the port checks it,
// is suppressed below.
#include "DataRecords.h"
#include "LogLineQueue.h"
#include "MessageLayer.h"
#include "Messages.h"
#include "ScratchDatabase.h"
#include "SerialWorker.h"
#include "SessionLoads.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race_top:QEvent::type\n";
}
#endif

namespace {

struct Answer {
    unsigned int id;
    int generation;
    std::vector<std::string> texts;  // what it carried
};

std::vector<std::string> TextsOf(Message& message)
{
    std::vector<std::string> texts;
    if (const auto* categories = message.Payload<std::vector<CategoryInfo>>())
        for (const CategoryInfo& category : *categories)
            texts.push_back(category.categoryname);
    if (const auto* urls = message.Payload<std::string>())
        texts.push_back(*urls);
    if (const auto* names = message.Payload<std::vector<std::string>>())
        texts = *names;
    if (const auto* projects = message.Payload<std::vector<ProjectInfo>>())
        for (const ProjectInfo& project : *projects)
            texts.push_back(project.projectname);
    return texts;
}

TEST(SessionLoadsRace, OnlyTheNewestSessionsAnswersAreCurrent)
{
    REQUIRE_STACK(env);
    TempFolder data;
    setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    ScratchDatabase db(env);
    db.Exec("insert into project (projectid, projectname, groupurl) values (1, 'one', 'one.example'), "
            "(2, 'two', 'two.example')");
    db.Exec("insert into category (categoryid, projectid, categoryname, parentid, ismenu) values "
            "(1, 1, 'one', 0, 1), (2, 1, 'one-a', 1, 1), (3, 2, 'two', 0, 1), (4, 2, 'two-a', 3, 1)");
    db.Exec("insert into fingerprint (id, name) values (1, 'f1')");

    int argc = 1;
    char name[] = "session-loads-race";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    std::vector<Answer> answers;
    HWND self = kNoWindow;
    MessagePort port(nullptr, [&](Message& message) {
        IsWindow(self);  // see above: makes the queue's hand-over visible
        answers.push_back({message.id, int(message.lParam), TextsOf(message)});
        return LRESULT(0);
    });
    self = port.Handle();

    SerialWorker worker;
    ASSERT_TRUE(worker.Start());
    LogLineQueue log;
    SessionLoads loads(worker, self, log);
    // What the frame does: a reload (34113) starts a new sign-in and a new
    // project generation, a project switch only the latter.
    int signIn = 0;
    int generation = 0;
    auto loadProject = [&](int project) {
        loads.SetGeneration(++generation);
        loads.LoadGroupUrls(generation, project);
        loads.LoadFingerprintNames(generation);
        loads.LoadCategories(generation, project);
    };
    auto reload = [&](int project) {
        loads.SetSignInGeneration(++signIn);
        loads.LoadProjects(signIn);
        loads.LoadDepartments(signIn);
        loadProject(project);
    };
    auto isSignInLoad = [](unsigned int id) { return id == WM_PROJECTS_LOADED || id == WM_DEPARTMENTS_LOADED; };

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        answers.clear();
        for (int i = 0; i < 3; ++i) {
            reload(1);
            QCoreApplication::processEvents();
        }
        loadProject(2);
        auto categoriesArrived = [&] {
            for (const Answer& answer : answers)
                if (answer.id == WM_CATEGORIES_LOADED && answer.generation == generation)
                    return true;
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (!categoriesArrived() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(categoriesArrived());

        // The newest sign-in and project got each of their answers once, the
        // project's all of project 2; older ones carry their own generation,
        // so the frame can drop them.
        std::vector<unsigned int> current;
        for (const Answer& answer : answers) {
            const int newest = isSignInLoad(answer.id) ? signIn : generation;
            ASSERT_LE(answer.generation, newest);
            if (answer.generation != newest)
                continue;
            current.push_back(answer.id);
            if (answer.id == WM_CATEGORIES_LOADED) {
                EXPECT_EQ(answer.texts, (std::vector<std::string>{"two", "two-a"}));
            } else if (answer.id == WM_GROUP_URLS_LOADED) {
                EXPECT_EQ(answer.texts, (std::vector<std::string>{"two.example"}));
            }
        }
        EXPECT_EQ(current, (std::vector<unsigned int>{WM_PROJECTS_LOADED, WM_DEPARTMENTS_LOADED, WM_GROUP_URLS_LOADED,
                                                      WM_FINGERPRINT_NAMES_LOADED, WM_CATEGORIES_LOADED}));
    }
    worker.Join(SerialWorker::kDropBacklog);
}

} // namespace
