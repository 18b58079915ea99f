// Stores the results of 200 keywords (a summary and 20 result URLs each)
// through the real tunnel into a scratch database of the local stack, the
// way the keyword monitor does it (the summary updated and the URLs replaced
// in one transaction), and once more with one multi-row INSERT of the URL
// rows per keyword. Prints the time per keyword of both and their ratio.
// The stores check the rights of a signed-in user, as the program's do.
// Needs the local stack: VORN_STACK_ENV=/tmp/vorn-stack/stack.env.
#include "DBConnection.h"
#include "MySql.h"
#include "ScratchDatabase.h"
#include "Session.h"
#include "SignIn.h"
#include "SqlText.h"
#include "StackBench.h"
#include "URLArray.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kKeywords = 200;
constexpr int kUrlsPerKeyword = 20;

struct UrlRow {
    std::string id, rank, grade, baiduUrl, rawUrl, domain, fingerprint, urlTime, searchTime;
};

std::vector<UrlRow> ResultRows(int wordid)
{
    std::vector<UrlRow> rows;
    for (int place = 1; place <= kUrlsPerKeyword; ++place) {
        const std::string n = std::to_string(wordid * 100 + place);
        rows.push_back({std::to_string(wordid), place <= 3 ? "1" : "0", std::to_string(place),
                        "http://www.baidu.com/link?url=" + n + "Kq8vZ3xR", "http://site" + n + ".example/news/" + n + ".html",
                        "site" + n + ".example", place % 5 == 0 ? "1" : "0", "2014-05-05", "2014-05-06 09:12:40"});
    }
    return rows;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// As the keyword monitor stores a keyword's results.
double StoreAsTheMonitorDoes(ScratchDatabase& db)
{
    db.Exec("truncate table urls");
    CDBConnection connection;
    const auto start = std::chrono::steady_clock::now();
    for (int wordid = 1; wordid <= kKeywords; ++wordid) {
        CURLArray* rows = new CURLArray(9);
        for (const UrlRow& r : ResultRows(wordid))
            rows->AddRow({r.id.c_str(), r.rank.c_str(), r.grade.c_str(), r.baiduUrl.c_str(), r.rawUrl.c_str(),
                          r.domain.c_str(), r.fingerprint.c_str(), r.urlTime.c_str(), r.searchTime.c_str()});
        connection.storeKeywordResult(wordid, {"021-64001234", "", "1,4", "2", "2014-05-06 09:12:40"}, rows);
        rows->Release();
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// The same rows with one INSERT per keyword and nothing else.
double StoreWithOneInsert(ScratchDatabase& db)
{
    db.Exec("truncate table urls");
    IMySQL* mysql = CreateMySQL();
    MYSTRING_QV::CMyString user, password, database;
    GetDbAccount(&user, &password, &database);
    mysql->Connect("127.0.0.1", GetTunnelPort(), user.c_str(), password.c_str());
    mysql->SelectDb(database.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int wordid = 1; wordid <= kKeywords; ++wordid) {
        CSqlText sql(*mysql);
        sql << "insert into urls(wordid, rankposition, grade, baiduurl, rawurl, domain, havefingerprint, urltime, "
               "findtime) values";
        bool first = true;
        for (const UrlRow& r : ResultRows(wordid)) {
            if (!first)
                sql << ",";
            first = false;
            sql << "(" << wordid << "," << std::stoi(r.rank) << "," << std::stoi(r.grade) << "," << Quote(r.baiduUrl)
                << "," << Quote(r.rawUrl) << "," << Quote(r.domain) << "," << std::stoi(r.fingerprint) << ","
                << Quote(r.urlTime) << "," << Quote(r.searchTime) << ")";
        }
        mysql->Execute(sql.c_str());
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    mysql->Release();
    return seconds;
}

} // namespace

int main()
{
    return RunWithStack([](const StackEnv& env) {
        ScratchDatabase db(env);
        std::string words = "insert into word(wordid, categoryid, wordname) values";
        for (int wordid = 1; wordid <= kKeywords; ++wordid)
            words += (wordid > 1 ? ",(" : "(") + std::to_string(wordid) + ", 1, 'keyword " + std::to_string(wordid) + "')";
        db.Exec(words);
        // Stored as a signed-in user in charge of the keywords' project, so
        // every store checks that user's rights as the program's do.
        db.Exec("insert into category(categoryid, projectid, categoryname) values(1, 1, 'c')");
        db.Exec("insert into user(userid, pwd, projectincharge) values('monitor', 'x', '2;1')");
        SetSignInStaff(CurrentSignIn(), "monitor");

        const double monitor = StoreAsTheMonitorDoes(db);
        const double single = StoreWithOneInsert(db);
        std::printf("%d keywords, %d result URLs each, through the tunnel:\n", kKeywords, kUrlsPerKeyword);
        std::printf("  summary and URLs stored in one transaction:     %.3f ms per keyword\n",
                    1000 * monitor / kKeywords);
        std::printf("  one multi-row INSERT of the URLs per keyword:    %.3f ms per keyword\n",
                    1000 * single / kKeywords);
        std::printf("  ratio: %.2f\n", monitor / single);
    });
}
