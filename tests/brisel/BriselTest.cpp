/*
 * Exercises the SQLite wrapper made by CreateSQLite3 through its ISQLite3DB, ISQLite3Statement and
 * ISQLite3Query interfaces, each held in a Released so it is released at scope end. The Brisel
 * fixture gives each test a fresh in-memory database with a URLS table. Its Insert and Titles
 * helpers write rows through bound parameters and read titles back in ID order. Tests cover bound
 * text kept verbatim, refusal of multi-statement SQL, ATTACH and schema writes, column and null
 * reads, statement reuse, error codes, reopening, exported symbols and fixed virtual-table slots.
 */
#include "SQLite3DB.h"

#include "Released.h"
#include "VirtualSlot.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class Brisel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // db_ takes ownership of the new object, and the ASSERTs end the test before any use if
        // creation or opening failed.
        db_.reset(CreateSQLite3(0));
        ASSERT_NE(db_, nullptr);
        ASSERT_TRUE(db_->Open(":memory:", 6000));
        // Each fixture instance opens its own empty :memory: database, so every test starts from
        // an empty URLS table.
        db_->Exec("CREATE TABLE IF NOT EXISTS URLS(ID INTEGER, TITLE VARCHAR(20), URL VARCHAR(20))");
    }

    void Insert(int id, const char* title)
    {
        // Values go through ? placeholders, so quotes in title never become part of the SQL text;
        // Exec returns the changed-row count, which must be 1 here.
        Released<ISQLite3Statement> insert(db_->Prepare("INSERT INTO URLS(ID, TITLE) VALUES(?, ?)"));
        insert->BindInt(1, id);
        insert->BindText(2, title);
        EXPECT_EQ(insert->Exec(), 1);
    }

    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        // ORDER BY ID makes the result order match the ids used for inserting, so tests can
        // compare against a vector; a NULL title reads as the text <null>.
        Released<ISQLite3Query> rows(db_->Query("SELECT TITLE FROM URLS ORDER BY ID"));
        for (; !rows->Eof(); rows->NextRow())
            titles.emplace_back(rows->GetString(0, "<null>"));
        return titles;
    }

    Released<ISQLite3DB> db_;
};

TEST_F(Brisel, BoundValuesAreStoredVerbatim)
{
    // Each title would end or change the statement if spliced into SQL text; the test passes only
    // if all four read back byte for byte, in insertion order.
    const std::vector<std::string> hostile = {
        "O'Brien",
        "x'); DROP TABLE URLS; --",
        "a'||(SELECT 1)||'",
        "\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D '\"",  // UTF-8 text with quotes
    };
    for (size_t i = 0; i < hostile.size(); ++i)
        Insert(static_cast<int>(i), hostile[i].c_str());
    EXPECT_EQ(Titles(), hostile);
}

TEST_F(Brisel, ACallRunsExactlyOneStatement)
{
    // Each string holds two statements; whether a space follows the semicolon must not matter.
    const char* twoStatements[] = {
        "INSERT INTO URLS(ID) VALUES(1); DROP TABLE URLS",
        "INSERT INTO URLS(ID) VALUES(1);DELETE FROM URLS",
        "SELECT 1; DROP TABLE URLS",
    };
    for (const char* sql : twoStatements) {
        EXPECT_THROW(db_->Exec(sql), CSQLiteError) << sql;
        // The results are wrapped in Released so that any object returned instead of a throw would
        // still be released.
        EXPECT_THROW(Released<ISQLite3Query>(db_->Query(sql)), CSQLiteError) << sql;
        EXPECT_THROW(Released<ISQLite3Statement>(db_->Prepare(sql)), CSQLiteError) << sql;
    }
    // The -1 fallback is used when there is no row; getting 0 shows that the table survived and no
    // INSERT ran.
    EXPECT_EQ(db_->ExecScalar("SELECT COUNT(*) FROM URLS", -1), 0);  // nothing ran, the table is there

    // A trailing semicolon followed only by whitespace and a comment still counts as one
    // statement, while an all-blank string counts as none and throws.
    EXPECT_EQ(db_->Exec("INSERT INTO URLS(ID) VALUES(1) ; -- a comment\n"), 1);
    EXPECT_THROW(db_->Exec("  "), CSQLiteError);
}

TEST_F(Brisel, AttachedDatabasesAreRefused)
{
    // The process id keeps the file name apart from that of any concurrent test run.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("brisel-attach-" + std::to_string(::getpid()) + ".db");
    const std::string sql = "ATTACH DATABASE '" + file.string() + "' AS other";
    EXPECT_THROW(db_->Exec(sql.c_str()), CSQLiteError);
    // The file not existing afterwards shows that the attach was not carried out.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Brisel, TheSchemaCannotBeWrittenDirectly)
{
    db_->Exec("PRAGMA writable_schema = ON");
    EXPECT_THROW(db_->Exec("UPDATE sqlite_master SET sql = 'CREATE TABLE URLS(X)' WHERE name = 'URLS'"),
                 CSQLiteError);
}

TEST_F(Brisel, QueryReadsColumnsAndNulls)
{
    db_->Exec("INSERT INTO URLS(ID, TITLE, URL) VALUES(7, 't', NULL)");
    Released<ISQLite3Query> rows(db_->Query("SELECT ID, TITLE, URL FROM URLS"));
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->FieldCount(), 3);
    EXPECT_STREQ(rows->FieldName(1), "TITLE");
    EXPECT_EQ(rows->FieldIndex("URL"), 2);
    EXPECT_EQ(rows->FieldIndex("NOPE"), -1);
    EXPECT_EQ(rows->GetInt(0, 0), 7);
    EXPECT_EQ(rows->GetInt64(0, 0), 7);
    EXPECT_STREQ(rows->GetString(0, ""), "7");  // numbers read as their decimal text
    EXPECT_STREQ(rows->GetString(1, ""), "t");
    EXPECT_TRUE(rows->FieldIsNull(2));
    EXPECT_EQ(rows->FieldType(2), SQLITE_NULL);
    // For a NULL column, each getter returns the default the caller supplied.
    EXPECT_STREQ(rows->GetString(2, "null!"), "null!");
    EXPECT_EQ(rows->GetInt(2, 42), 42);
    // Index 3 is one past the three columns and -1 is below them; both throw rather than read.
    EXPECT_THROW(rows->GetString(3, ""), CSQLiteError);
    EXPECT_THROW(rows->GetInt(-1, 0), CSQLiteError);
    rows->NextRow();
    EXPECT_TRUE(rows->Eof());
    // Reading once Eof is true throws, and a further NextRow leaves the query at its end.
    EXPECT_THROW(rows->GetString(0, ""), CSQLiteError);
    rows->NextRow();  // past the end it stays there
    EXPECT_TRUE(rows->Eof());
}

TEST_F(Brisel, QueryWithoutRowsIsAtItsEnd)
{
    // A query with no matching rows is still returned, positioned at its end; ExecScalar returns
    // its default, -5, when there is no first row.
    Released<ISQLite3Query> rows(db_->Query("SELECT ID FROM URLS WHERE ID = 1"));
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->Eof());
    EXPECT_EQ(db_->ExecScalar("SELECT ID FROM URLS", -5), -5);
}

TEST_F(Brisel, AStatementRunsAgainUntilItsQueryTakesIt)
{
    Released<ISQLite3Statement> insert(db_->Prepare("INSERT INTO URLS(ID, TITLE) VALUES(?, ?)"));
    insert->BindInt(1, 1);
    insert->BindText(2, "one");
    // The same prepared statement is bound again and rerun, adding a second row; binding nullptr
    // stores NULL, which Titles reads as <null>.
    insert->Exec();
    insert->BindInt(1, 2);
    insert->BindText(2, nullptr);
    insert->Exec();
    EXPECT_EQ(db_->LastInsertRowId(), 2);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"one", "<null>"}));
    EXPECT_THROW(insert->BindInt(3, 0), CSQLiteError);  // no such parameter

    Released<ISQLite3Statement> select(db_->Prepare("SELECT TITLE FROM URLS WHERE ID = ?"));
    select->BindInt64(1, 1);
    // Once Query has taken the statement, the statement can no longer run on its own, so the Exec
    // below throws.
    Released<ISQLite3Query> rows(select->Query());
    EXPECT_STREQ(rows->GetString(0, ""), "one");
    EXPECT_THROW(select->Exec(), CSQLiteError);
}

TEST_F(Brisel, FailuresThrowWithTheirCode)
{
    try {
        db_->Exec("INSERT INTO NOWHERE VALUES(1)");
        FAIL() << "no throw";
    } catch (const CSQLiteError& error) {
        EXPECT_EQ(error.GetCode(), SQLITE_ERROR);
        EXPECT_NE(std::string(error.what()).find("NOWHERE"), std::string::npos);
    }
    // An UPDATE matching no row is not an error: it returns 0, and Changes agrees.
    EXPECT_EQ(db_->Exec("UPDATE URLS SET TITLE = 'x' WHERE ID = 99"), 0);
    EXPECT_EQ(db_->Changes(), 0);
}

TEST(BriselOpen, UnopenedOrUnopenableDatabasesThrowOnUse)
{
    Released<ISQLite3DB> db(CreateSQLite3(0));
    // An unopened database throws on use, a failed Open returns false, and opening :memory: again
    // replaces the earlier database, so table T is gone.
    EXPECT_THROW(db->Exec("SELECT 1"), CSQLiteError);
    EXPECT_FALSE(db->Open("/nonexistent-folder/x/y.db", 0));
    EXPECT_THROW(Released<ISQLite3Query>(db->Query("SELECT 1")), CSQLiteError);
    EXPECT_FALSE(db->Open(nullptr, 0));
    ASSERT_TRUE(db->Open(":memory:", 0));
    db->Exec("CREATE TABLE T(X)");
    ASSERT_TRUE(db->Open(":memory:", 0));  // a fresh private database
    EXPECT_THROW(db->Exec("INSERT INTO T VALUES(1)"), CSQLiteError);
}

TEST(BriselExports, FactoryAndErrorTypeAreVisibleToOtherLibraries)
{
    Dl_info where{};
    // RTLD_DEFAULT searches the global symbol scope, and dladdr reports which loaded object
    // defines the symbol; both must come from libBrisel.so.
    void* factory = dlsym(RTLD_DEFAULT, "CreateSQLite3");
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(dladdr(factory, &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libBrisel.so"), std::string::npos);

    // _ZTI12CSQLiteError is the Itanium ABI name of CSQLiteError's type info, which must be
    // visible for the exception to be caught by type outside the library.
    void* typeInfo = dlsym(RTLD_DEFAULT, "_ZTI12CSQLiteError");
    ASSERT_NE(typeInfo, nullptr);
    ASSERT_NE(dladdr(typeInfo, &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libBrisel.so"), std::string::npos);
}

TEST(BriselSlots, TheEnginesPlacesAreKept)
{
    // Each method must stay at the listed virtual-table index; reordering the interface
    // declarations fails these checks.
    EXPECT_EQ(VirtualSlot(&ISQLite3DB::Release), 0);
    EXPECT_EQ(VirtualSlot(&ISQLite3DB::Open), 2);
    EXPECT_EQ(VirtualSlot(&ISQLite3DB::Exec), 7);
    EXPECT_EQ(VirtualSlot(&ISQLite3DB::Query), 9);
    EXPECT_EQ(VirtualSlot(&ISQLite3Query::Release), 0);
    EXPECT_EQ(VirtualSlot(&ISQLite3Query::Eof), 1);
    EXPECT_EQ(VirtualSlot(&ISQLite3Query::NextRow), 2);
    EXPECT_EQ(VirtualSlot(&ISQLite3Query::GetInt), 9);
    EXPECT_EQ(VirtualSlot(&ISQLite3Query::GetString), 11);
}

} // namespace
