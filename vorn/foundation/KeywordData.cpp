// Tables word and urls: the keywords of the categories and the result URLs
// the keyword engine found for them.
#include "DataAccess.h"

#include "EnumPtr.h"
#include "MediaLib.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

using MYSTRING_QV::CMyString;

namespace {

// The rows by keyword id (the first row of an id), so that a category's URL
// rows find their keyword without a scan each.
class KeywordIndex {
public:
    explicit KeywordIndex(std::vector<KeywordRow>& rows)
    {
        for (KeywordRow& row : rows)
            rows_.emplace(row.wordid, &row);
    }
    KeywordRow* Find(int wordid) const
    {
        auto found = rows_.find(wordid);
        return found == rows_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<int, KeywordRow*> rows_;
};

// `list` followed by `entry`, comma-separated, cut to the field so that one
// keyword with very many pages cannot fail the whole load.
template <size_t N>
void AppendEntry(char (&field)[N], const std::string& entry)
{
    std::string list = field;
    if (!list.empty())
        list += ",";
    CopyToField(field, list + entry);
}

// Each page that carried a fingerprint in the last seven days: its URL and
// the day it was found.
void AddNewMedia(IMySQL& db, const std::vector<int>& ids, const KeywordIndex& rows)
{
    CSqlText sql(db);
    sql << "select wordid,rawurl,urltime from urls where wordid  in (";
    AppendIdList(sql, ids) << ") and to_days(now()) - to_days(urltime) <= 7 and havefingerprint=1";
    ForEachRow(db, sql, [&](IMySqlQuery& row) {
        CMyString day(TextField(row, 2));
        day.Replace("00:00:00", "");
        day.Trim();
        if (KeywordRow* keyword = rows.Find(IntField(row, 0)))
            AppendEntry(keyword->newmedia, TextField(row, 1) + "(" + day + ")");
    });
}

// Each known media site among the keyword's results without a fingerprint,
// as "<platform name> <domain>", once.
void AddRecommendedMedia(IMySQL& db, const std::vector<int>& ids, const KeywordIndex& rows)
{
    IFetchMediaLib* media = CreateFetchMediaLib();
    const std::vector<CMyString> hosts = media->GetHostList();
    if (hosts.empty())
        return;
    CSqlText sql(db);
    sql << "select urls.wordid, wordname, domain from urls, word where urls.wordid=word.wordid and urls.wordid in (";
    AppendIdList(sql, ids) << ")"
                           << " and havefingerprint=0 and urls.domain in (";
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (i > 0)
            sql << ",";
        sql << Quote(hosts[i]);
    }
    sql << ")";
    ForEachRow(db, sql, [&](IMySqlQuery& row) {
        KeywordRow* keyword = rows.Find(IntField(row, 0));
        const std::string domain = TextField(row, 2);
        if (keyword && std::string_view(keyword->recommendmedia).find(domain) == std::string_view::npos)
            AppendEntry(keyword->recommendmedia, media->GetPlatformName(domain.c_str()) + " " + domain);
    });
}

const char* FieldOrEmpty(IEnumPtr& rows, int column)
{
    const char* text = rows.GetField(column);
    return text ? text : "";
}

} // namespace

bool CDBConnection::getKeywords(int categoryid, std::vector<KeywordRow>& rows)
{
    rows.clear();
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            sql << "select wordid, wordname,infofingerprint, infofingerprint360, naturalrank, promrank, findtime, "
                   "wordtype from word where categoryid="
                << categoryid;
            std::vector<int> ids;
            ForEachRow(db, sql, [&](IMySqlQuery& row) {
                KeywordRow& keyword = rows.emplace_back(KeywordRow{});
                keyword.wordid = IntField(row, 0);
                keyword.wordname = TextField(row, 1);
                CopyToField(keyword.infofingerprint, TextField(row, 2));
                CopyToField(keyword.infofingerprint360, TextField(row, 3));
                CopyToField(keyword.naturalrank, TextField(row, 4));
                CopyToField(keyword.promrank, TextField(row, 5));
                CopyToField(keyword.findtime, TextField(row, 6));
                keyword.wordtype = IntField(row, 7);
                ids.push_back(keyword.wordid);
            });
            if (!ids.empty()) {
                const KeywordIndex index(rows);
                AddNewMedia(db, ids, index);
                AddRecommendedMedia(db, ids, index);
            }
            return true;
        },
        Throwing<bool>(L"获取关键字失败"));
}

bool CDBConnection::getKeywordCounts(const int* categoryIds, int count, int* counts)
{
    if (count > 0 && (!categoryIds || !counts))
        return false;
    return Run(
        [&](IMySQL& db) {
            for (int i = 0; i < count; ++i)
                counts[i] = FirstNumber(db, CSqlText(db) << "select count(*) from word where categoryid=" << categoryIds[i],
                                        counts[i]);
            return true;
        },
        Returning(false));
}

namespace {

// Lists go to the server in statements of about this size, far below any
// server's packet limit however long the list is.
constexpr size_t kStatementBytes = 256 * 1024;

// `head`, the items comma-separated and `tail`, as several statements when
// the items would make one longer than kStatementBytes; `append` writes one
// item, `run` sends one statement.
template <class Item, class AppendItem, class RunStatement>
void InParts(IMySQL& db, SqlPiece head, const std::vector<Item>& items, SqlPiece tail, AppendItem append,
             RunStatement run)
{
    for (size_t next = 0; next < items.size();) {
        CSqlText sql(db);
        sql << head;
        const size_t first = next;
        do {
            if (next > first)
                sql << ",";
            append(sql, items[next++]);
        } while (next < items.size() && sql.size() < kStatementBytes);
        run(sql << tail);
    }
}

template <class Item, class AppendItem>
void ExecuteInParts(IMySQL& db, SqlPiece head, const std::vector<Item>& items, SqlPiece tail, AppendItem append)
{
    InParts(db, head, items, tail, append, [&](const CSqlText& sql) { db.Execute(sql.c_str()); });
}

void AppendId(CSqlText& sql, int id) { sql << id; }

void InsertKeywordRows(IMySQL& db, int categoryid, const std::vector<std::string>& words)
{
    ExecuteInParts(db, "insert into word(categoryid, wordname) values", words, "",
                   [&](CSqlText& sql, const std::string& word) { sql << "(" << categoryid << "," << Quote(word) << ")"; });
}

// The keywords and their result URLs, by their ids. The keywords go first:
// a result's store locks its keyword before its URLs, and a delete that took
// them the other way round would deadlock with it. A delete that read the
// whole table of result URLs would lock every keyword and every result.
void DeleteKeywordRows(IMySQL& db, const std::vector<int>& ids)
{
    ExecuteInParts(db, "delete from word where wordid in(", ids, ")", AppendId);
    ExecuteInParts(db, "delete from urls where wordid in(", ids, ")", AppendId);
}

// Those of `ids` that are stored, their rows locked.
std::vector<int> LockStoredKeywords(IMySQL& db, const std::vector<int>& ids)
{
    std::vector<int> stored;
    InParts(db, "select wordid from word where wordid in(", ids, ") for update", AppendId,
            [&](const CSqlText& sql) {
                const std::vector<int> part = IdColumn(db, sql);
                stored.insert(stored.end(), part.begin(), part.end());
            });
    return stored;
}

} // namespace

bool CDBConnection::insertKeywords(int categoryid, const std::vector<std::string>& words)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectOfCategory(categoryid));
            LockParent(db, {ParentRow::Kind::kCategory, categoryid});
            InsertKeywordRows(db, categoryid, words);
            transaction.Commit();
            return true;
        },
        Returning(false));
}

bool CDBConnection::changeCategoryKeywords(int categoryid, const LineChange& change, StoredList& outcome)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectOfCategory(categoryid));
            LockParent(db, {ParentRow::Kind::kCategory, categoryid});
            std::vector<std::string> held;
            std::unordered_map<std::string, std::vector<int>> idsByText;
            // Every write that adds to the list holds the category's row, so
            // a second import waits for this one and then reads what it
            // stored. A plain read, taken once that lock is held: a locking
            // one would also lock the gap beside the list in the index, where
            // the import of the category next to it inserts, and the two
            // would deadlock.
            ForEachRow(db,
                       CSqlText(db) << "select wordid, wordname from word where categoryid=" << categoryid
                                    << " order by wordid",
                       [&](IMySqlQuery& row) {
                           held.push_back(TextField(row, 1));
                           idsByText[held.back()].push_back(IntField(row, 0));
                       });
            ListMerge merge = change.ApplyTo(held);
            // A copy taken out is the newest row of its text.
            std::vector<int> removed;
            for (const std::string& text : merge.taken) {
                removed.push_back(idsByText[text].back());
                idsByText[text].pop_back();
            }
            DeleteKeywordRows(db, removed);
            InsertKeywordRows(db, categoryid, merge.put);
            transaction.Commit();
            outcome = {{}, std::move(merge.overridden), std::move(merge.unmatched)};
            return true;
        },
        Returning(false));
}

bool CDBConnection::deleteCategoryKeywords(int categoryid)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectOfCategory(categoryid));
            LockParent(db, {ParentRow::Kind::kCategory, categoryid});
            DeleteKeywordRows(db,
                              IdColumn(db, CSqlText(db) << "select wordid from word where categoryid=" << categoryid));
            transaction.Commit();
            return true;
        },
        Returning(false));
}

bool CDBConnection::deleteKeywords(const int* wordIds, unsigned count, std::vector<int>& gone)
{
    gone.clear();
    if (!wordIds || count == 0)
        return false;
    return Run(
        [&](IMySQL& db) {
            const std::vector<int> ids(wordIds, wordIds + count);
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectsOfKeywords(ids));
            std::vector<int> stored = LockStoredKeywords(db, ids);
            DeleteKeywordRows(db, stored);
            transaction.Commit();
            std::sort(stored.begin(), stored.end());
            gone.clear();
            for (const int* id = wordIds; id != wordIds + count; ++id)
                if (!std::binary_search(stored.begin(), stored.end(), *id))
                    gone.push_back(*id);
            return true;
        },
        Returning(false));
}

bool CDBConnection::setKeywordType(int wordid, int wordtype)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectsOfKeywords({wordid}));
            const bool found =
                UpdateFound(db, CSqlText(db) << "update word set wordtype=" << wordtype << " where wordid=" << wordid);
            transaction.Commit();
            return found;
        },
        Returning(false));
}

namespace {

// Statements under one keyword that run as one transaction, once it has
// checked the signed-in account's right to the keyword's project and locked
// the keyword: a failure of any of them leaves nothing of the others, and a
// right taken away or a keyword that is gone refuses them all. On MariaDB
// they go as one compound statement, one round trip, in which the server
// rolls back when one fails and that failure comes back as the batch's;
// other servers run them one by one in a transaction.
class CAtomicBatch {
public:
    CAtomicBatch(IMySQL& db, const SignInBinding& signIn, int wordid)
        : db_(db), signIn_(signIn), right_(WriteRight::ProjectsOfKeywords({wordid})),
          parent_{ParentRow::Kind::kKeyword, wordid}
    {
    }

    CSqlText& Add() { return statements_.emplace_back(db_); }

    void Run()
    {
        if (!db_.IsMariaDb()) {
            CWriteTransaction transaction(db_, signIn_, right_);
            LockParent(db_, parent_);
            for (const CSqlText& statement : statements_)
                db_.Execute(statement.c_str());
            transaction.Commit();
            return;
        }
        CSqlText checks(db_);
        AppendRightCheck(checks, signIn_, right_, "right_found");
        AppendParentLock(checks, parent_, "parent_found");
        std::string compound =
            "begin not atomic declare right_found int default 0; declare parent_found int default 0; "
            "declare exit handler for sqlexception begin rollback; resignal; end; "
            "start transaction; ";
        compound += checks.c_str();
        for (const CSqlText& statement : statements_)
            compound.append(statement.c_str()).append("; ");
        compound += "commit; end";
        db_.Execute(compound.c_str());
    }

private:
    IMySQL& db_;
    const SignInBinding& signIn_;
    const WriteRight right_;
    const ParentRow parent_;
    std::deque<CSqlText> statements_;  // a deque keeps handed-out statements in place
};

void AppendResultUpdate(CSqlText& sql, int wordid, const char* infofingerprint, const char* infofingerprint360,
                        const char* naturalrank, const char* promrank, const char* findtime)
{
    sql << "update word set "
        << "infofingerprint=" << Quote(infofingerprint) << ","
        << "infofingerprint360=" << Quote(infofingerprint360) << ","
        << "naturalrank=" << Quote(naturalrank) << ", "
        << "promrank=" << Quote(promrank) << ", "
        << "findtime=" << Quote(findtime) << " "
        << "where wordid=" << wordid;
}

// The delete of the keyword's old rows and one insert of the new ones, if
// any.
void AddUrlReplacement(CAtomicBatch& batch, unsigned wordid, IEnumPtr* newRows)
{
    batch.Add() << "delete from urls where wordid=" << wordid;
    if (!newRows)
        return;
    IEnumPtr& rows = *newRows;
    rows.MoveFirst();
    if (rows.IsEnd())
        return;
    CSqlText& sql = batch.Add();
    sql << "insert into urls(wordid, rankposition, grade, baiduurl, rawurl, domain, havefingerprint, "
           "urltime, findtime) values";
    for (bool first = true; !rows.IsEnd(); rows.MoveNext(), first = false) {
        if (!first)
            sql << ",";
        // The engine's numbers go in as numbers, whatever it hands over.
        sql << "(" << wordid << "," << std::atoi(FieldOrEmpty(rows, 1)) << "," << std::atoi(FieldOrEmpty(rows, 2))
            << "," << Quote(FieldOrEmpty(rows, 3)) << "," << Quote(FieldOrEmpty(rows, 4)) << ","
            << Quote(FieldOrEmpty(rows, 5)) << "," << std::atoi(FieldOrEmpty(rows, 6)) << ","
            << Quote(FieldOrEmpty(rows, 7)) << "," << Quote(FieldOrEmpty(rows, 8)) << ")";
    }
}

} // namespace

bool CDBConnection::updateKeywordResult(int wordid, const char* infofingerprint, const char* infofingerprint360,
                                        const char* naturalrank, const char* promrank, const char* findtime)
{
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            AppendResultUpdate(sql, wordid, infofingerprint, infofingerprint360, naturalrank, promrank, findtime);
            CWriteTransaction transaction(db, signIn_, WriteRight::ProjectsOfKeywords({wordid}));
            db.Execute(sql.c_str());
            transaction.Commit();
            return true;
        },
        Returning(false));
}

bool CDBConnection::saveKeywordUrls(unsigned wordid, IEnumPtr* rows)
{
    if (!rows)
        return false;
    return Run(
        [&](IMySQL& db) {
            CAtomicBatch batch(db, signIn_, int(wordid));
            AddUrlReplacement(batch, wordid, rows);
            batch.Run();
            return true;
        },
        Returning(false));
}

bool CDBConnection::storeKeywordResult(int wordid, const KeywordFindings& findings, IEnumPtr* rows)
{
    return Run(
        [&](IMySQL& db) {
            CAtomicBatch batch(db, signIn_, wordid);
            AppendResultUpdate(batch.Add(), wordid, findings.infofingerprint.c_str(),
                               findings.infofingerprint360.c_str(), findings.naturalrank.c_str(),
                               findings.promrank.c_str(), findings.findtime.c_str());
            AddUrlReplacement(batch, unsigned(wordid), rows);
            batch.Run();
            return true;
        },
        Returning(false));
}

bool CDBConnection::getDomainCounts(bool natural, std::vector<DomainCount>& counts)
{
    counts.clear();
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            sql << (natural ? SqlPiece("select domain, count(domain) as num from urls, word where rankposition=0 and "
                                       "word.wordid=urls.wordid group by domain order by num desc")
                            : SqlPiece("select domain, count(domain) as num from urls, word where rankposition>0 and "
                                       "word.wordid=urls.wordid group by domain order by num desc"));
            ForEachRow(db, sql, [&](IMySqlQuery& row) { counts.push_back({TextField(row, 0), IntField(row, 1)}); });
            return true;
        },
        Returning(false));
}

bool CDBConnection::getDomainRows(const char* domain, bool natural, std::vector<CompetitorRow>& rows)
{
    rows.clear();
    return Run(
        [&](IMySQL& db) {
            CSqlText sql(db);
            sql << "select word.wordid, word.wordname, urls.rankposition, urls.grade, urls.baiduurl, urls.rawurl, "
                   "urls.domain, urls.urltime, urls.findtime from word, urls where word.wordid=urls.wordid and "
                << (natural ? SqlPiece("urls.rankposition=0") : SqlPiece("urls.rankposition>0"))
                << " and urls.domain=" << Quote(domain);
            ForEachRow(db, sql, [&](IMySqlQuery& row) {
                rows.push_back({TextField(row, 0), TextField(row, 1), TextField(row, 2), TextField(row, 3),
                                TextField(row, 4), TextField(row, 5), TextField(row, 6), TextField(row, 7),
                                TextField(row, 8)});
            });
            return true;
        },
        Returning(false));
}
