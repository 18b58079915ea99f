// Tables project and rule: projects with their group URLs, and the scoring
// rules.
#include "DataAccess.h"

void CDBConnection::getProjectInfo(std::vector<ProjectInfo>& projects)
{
    // The list is cleared first, so after the call it holds only rows from this query.
    projects.clear();
    Run(
        [&](IMySQL& db) {
            ForEachRow(db,
                       CSqlText(db) << "select projectid, projectname, groupurl, area, shortword, manincharge, "
                                       "comment from project",
                       [&](IMySqlQuery& row) {
                           // Fields are read by column index in the select's order: 0 is the int
                           // id, and 1 to 6 are the text columns.
                           projects.push_back({IntField(row, 0), TextField(row, 1), TextField(row, 2),
                                               TextField(row, 3), TextField(row, 4), TextField(row, 5),
                                               TextField(row, 6)});
                       });
            return true;
        },
        Throwing<bool>(L"读取数据库未知异常"));
}

namespace {

// Puts the user in charge of the project as well, as the user's record
// keeps it: ids separated by ";", in a field of 254 bytes.
void AddProjectInCharge(IMySQL& db, const char* login, int projectId, std::string* stored)
{
    // This is the field's size less one byte, leaving room for the terminating zero.
    constexpr std::size_t kLongest = sizeof(UserRecord::projectincharge) - 1;
    std::string held;
    // The "for update" locks the user's row inside the caller's transaction. Without it, two
    // concurrent additions could read the same old list, and the second write would drop the first
    // one's id.
    if (!FirstRow(db, CSqlText(db) << "select projectincharge from user where userid=" << Quote(login) << " for update",
                  [&](IMySqlQuery& row) { held = TextField(row, 0); }))
        return;  // the user has gone meanwhile
    std::string ids = held;
    // A separator is added only between ids. For project 12, "3;7" becomes "3;7;12", "3;" becomes
    // "3;12", and "" becomes "12".
    if (!ids.empty() && ids.back() != ';')
        ids += ';';
    ids += std::to_string(projectId);
    // When the longer list would not fit, the row is left as it was and no error is raised.
    // *stored then receives the unchanged list, so the caller can see that the id was not added.
    if (ids.size() <= kLongest) {
        db.Execute((CSqlText(db) << "update user set projectincharge=" << Quote(ids)
                                 << " where userid=" << Quote(login))
                       .c_str());
        // held follows the row, so *stored always reports what the user record now holds.
        held = ids;
    }
    if (stored)
        *stored = held;
}

} // namespace

int CDBConnection::insertProject(const char* name, const char* inCharge, std::string* projectsInCharge)
{
    return Run(
        [&](IMySQL& db) {
            // Each step below runs before Commit, so any exception thrown on the way skips the
            // commit.
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            db.Execute((CSqlText(db) << "insert into project(projectname) values(" << Quote(name) << ")").c_str());
            const int id = InsertedId(db, "select last_insert_id() FROM project limit 1");
            // The root category insert below needs this id, so a failed lookup throws here rather
            // than inserting a category with id -1.
            if (id == -1)
                throw CMySQLError(L"查询插入projectid失败", 0);
            // Each project gets one root category carrying its name, with parentid 0.
            // updateProject finds it again by "parentid=0" to rename it.
            db.Execute((CSqlText(db) << "insert into category(projectid, categoryname, parentid, ismenu) values("
                                     << id << "," << Quote(name) << "," << 0 << "," << 1 << ")")
                           .c_str());
            if (inCharge)
                AddProjectInCharge(db, inCharge, id, projectsInCharge);
            transaction.Commit();
            return id;
        },
        Returning(0));
}

bool CDBConnection::deleteProject(int projectid)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // Every row it removes is locked before any goes, parents before
            // children, as the writes under them lock them (see
            // deleteCategory).
            LockRows(db, CSqlText(db) << "select projectid from project where projectid=" << projectid << " for update");
            LockRows(db, CSqlText(db) << "select categoryid from category where projectid=" << projectid << " for update");
            LockRows(db, CSqlText(db) << "select wordid from word where categoryid in (select categoryid from category "
                                         "where projectid="
                                      << projectid << ") for update");
            // The keywords of its categories, and their result URLs, go with it.
            db.Execute((CSqlText(db) << "delete from urls where wordid in (select wordid from word where categoryid in "
                                        "(select categoryid from category where projectid="
                                     << projectid << "))")
                           .c_str());
            // The order of deletes matters: urls before words, and words before categories. Each
            // delete finds its rows through a subquery on a table that a later delete empties.
            // Removing words first, for example, would leave their urls unreachable.
            db.Execute((CSqlText(db) << "delete from word where categoryid in (select categoryid from category where "
                                        "projectid="
                                     << projectid << ")")
                           .c_str());
            db.Execute((CSqlText(db) << "delete from project where projectid=" << projectid).c_str());
            db.Execute((CSqlText(db) << "delete from category where projectid=" << projectid).c_str());
            transaction.Commit();
            return true;
        },
        Returning(false));
}

bool CDBConnection::updateProject(int projectid, const char* name, const char* area, const char* shortword,
                                  const char* manincharge, const char* comment)
{
    return Run(
        [&](IMySQL& db) {
            CSqlText project(db);
            project << "update project set projectname=" << Quote(name) << ", "
                    << "area=" << Quote(area) << ","
                    << "shortword=" << Quote(shortword) << ","
                    << "manincharge=" << Quote(manincharge) << ","
                    << "comment=" << Quote(comment) << " "
                    << " where projectid=" << projectid;
            CSqlText root(db);
            // The root category is renamed together with the project, keeping the name that
            // insertProject gave both.
            root << "update category set categoryname=" << Quote(name) << " where projectid=" << projectid
                 << " and parentid=0";
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // The project row is locked as the parent before either update runs.
            LockParent(db, {ParentRow::Kind::kProject, projectid});
            db.Execute(project.c_str());
            db.Execute(root.c_str());
            transaction.Commit();
            return true;
        },
        Returning(false));
}

std::string CDBConnection::getGroupUrl(int projectid)
{
    return Run(
        [&](IMySQL& db) {
            std::string url;
            FirstRow(db, CSqlText(db) << "select groupurl from project where projectid=" << projectid,
                     [&](IMySqlQuery& row) { url = TextField(row, 0); });
            // When the project does not exist, FirstRow finds no row and an empty string is
            // returned.
            return url;
        },
        Returning(std::string()));
}

bool CDBConnection::changeGroupUrl(int projectid, const LineChange& change, StoredList& stored)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Project(projectid));
            LockParent(db, {ParentRow::Kind::kProject, projectid});
            std::string held;
            // The group URLs are read inside the write transaction, after the lock, so the merge
            // works on the current text.
            if (!FirstRow(db, CSqlText(db) << "select groupurl from project where projectid=" << projectid,
                          [&](IMySqlQuery& row) { held = TextField(row, 0); }))
                return false;
            ListMerge merge = change.ApplyTo(TextLines(held));
            // stored is filled before the no-change check. The caller therefore always gets the
            // resulting text and the overridden and unmatched lines, even when nothing is written.
            stored = {JoinedLines(merge.lines), std::move(merge.overridden), std::move(merge.unmatched)};
            // When the change neither puts nor takes a line, nothing is written or committed, but
            // the call still reports success.
            if (merge.put.empty() && merge.taken.empty())
                return true;
            db.Execute((CSqlText(db) << "update project set groupurl=" << Quote(stored.text) << " "
                                     << " where projectid=" << projectid)
                           .c_str());
            transaction.Commit();
            return true;
        },
        Returning(false));
}

int CDBConnection::insertRule(const char* name, const char* content)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            db.Execute((CSqlText(db) << "insert into rule(rulename, rulecontent) values(" << Quote(name) << ","
                                     << Quote(content) << ")")
                           .c_str());
            // The id is read in the same transaction, right after the insert, and returned as
            // InsertedId gives it.
            const int id = InsertedId(db, "select last_insert_id() from rule limit 1");
            transaction.Commit();
            return id;
        },
        Returning(-1));
}

void CDBConnection::deleteRule(int ruleid)
{
    Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            db.Execute((CSqlText(db) << "delete from rule where ruleid=" << ruleid).c_str());
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"删除表未知异常"));
}

void CDBConnection::updateRule(int ruleid, const char* name, const char* content)
{
    Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            RequireUpdateFound(db, CSqlText(db) << "update rule set rulename=" << Quote(name) << ","
                                                << "rulecontent=" << Quote(content) << " where ruleid=" << ruleid);
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"修改数据库未知异常"));
}

void CDBConnection::getRules(std::vector<RuleRecord>& rules)
{
    // As in getProjectInfo, the list is cleared first and then filled in row order.
    rules.clear();
    Run(
        [&](IMySQL& db) {
            ForEachRow(db, CSqlText(db) << "select ruleid,rulename,rulecontent from rule", [&](IMySqlQuery& row) {
                rules.push_back({IntField(row, 0), TextField(row, 1), TextField(row, 2)});
            });
            return true;
        },
        Throwing<bool>(L"读取数据库未知异常"));
}
