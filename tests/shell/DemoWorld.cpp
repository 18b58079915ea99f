/*
 * Sets up the demo world for one test and checks a program's output against what the fixture
 * search server serves. The constructor loads the demo SQL into the scratch database, writes a
 * profile into the temp folder and exports environment settings that point at the data and config
 * folders, the search hosts and a resolve value; the destructor unsets every name in kSettings.
 * The two Expect methods work each expected row out again from the scenario held by sim_ and the
 * organisation from the same demo, then compare it with the rows they are given.
 */
#include "DemoWorld.h"

#include "Html.h"
#include "SignInFixtures.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

namespace {

// The names the destructor unsets so that none outlives this world; the constructor sets five of
// them itself.
const char* const kSettings[] = {"VORN_PROFILE", "VORN_DATA_DIR", "XDG_CONFIG_HOME",
                                 "VORN_BAIDU_HOST", "VORN_SO360_HOST", "VORN_RESOLVE"};

searchsim::Demo TodaysDemo()
{
    // The demo is made from the current time floored to the start of its day.
    return searchsim::MakeDemo(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

// db/demo.sql without its rows of the media platforms: database medialib is
// shared by every database of the stack and already holds them.
std::string DemoRows()
{
    std::ifstream file(VORN_DEMO_SQL);
    std::stringstream text;
    text << file.rdbuf();
    std::string sql = text.str();
    // Only the first medialib insert is cut, from its start through the next semicolon; if no
    // semicolon follows, npos + 1 wraps to 0, the count wraps too, and erase removes everything to
    // the end.
    const size_t media = sql.find("INSERT INTO medialib.");
    if (media != std::string::npos)
        sql.erase(media, sql.find(';', media) + 1 - media);
    return sql;
}

bool HasFingerprint(const searchsim::MediaPage& page, const std::vector<std::string>& fingerprints)
{
    // A fingerprint counts if it occurs anywhere in the title or in any paragraph; an empty
    // fingerprint list gives false.
    return std::any_of(fingerprints.begin(), fingerprints.end(), [&](const std::string& fingerprint) {
        return page.title.find(fingerprint) != std::string::npos ||
               std::any_of(page.paragraphs.begin(), page.paragraphs.end(), [&](const std::string& paragraph) {
                   return paragraph.find(fingerprint) != std::string::npos;
               });
    });
}

std::string JoinedOrDash(const std::vector<std::string>& entries)
{
    // Places "1" and "3" give "1,3"; no entries give "-", the list's empty cell.
    std::string text;
    for (const std::string& entry : entries)
        text += (text.empty() ? "" : ",") + entry;
    return text.empty() ? "-" : text;
}

// Columns 2 and 4 as a query of the keyword shows them, read off the result
// page the server hands out: the places among the first page's results
// whose page carries a fingerprint, and per group URL the first place whose
// address line names it.
struct Findings {
    std::string fingerprintPlaces;
    std::string naturalRank;
};

Findings ServedFindings(const searchsim::Scenario& scenario, const searchsim::DemoOrganisation& organisation,
                        const std::string& keyword)
{
    const searchsim::KeywordResults* results = scenario.FindKeyword(keyword);
    if (!results)
        return {"(not served)", "(not served)"};
    // Only the first page counts, and fewer served results shorten it.
    const size_t shown = std::min(results->natural.size(), searchsim::Scenario::kResultsPerPage);
    std::vector<std::string> places;
    for (size_t i = 0; i < shown; ++i) {
        // A result whose page the scenario does not serve adds no place; places are 1-based.
        const searchsim::MediaPage* page = scenario.FindPage(searchsim::RequestKey(results->natural[i].target));
        if (page && HasFingerprint(*page, organisation.fingerprints))
            places.push_back(std::to_string(i + 1));
    }
    std::vector<std::string> ranks;
    // At most one rank per domain, in the organisation's domain order. Only results drawn as Text
    // count, and the address falls back to one derived from the target. A match at index 2 gives
    // "第3".
    for (const std::string& domain : organisation.domains) {
        for (size_t i = 0; i < shown; ++i) {
            const searchsim::NaturalResult& result = results->natural[i];
            const std::string address =
                result.displayUrl.empty() ? searchsim::DisplayAddress(result.target) : result.displayUrl;
            if (result.display == searchsim::DisplayMarkup::Text && address.find(domain) != std::string::npos) {
                ranks.push_back("第" + std::to_string(i + 1));
                break;
            }
        }
    }
    return {JoinedOrDash(places), JoinedOrDash(ranks)};
}

// Columns 1-6 of the inclusion list for one URL, read off what the server
// hands out: the "inurl:" entry (its title and the last date on it) or the
// URL's own page, and the first of the keyword's natural results on the
// five pages checked that leads to the URL.
std::vector<std::string> ServedInclusion(const searchsim::Scenario& scenario, const searchsim::UrlCheck& check)
{
    // Every date on the entry is matched and the last one wins; none leaves "-".
    static const std::regex date(R"(20\d{2}-\d{1,2}-\d{1,2})");
    std::vector<std::string> row;
    if (const searchsim::IndexedEntry* entry = scenario.FindIndexed(check.url)) {
        std::string day = "-";
        for (auto match = std::sregex_iterator(entry->date.begin(), entry->date.end(), date);
             match != std::sregex_iterator(); ++match)
            day = match->str();
        row = {entry->title, "1", day};
    } else {
        const searchsim::MediaPage* page = scenario.FindPage(searchsim::RequestKey(check.url));
        // A URL that is not indexed gets its own page's title and "0".
        row = {page ? page->title : "(not served)", "0", "-"};
    }
    std::string rank = "-";
    if (const searchsim::KeywordResults* results = scenario.FindKeyword(check.keyword)) {
        // Five pages are checked, and the rank is the 1-based place of the first result whose
        // target equals the URL exactly.
        const size_t checked = std::min(results->natural.size(), 5 * searchsim::Scenario::kResultsPerPage);
        for (size_t i = 0; i < checked && rank == "-"; ++i)
            if (results->natural[i].target == check.url)
                rank = std::to_string(i + 1);
    }
    row.insert(row.end(), {check.url, check.keyword, rank});
    return row;
}

} // namespace

DemoWorld::DemoWorld(const StackEnv& env) : DemoWorld(env, TodaysDemo()) {}

// Members are built in declaration order, so folder_ exists before UseProfile writes into it and
// db_ before the demo rows run.
DemoWorld::DemoWorld(const StackEnv& env, searchsim::Demo demo)
    : db_(env), organisation_(std::move(demo.organisation)), sim_(std::move(demo.scenario))
{
    db_.Exec(DemoRows());
    // The profile gets the stack's SSH and MySQL settings and this world's scratch database name.
    UseProfile(folder_, {env.Get("VORN_SSH_HOST"), env.Get("VORN_SSH_USER"), env.Get("VORN_SSH_PASSWORD"),
                         env.Get("VORN_SSH_HOSTKEY"), env.Get("VORN_MYSQL_USER"), env.Get("VORN_MYSQL_PASSWORD"),
                         db_.Name()});
    setenv("VORN_DATA_DIR", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // The search hosts point the program at sim_ instead of the real engines.
    setenv("VORN_BAIDU_HOST", sim_.scenario().hosts().baidu.c_str(), 1);
    setenv("VORN_SO360_HOST", sim_.scenario().hosts().so360.c_str(), 1);
    setenv("VORN_RESOLVE", sim_.ResolveValue().c_str(), 1);
}

DemoWorld::~DemoWorld()
{
    for (const char* setting : kSettings)
        unsetenv(setting);
}

void DemoWorld::ExpectServedFindings(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> keywords;
    // The category's keywords in the project the account is in charge of.
    for (const auto& row : db_.Rows(std::string("select w.wordname from word w join category c using (categoryid) "
                                                "where c.categoryname = '") + kCategory + "' and c.projectid = "
                                    "(select projectincharge from user where userid = '" + kAccount + "')"))
        keywords.push_back(row[0]);
    ASSERT_FALSE(keywords.empty());

    std::vector<std::string> shown;
    int realRanks = 0;
    int realPlaces = 0;
    for (const auto& row : rows) {
        // Column 0 is the keyword, 1 the fingerprint places, 3 the natural rank and 6 the check
        // time.
        ASSERT_EQ(row.size(), 8u);
        const Findings expected = ServedFindings(sim_.scenario(), organisation_, row[0]);
        EXPECT_EQ(row[1], expected.fingerprintPlaces) << row[0];
        EXPECT_EQ(row[3], expected.naturalRank) << row[0];
        EXPECT_FALSE(row[6].empty()) << row[0] << ": no time of the check";
        realRanks += row[3] != "-";
        realPlaces += row[1] != "-";
        shown.push_back(row[0]);
    }
    // Sorting makes the comparison ignore order, but duplicated or missing keywords still fail it.
    std::sort(keywords.begin(), keywords.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, keywords);
    // The demo must show at least one real rank and one real fingerprint place, not only dashes.
    EXPECT_GT(realRanks, 0);
    EXPECT_GT(realPlaces, 0);
}

void DemoWorld::ExpectServedInclusion(const std::vector<std::vector<std::string>>& rows, const std::string& caption)
{
    // Rows are matched to urlChecks by index, so their order must follow UrlChecks().
    ASSERT_EQ(rows.size(), organisation_.urlChecks.size());
    int included = 0;
    int firstPage = 0;
    int laterPage = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> expected = ServedInclusion(sim_.scenario(), organisation_.urlChecks[i]);
        EXPECT_EQ(rows[i], expected) << i;
        included += expected[1] == "1";
        // Ranks 1 to 10 count as the first page: rank "12" counts as a later page and "-" counts
        // as neither.
        const int rank = expected[5] == "-" ? 0 : std::stoi(expected[5]);
        firstPage += rank >= 1 && rank <= 10;
        laterPage += rank > 10;
    }
    // The demo's URLs show every kind of answer.
    EXPECT_GT(included, 0);
    EXPECT_LT(included, int(rows.size()));
    EXPECT_GT(firstPage, 0);
    EXPECT_GT(laterPage, 0);

    const int total = int(rows.size());
    // Each count must be followed by a space in the caption: 6 URLs with 2 included need "总：6 ",
    // "收录：2 " and "未收录：4 ".
    for (const std::string& part : {"总：" + std::to_string(total), "收录：" + std::to_string(included),
                                    "未收录：" + std::to_string(total - included),
                                    "首页：" + std::to_string(firstPage)})
        EXPECT_NE(caption.find(part + " "), std::string::npos) << part << " in " << caption;
}
