// Tables category and fingerprint: a project's category tree and the
// fingerprint texts its keyword queries look for.
#include "DataAccess.h"

#include "SelectionList.h"

// Works in two passes: one query reads every category row of the project, then one count query per
// category gives its keyword count, so n categories cost n + 1 statements. The list is cleared
// first, so rows from an earlier call never remain.
bool CDBSession::getCategoryTree(int projectid, std::vector<CategoryInfo>& categories)
{
    categories.clear();
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            sql << "select categoryid, categoryname, parentid, ismenu, arrfingerprint from category where projectid="
                << projectid;
            ForEachRow(db, sql, [&](IMySqlQuery& row) {
                CategoryInfo& category = categories.emplace_back(CategoryInfo{});
                category.categoryid = IntField(row, 0);
                CopyToField(category.categoryname, TextField(row, 1));
                category.parentid = IntField(row, 2);
                // Only a stored 1 counts as a menu; any other value gives false.
                category.ismenu = IntField(row, 3) == 1;
                CopyToField(category.arrfingerprint, TextField(row, 4));
            });
            // The fallback handed to FirstNumber is the field's own value, so a count that gives
            // no row leaves the value CategoryInfo{} set.
            for (CategoryInfo& category : categories)
                category.wordcount = FirstNumber(
                    db, CSqlText(db) << "select count(*) from word where categoryid=" << category.categoryid,
                    category.wordcount);
            return true;
        },
        Returning(false));
}

int CDBSession::insertCategory(int projectid, const char* name, int parentid)
{
    return Run(
        [&](IMySQL& db) {
            // The right is checked for the project itself. Any throw before Commit rolls the
            // transaction back, so a refused or failed insert leaves no row.
            CWriteTransaction transaction(db, signIn_, WriteRight::Project(projectid));
            // A top category hangs under its project.
            LockParent(db, parentid == 0 ? ParentRow{ParentRow::Kind::kProject, projectid}
                                         : ParentRow{ParentRow::Kind::kCategory, parentid});
            CSqlText sql(db);
            sql << "insert into category(projectid, categoryname, parentid, ismenu) values(" << projectid << ", "
                << Quote(name) << "," << parentid << ", 1)";
            db.Execute(sql.c_str());
            // last_insert_id is read on this connection before Commit, so another session's insert
            // cannot change it; with no row the caller gets -1.
            const int id = InsertedId(db, "select last_insert_id() FROM category limit 1");
            transaction.Commit();
            return id;
        },
        Throwing<int>(L"插入新项未知异常"));
}

// UpdateUnder checks the right, locks the category row (a missing row raises kRecordGoneError),
// runs the update and commits. The where clause names the project too, so a category of another
// project matches no row and the result is false.
bool CDBSession::renameCategory(int projectid, int categoryid, const char* name)
{
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            sql << "update category set categoryname=" << Quote(name) << " where projectid=" << projectid
                << " and categoryid=" << categoryid;
            return UpdateUnder(db, signIn_, WriteRight::Project(projectid), {ParentRow::Kind::kCategory, categoryid},
                               sql);
        },
        Throwing<bool>(L"修改数据库未知异常"));
}

bool CDBSession::changeCategoryFingerprints(int categoryid, const LineChange& change, StoredList& stored)
{
    return Run(
        [&](IMySQL& db) {
            // The right follows the category's project.
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectOfCategory(categoryid));
            LockParent(db, {ParentRow::Kind::kCategory, categoryid});
            // The stored text is read only after the row is locked, so the change is merged onto
            // what other writers committed meanwhile, not onto what the dialog showed.
            std::string held;
            if (!FirstRow(db,
                          CSqlText(db) << "select arrfingerprint from category where categoryid=" << categoryid,
                          [&](IMySqlQuery& row) { held = TextField(row, 0); }))
                return false;
            // The change works on the parts of the stored selection. The merged lines are joined
            // back into one text, and the overridden and unmatched parts go back to the caller
            // through `stored`.
            ListMerge merge = change.ApplyTo(SelectionParts(held));
            stored = {SelectionOfParts(std::move(merge.lines)), std::move(merge.overridden),
                      std::move(merge.unmatched)};
            db.Execute((CSqlText(db) << "update category set arrfingerprint=" << Quote(stored.text)
                                     << " where categoryid=" << categoryid)
                           .c_str());
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"修改数据库未知异常"));
}

// Locks before deleting anything: first the category itself, then each level below it as WalkTree
// reaches it, then all their keywords. Only after that do the deletes run, one category at a time.
bool CDBSession::deleteCategory(int projectid, int categoryid)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Project(projectid));
            // Every row it removes is locked before any goes, parents before
            // children, as the writes under them lock them: a write waits
            // for the delete and finds its parent gone, or the delete for
            // the write and removes what it added.
            LockRows(db, CSqlText(db) << "select categoryid from category where projectid=" << projectid
                                      << " and categoryid=" << categoryid << " for update");
            std::vector<int> branch;
            WalkTree(
                categoryid,
                [&](int parent) {
                    return IdColumn(db, CSqlText(db) << "select categoryid from category where projectid=" << projectid
                                                     << " and parentid=" << parent << " for update");
                },
                [&](int category) { branch.push_back(category); }, true);
            CSqlText keywords(db);
            keywords << "select wordid from word where categoryid in (";
            // One statement locks the keywords of every collected category; for example, branch
            // {5, 8} gives "categoryid in (5,8)".
            LockRows(db, AppendIdList(keywords, branch) << ") for update");
            for (int category : branch) {
                db.Execute((CSqlText(db) << "delete from category "
                                         << " where projectid=" << projectid << " and categoryid=" << category)
                               .c_str());
                // The keywords go with their category, and their result URLs
                // with them, so that they stop counting for competitors.
                db.Execute((CSqlText(db) << "delete from urls where wordid in (select wordid from word where "
                                            "categoryid="
                                         << category << ")")
                               .c_str());
                // The word rows go last because the URL delete above finds a category's keywords
                // through them; with the words removed first, their URLs would stay.
                db.Execute((CSqlText(db) << "delete from word "
                                         << " where categoryid=" << category)
                               .c_str());
            }
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"删除表未知异常"));
}

// Reads every row of the fingerprint table, with no project filter. Before sign-in the list stays
// empty and no connection is made.
void CDBSession::getFingerprints(std::vector<std::string>& names)
{
    names.clear();
    if (!SignedIn())
        return;
    Run(
        [&](IMySQL& db) {
            ForEachRow(db, CSqlText(db) << "select name from fingerprint",
                       [&](IMySqlQuery& row) { names.push_back(TextField(row, 0)); });
            return true;
        },
        Throwing<bool>(L"读取数据库未知异常"));
}
