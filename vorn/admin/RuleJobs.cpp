/*
 * Runs the rule list's database work away from the UI thread. Load starts a worker thread through
 * Start, which keeps each started thread in threads_ until the destructor hands it to JoinLater.
 * Insert, Delete and Update go through writes_.Run, each with a label naming the rule, the
 * dialog's handle and the message to answer with. Every job captures its own copy of the
 * RuleRecord, so the caller's record may change while the job runs.
 */
#include "RuleJobs.h"

#include "CodePage.h"
#include "DBConnection.h"
#include "FrameWrites.h"
#include "Messages.h"
#include "MySql.h"

namespace {

// The action word followed by the rule name in quotes, turned from the program's code page into
// wide text.
std::wstring Named(const wchar_t* what, const std::string& rulename)
{
    return what + Quoted(codepage::AnsiToWide(rulename));
}

} // namespace

RuleJobs::~RuleJobs()
{
    for (auto& thread : threads_)
        thread->JoinLater();
}

bool RuleJobs::Load(HWND dialog)
{
    return Start([dialog] {
        std::vector<RuleRecord> rules;
        try {
            CDBConnection().getRules(rules);
        } catch (const CMySQLError&) {
            // wParam 0 and no payload is the failure answer; OnRulesLoaded tells the user.
            PostMessage(dialog, WM_DLG_RESULT, 0);
            return;
        }
        PostMessage(dialog, WM_DLG_RESULT, 1, 0, MakePayload(std::move(rules)));
    });
}

bool RuleJobs::Insert(HWND dialog, RuleRecord rule)
{
    return writes_.Run(Named(L"添加规则", rule.rulename), dialog, {WM_DLG_RESULT2, 1, 0}, [rule]() mutable {
        // The lambda is mutable so its copy can take the id the insert returns before going back
        // as the payload.
        rule.ruleid = CDBConnection().insertRule(rule.rulename.c_str(), rule.rulecontent.c_str());
        return MakePayload(rule);
    });
}

bool RuleJobs::Delete(HWND dialog, RuleRecord rule)
{
    return writes_.Run(Named(L"删除规则", rule.rulename), dialog, {WM_DLG_RESULT3, 1, 0}, [rule] {
        CDBConnection().deleteRule(rule.ruleid);
        return MakePayload(rule);
    });
}

bool RuleJobs::Update(HWND dialog, RuleRecord rule, const std::string& shownName)
{
    // The label uses shownName, the name before editing, so a failure names the rule as the list
    // still shows it.
    return writes_.Run(Named(L"修改规则", shownName), dialog, {WM_DLG_RESULT4, 1, 0}, [rule] {
        CDBConnection().updateRule(rule.ruleid, rule.rulename.c_str(), rule.rulecontent.c_str());
        return MakePayload(rule);
    });
}

bool RuleJobs::Start(std::function<void()> task)
{
    auto thread = std::make_unique<CWorkerThread>();
    // A thread that fails to start is dropped and false returned, so threads_ holds only started
    // threads.
    if (!thread->StartAsWork(std::move(task)))
        return false;
    threads_.push_back(std::move(thread));
    return true;
}
