#pragma once

#include "CodePage.h"
#include "ScratchDatabase.h"
#include "StackEnv.h"
#include "StepBounds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

// Tests of data access against the real MariaDB through the real tunnel,
// each in a scratch database of its own.
class StackDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(env);
        db = std::make_unique<ScratchDatabase>(env);
        if (!HasFatalFailure())
            Fill();
    }
    // The fixture's own rows, written into the fresh scratch database.
    virtual void Fill() {}

    // Categories 1 to `last` of project 1, for keywords to go under.
    void AddCategories(int last)
    {
        std::string values;
        for (int id = 1; id <= last; ++id)
            values += (id > 1 ? ",(" : "(") + std::to_string(id) + ", 1, 'c', 0)";
        db->Exec("insert into project(projectid, projectname) values(1, 'p')");
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values" + values);
    }

    // Waits until a statement beginning with `start` runs on another
    // connection: it waits for a lock. False after a database step's bound.
    bool WaitUntilRunning(const std::string& start)
    {
        return WaitUntilRunning(start, [] { return false; });
    }
    // The same for `work`, false too once the work has ended without being
    // seen there (it did not wait).
    template <class Result>
    bool WaitUntilRunning(const std::string& start, const std::future<Result>& work)
    {
        return WaitUntilRunning(start, [&work] {
            return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
    bool WaitUntilRunning(const std::string& start, const std::function<bool()>& ended)
    {
        const auto giveUp = std::chrono::steady_clock::now() + step_bounds::kDatabaseStep;
        while (db->Running(start) == 0) {
            if (ended() || std::chrono::steady_clock::now() > giveUp)
                return db->Running(start) > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::unique_ptr<ScratchDatabase> db;
};

// Text in the program's code page, and in the database's.
inline std::string Gbk(const wchar_t* text) { return codepage::WideToAnsi(text); }
inline std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

// Values that would change a statement if they were spliced into it: quotes,
// backslashes, a GBK character whose second byte is 0x5C (a backslash to an
// escape that works on GBK bytes), and an attempt to widen a condition.
inline const std::string kHostileTexts[] = {
    "it's",
    "back\\slash\\",
    "\x81\x5C",  // the GBK character U+4E57
    "\x81\x5C'; delete from word; -- ",
    "' or '1'='1",
    "x\\' or 1=1 -- ",
};
