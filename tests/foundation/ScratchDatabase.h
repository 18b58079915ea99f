#pragma once

#include "StackEnv.h"

#include <string>
#include <vector>

// A database of its own for one test process on the local stack, made from
// db/schema.sql through the stack's admin socket, so that tests running in
// parallel never see each other's rows. It also opens the session's tunnel
// (Debian's plink to the stack's sshd, on a local port of its own) and
// points the session's account at the database. Dropped at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const StackEnv& env);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& Name() const { return name_; }

    // The demo's rows of db/demo.sql in this database. Its rows for the
    // stack's shared media-platform database are left out.
    void LoadDemo();

    // Statements and queries of the fixture itself, as the administrator in
    // this database (UTF-8); a failure throws std::runtime_error.
    void Exec(const std::string& sql);
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    std::string One(const std::string& sql);

    // How many statements of other connections that begin with `start` run
    // in this database now: one held by a lock waits here until it is freed.
    int Running(const std::string& start);
    // Waits until none runs any more: a statement leaves the process list a
    // moment after its client has heard its end (its thread joined, or it
    // was killed). False after a database step's bound.
    bool WaitUntilGone(const std::string& start);

    // How many rows have lost their parent: categories without their
    // project or parent category, keywords without their category, result
    // URLs without their keyword, departments without their parent
    // department, users without their department.
    int Orphans();

private:
    void* admin_;  // MYSQL*, kept out of the tests' way
    std::string name_;
};
