#pragma once

#include "DemoScenario.h"
#include "ScratchDatabase.h"
#include "SearchSim.h"
#include "TempFolder.h"

#include <string>
#include <vector>

// The demo on the local stack for one test: a scratch database with the
// demo data, the fixture search server with the demo's scenario on a free
// port, and this process's environment pointing a program at both (profile,
// data and config folders, search hosts). The demo check signs in as the
// one in charge of the project searchsim serves and queries one category.
class DemoWorld {
public:
    static constexpr const char* kGroupId = "1";
    static constexpr const char* kAccount = "zhaomin";
    static constexpr const char* kPassword = "Demo-Staff-2014";
    static constexpr const char* kCategory = "种植牙";

    explicit DemoWorld(const StackEnv& env);
    ~DemoWorld();

    // Expects the rows (columns 1-8 of the monitor's list, UTF-8) to be the
    // category's keywords with the fingerprint places and natural ranks that
    // the served pages give, and at least one real one of each.
    void ExpectServedFindings(const std::vector<std::vector<std::string>>& rows);

    // The URLs searchsim offers for the inclusion check, with the keyword
    // each may rank for: indexed and not, ranked on page 1, on a later page
    // and not at all.
    const std::vector<searchsim::UrlCheck>& UrlChecks() const { return organisation_.urlChecks; }
    // Expects the rows (columns 1-6 of the inclusion list, UTF-8, in the
    // order of UrlChecks()) to be what the served pages give: the indexed
    // entry's title and date or the page's own title, and the place of the
    // first natural result that leads to the URL within five pages; and the
    // caption bar's text to count them.
    void ExpectServedInclusion(const std::vector<std::vector<std::string>>& rows, const std::string& caption);

    ScratchDatabase& Database() { return db_; }

private:
    DemoWorld(const StackEnv& env, searchsim::Demo demo);

    TempFolder folder_;
    ScratchDatabase db_;
    searchsim::DemoOrganisation organisation_;
    searchsim::SearchSim sim_;
};
