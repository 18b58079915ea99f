#pragma once

#include "DataRecords.h"
#include "LineChange.h"
#include "SignIn.h"

#include <string>
#include <vector>

class IMySQL;

// Data access that connects, selects the session's database, runs and
// closes within every call, always for the sign-in of its first call. A MySQL failure is thrown on as CMySQLError;
// any other failure gives the operation's failure value or a CMySQLError
// with a fixed text. Text values are escaped. A write under a project, a
// category or a department that has been deleted is refused:
// CMySQLError(kRecordGoneError). A write the server rolls back for a
// deadlock or a lock-wait time-out runs again, a few times at most. A write
// of an account that lost the right it needs is refused: kRightsGoneError.
class CDBSession {
public:
    CDBSession();
    ~CDBSession();
    CDBSession(const CDBSession&) = delete;
    CDBSession& operator=(const CDBSession&) = delete;

    // Categories and fingerprints ------------------------------------------

    // A project's categories with their keyword counts.
    bool getCategoryTree(int projectid, std::vector<CategoryInfo>& categories);
    // The new category's id (-1 when the server gives none).
    int insertCategory(int projectid, const char* name, int parentid);
    // False when the category is in another project.
    bool renameCategory(int projectid, int categoryid, const char* name);
    // Applies the user's change of the category's fingerprint selection (of
    // its parts, SelectionList.h) to the one it holds now, in one
    // transaction; the stored text is in the dialog's form.
    bool changeCategoryFingerprints(int categoryid, const LineChange& change, StoredList& stored);
    // Deletes the category, everything below it, and their keywords and
    // result URLs, in one transaction.
    bool deleteCategory(int projectid, int categoryid);
    // Nothing (and no connection) before sign-in.
    void getFingerprints(std::vector<std::string>& names);

    // Departments ----------------------------------------------------------

    void getDepartment(std::vector<DepartmentRecord>& departments);
    // Under `parentid`, or at the top for 0.
    int insertDepartment(const char* name, int parentid);
    // These two throw before sign-in, without connecting. A rename of a
    // department that is gone is an error too.
    void renameDepartment(int id, const char* name);
    // Deletes the department and every one below it, in one transaction;
    // false, deleting nothing, while any of them still has users. A user
    // that another connection is storing in one of them is waited for.
    bool deleteDepartment(int id);

private:
    template <class Body, class Otherwise>
    auto Run(Body body, Otherwise otherwise) -> decltype(otherwise());
    // False before the first sign-in; the refusal once the sign-in ended.
    bool SignedIn();
    // A CMySQLError while the session's account is incomplete.
    void RequireSignedIn();

    SignInBinding signIn_;
    IMySQL* mysql_;
};
