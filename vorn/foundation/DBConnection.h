#pragma once

#include "DataRecords.h"
#include "LineChange.h"
#include "SignIn.h"

#include <string>
#include <utility>
#include <vector>

class IEnumPtr;
class IMySQL;

// Why a password is refused before it reaches the server: it holds a
// character the program's code page (GBK) lacks.
inline constexpr wchar_t kUnusablePassword[] = L"密码中含有系统不支持的字符（如表情符号），请更换密码。";

// Why a user's delete or edit is refused: it would leave the organisation
// without an administrator, and nobody could manage it any more.
inline constexpr wchar_t kLastAdministrator[] =
    L"该账户是本组织唯一的管理员，不能删除或取消其管理员权限，否则将无人能管理用户、部门和项目。";

// Data access that connects on first use and keeps its connection for the
// next call, opening it again when its server end has gone meanwhile. One
// thread uses a holder at a time. Every operation: a MySQL failure closes
// the connection and is thrown on as CMySQLError (the next operation
// connects again; the failed one is not repeated, unless the server rolled
// it back for a deadlock or a lock-wait time-out: then it runs again as a
// whole, a few times at most, before it fails); any other failure closes
// the connection and gives the operation's failure value, or a CMySQLError
// with a fixed text where the operation has no failure value. Text values
// from the caller are escaped, so none can change a statement. A write under
// a project, a category, a keyword or a department that has been deleted is
// refused: CMySQLError(kRecordGoneError), whose text names the kind of record.
// Every write checks in its transaction that the sign-in's account still
// has the right it needs (WriteRight in DataAccess.h), and is refused with
// CMySQLError(kRightsGoneError) when not.
class CDBConnection {
public:
    // For the calling thread's sign-in at the first connect.
    CDBConnection();
    // For the given sign-in.
    explicit CDBConnection(SignInId signIn);
    ~CDBConnection();
    CDBConnection(const CDBConnection&) = delete;
    CDBConnection& operator=(const CDBConnection&) = delete;

    // Connects with the account of its sign-in through the tunnel. False,
    // and no attempt, while the account is incomplete; a failure is thrown,
    // the refusal (kSignInEndedError) once that sign-in has ended.
    bool connect();
    void close();

    // Keywords and their result URLs ---------------------------------------

    // The keywords of a category with their results and two media texts:
    // the pages with a fingerprint of the last seven days, and the media
    // sites (from the media-platform library) whose results had none.
    bool getKeywords(int categoryid, std::vector<KeywordRow>& rows);
    // counts[i] becomes the number of keywords of categoryIds[i].
    bool getKeywordCounts(const int* categoryIds, int count, int* counts);
    // Adds the words in their order, all or none.
    bool insertKeywords(int categoryid, const std::vector<std::string>& words);
    // Applies the user's change of the category's keyword list to the
    // keywords it holds now, in one transaction: a keyword the change does
    // not name stays as it is, with its id, level and results; a copy taken
    // out is the newest row of its text and goes with its result URLs; the
    // lines put in are added in the user's order. `outcome` names the
    // keywords another write had changed otherwise meanwhile, and those the
    // user took out that were gone already (its text stays empty).
    bool changeCategoryKeywords(int categoryid, const LineChange& change, StoredList& outcome);
    // These delete the keywords' result URLs with them, in one transaction.
    // deleteKeywords deletes those of the ids still stored; `gone` gets the
    // others.
    bool deleteCategoryKeywords(int categoryid);
    bool deleteKeywords(const int* wordIds, unsigned count, std::vector<int>& gone);
    bool setKeywordType(int wordid, int wordtype);
    bool updateKeywordResult(int wordid, const char* infofingerprint, const char* infofingerprint360,
                             const char* naturalrank, const char* promrank, const char* findtime);
    // Replaces a keyword's result URLs with the rows of the keyword engine's
    // nine-column enumerator, stored under `wordid`, in one transaction: a
    // failure keeps the old.
    bool saveKeywordUrls(unsigned wordid, IEnumPtr* rows);
    // A keyword's checked result: updateKeywordResult and the replacement of
    // its result URLs by `rows` (none when null) as one transaction: both are
    // stored or neither, so the summary and the URLs always come from the
    // same check.
    bool storeKeywordResult(int wordid, const KeywordFindings& findings, IEnumPtr* rows);
    // Natural (rankposition 0) or promotion results per domain, most first.
    bool getDomainCounts(bool natural, std::vector<DomainCount>& counts);
    bool getDomainRows(const char* domain, bool natural, std::vector<CompetitorRow>& rows);

    // Users (each call closes the connection at its end) -------------------
    //
    // Passwords compare exactly, byte for byte. One whose bytes are not GBK
    // throughout would reach the server with '?' in their place, matching
    // another password, so every operation here refuses it before connecting:
    // the bool ones answer false, the others throw kUnusablePassword.

    // True when the user id and password match a user, whose row then fills
    // `out`; `out` is left alone otherwise.
    bool getUserByLogin(const char* userid, const char* pwd, UserRecord* out);
    // A user goes into a department that exists: one deleted meanwhile
    // refuses it (kRecordGoneError).
    void insertUser(const UserRecord& user);
    // Writes the columns whose values `edited` changed from `shown` (the
    // user as the edit began) and no other: a change made meanwhile by
    // someone else to another column stays, and the login name and the
    // password are never written. With no change nothing is written. A user
    // that is gone is an error, and so is a department it is moved to that
    // is gone. Taking the administrator flag from the organisation's last
    // administrator is refused (kLastAdministrator).
    void updateUser(const UserRecord& shown, const UserRecord& edited);
    // True when exactly one user had that login name and is gone. Deleting
    // the organisation's last administrator is refused (kLastAdministrator).
    bool deleteUser(const char* userid);
    // True when exactly one user had that id and old password.
    bool changeUserPassword(const char* userid, const char* oldPwd, const char* newPwd);
    // The users of a department and of every department below it, with
    // empty passwords: a list of users never carries them.
    bool getUsersByDeptID(int departmentid, std::vector<UserRecord>& users);
    // `id` followed by its descendants among the (id, parentid) pairs, depth
    // first, in the pairs' order; each id once, also when the links form a
    // cycle.
    static void collectSubDepartmentIds(const std::vector<std::pair<int, int>>& pairs, int id,
                                        std::vector<int>& ids);

    // Projects and scoring rules -------------------------------------------

    void getProjectInfo(std::vector<ProjectInfo>& projects);
    // The new project's id; its root category (named like it, parent 0) is
    // made in the same transaction. 0 after a failure other than MySQL's.
    // With `inCharge` (a login), that user is put in charge of it in the
    // same transaction, and `projectsInCharge` gets their projectincharge as
    // stored then; a list without room for the id stays as it was.
    int insertProject(const char* name, const char* inCharge = nullptr, std::string* projectsInCharge = nullptr);
    // Also deletes the project's categories, keywords and result URLs.
    bool deleteProject(int projectid);
    // Also renames the project's root category. updateRule fails when its
    // rule is gone (it throws).
    bool updateProject(int projectid, const char* name, const char* area, const char* shortword,
                       const char* manincharge, const char* comment);
    // Empty when the project has none or does not exist.
    std::string getGroupUrl(int projectid);
    // Applies the user's change of the project's group URLs, one a line, to
    // the ones it holds now, in one transaction; a change that changes
    // nothing writes nothing.
    bool changeGroupUrl(int projectid, const LineChange& change, StoredList& stored);
    int insertRule(const char* name, const char* content);
    void deleteRule(int ruleid);
    void updateRule(int ruleid, const char* name, const char* content);
    void getRules(std::vector<RuleRecord>& rules);

private:
    template <class Body, class Otherwise>
    auto Run(Body body, Otherwise otherwise) -> decltype(otherwise());
    template <class Body, class Otherwise>
    auto RunAndClose(Body body, Otherwise otherwise) -> decltype(otherwise());
    void Drop();

    SignInBinding signIn_;
    IMySQL* mysql_;
    bool connected_ = false;
};
