/*
 * Builds and tears down one test process's database on the local MySQL stack. The constructor
 * connects as root over the stack's socket, recreates a uniquely named database and runs the whole
 * schema file into it. It then points the session's account at that database and opens the SSH
 * tunnel that the code under test connects through. Exec, Rows and One all run on that single root
 * connection, which accepts several statements per query. Running and WaitUntilGone poll the
 * server's process list for other connections' statements. The destructor stops the tunnel, then
 * drops the database.
 */
#include "ScratchDatabase.h"

#include "Session.h"
#include "StepBounds.h"
#include "Tunnel.h"
#include "TunnelPorts.h"

#include <mysql.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// admin_ is kept as void*, and this cast is the only place the MYSQL type is named.
MYSQL* Admin(void* handle) { return static_cast<MYSQL*>(handle); }

// Opens the tunnel on a port of this process's own, moving on (as the
// sign-in does) while a port is taken by something outside the tests.
void OpenTunnel(const StackEnv& env)
{
    MoveTunnelPortToOwnBlock();
    // At most ten tries; the loop's increment both counts the attempt and moves the tunnel port on
    // after each failed StartTunnel.
    for (int attempt = 0; attempt < 10; ++attempt, NextTunnelPort())
        if (StartTunnel(env.Get("VORN_SSH_HOST").c_str(), env.Port("VORN_MYSQL_PORT"),
                        env.Get("VORN_SSH_USER").c_str(), env.Get("VORN_SSH_PASSWORD").c_str(), GetTunnelPort(),
                        env.Get("VORN_SSH_HOSTKEY").c_str()))
            return;
    // Throwing here makes the constructor fail with the database already made.
    throw std::runtime_error("the tunnel to the local stack did not open");
}

} // namespace

ScratchDatabase::ScratchDatabase(const StackEnv& env) : admin_(mysql_init(nullptr))
{
    static int made = 0;
    // The counter tells apart several instances in one process. For example, an env database
    // "app", pid 4242 and the second instance give "app_t4242_2".
    name_ = env.Get("VORN_MYSQL_DB") + "_t" + std::to_string(getpid()) + "_" + std::to_string(++made);
    // A test that restarts its own server reads on afterwards.
    const my_bool reconnect = 1;
    // The option must be set before mysql_real_connect to take effect.
    mysql_options(Admin(admin_), MYSQL_OPT_RECONNECT, &reconnect);
    // Connects as root with no password and no default database, over the socket named by the
    // environment. CLIENT_MULTI_STATEMENTS lets the schema and demo files go in as multi-statement
    // text.
    if (!mysql_real_connect(Admin(admin_), "localhost", "root", nullptr, nullptr, 0,
                            env.Get("VORN_MYSQL_SOCKET").c_str(), CLIENT_MULTI_STATEMENTS))
        throw std::runtime_error(std::string("admin connect: ") + mysql_error(Admin(admin_)));
    mysql_set_character_set(Admin(admin_), "utf8");
    // Any leftover database with the same name is dropped first.
    Exec("drop database if exists `" + name_ + "`");
    Exec("create database `" + name_ + "` character set utf8");
    // Selecting the database makes the schema's unqualified table names land in it.
    if (mysql_select_db(Admin(admin_), name_.c_str()) != 0)
        throw std::runtime_error(mysql_error(Admin(admin_)));
    std::ifstream schema(VORN_SCHEMA_SQL);
    std::stringstream text;
    text << schema.rdbuf();
    Exec(text.str());

    // The code under test uses this account, not root, and reaches the database through the tunnel
    // opened next.
    SetDbAccount(env.Get("VORN_MYSQL_USER").c_str(), env.Get("VORN_MYSQL_PASSWORD").c_str(), name_.c_str());
    OpenTunnel(env);
}

ScratchDatabase::~ScratchDatabase()
{
    TunnelProcess().Stop();
    mysql_query(Admin(admin_), ("drop database if exists `" + name_ + "`").c_str());
    mysql_close(Admin(admin_));
}

void ScratchDatabase::LoadDemo()
{
    std::ifstream demo(VORN_DEMO_SQL);
    std::stringstream text;
    text << demo.rdbuf();
    // Statements end at a semicolon that ends a line.
    const std::string all = text.str();
    // Each statement runs up to the next ";\n", and the next one begins two characters later. For
    // "a;\nb;\n" this runs "a" and then "b". Trailing text with no ";\n" is never run.
    for (size_t begin = 0, end; begin < all.size(); begin = end + 2) {
        end = all.find(";\n", begin);
        if (end == std::string::npos)
            break;
        const std::string statement = all.substr(begin, end - begin);
        // The match is case-sensitive and may appear anywhere in the statement.
        if (statement.find("INSERT INTO medialib.") == std::string::npos)
            Exec(statement);
    }
}

void ScratchDatabase::Exec(const std::string& sql)
{
    Rows(sql);
}

std::vector<std::vector<std::string>> ScratchDatabase::Rows(const std::string& sql)
{
    MYSQL* db = Admin(admin_);
    if (mysql_real_query(db, sql.data(), sql.size()) != 0)
        throw std::runtime_error("admin statement failed: " + std::string(mysql_error(db)) + "\n" + sql);
    std::vector<std::vector<std::string>> rows;
    // A statement without a result set, such as an insert, gives a null result and is passed over.
    // Rows of all result sets are appended to one list.
    do {  // several statements give several results
        if (MYSQL_RES* result = mysql_store_result(db)) {
            const unsigned fields = mysql_num_fields(result);
            while (MYSQL_ROW row = mysql_fetch_row(result)) {
                std::vector<std::string>& values = rows.emplace_back();
                for (unsigned i = 0; i < fields; ++i)
                    values.push_back(row[i] ? row[i] : "NULL");
            }
            mysql_free_result(result);
        }
    } while (mysql_next_result(db) == 0);
    // mysql_next_result is nonzero both at the end and on error, so the error number decides
    // whether a later statement failed.
    if (mysql_errno(db) != 0)
        throw std::runtime_error("admin statement failed: " + std::string(mysql_error(db)) + "\n" + sql);
    return rows;
}

std::string ScratchDatabase::One(const std::string& sql)
{
    auto rows = Rows(sql);
    // "(no row)" is returned for an empty result, and tests compare it as text.
    return rows.empty() || rows[0].empty() ? "(no row)" : rows[0][0];
}

int ScratchDatabase::Orphans()
{
    // Adds the five orphan counts into one number. A category counts once even when both its
    // project and its parent are missing.
    return std::stoi(One(
        "select (select count(*) from category c where not exists (select 1 from project p where "
        "p.projectid=c.projectid) or (c.parentid<>0 and not exists (select 1 from category q where "
        "q.categoryid=c.parentid))) + (select count(*) from word w where not exists (select 1 from category c "
        "where c.categoryid=w.categoryid)) + (select count(*) from urls u where not exists (select 1 from word w "
        "where w.wordid=u.wordid)) + (select count(*) from department d where d.parentid<>0 and not exists (select "
        "1 from department p where p.ID=d.parentid)) + (select count(*) from user u where not exists (select 1 from "
        "department d where d.ID=u.departmentid))"));
}

int ScratchDatabase::Running(const std::string& start)
{
    // start is pasted into the LIKE pattern and given a trailing %, so it matches by prefix; the
    // fixture's own connection is left out.
    return std::stoi(One("select count(*) from information_schema.processlist where db='" + name_ +
                         "' and id <> connection_id() and info like '" + start + "%'"));
}

bool ScratchDatabase::WaitUntilGone(const std::string& start)
{
    // Polls every 5 ms until the deadline set by kDatabaseStep.
    const auto giveUp = std::chrono::steady_clock::now() + step_bounds::kDatabaseStep;
    while (Running(start) != 0) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
