#include "RuleJobs.h"

#include "DBConnection.h"
#include "Messages.h"
#include "MySql.h"

namespace {

// Posts `answer`'s result, or 0 when MySQL failed.
template <class Answer>
void Reply(HWND dialog, unsigned int message, Answer answer)
{
    try {
        PostMessage(dialog, message, 1, 0, MakePayload(answer()));
    } catch (const CMySQLError&) {
        PostMessage(dialog, message, 0);
    }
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
        Reply(dialog, WM_DLG_RESULT, [] {
            std::vector<RuleRecord> rules;
            CDBConnection().getRules(rules);
            return rules;
        });
    });
}

bool RuleJobs::Insert(HWND dialog, RuleRecord rule)
{
    return Start([dialog, rule]() mutable {
        Reply(dialog, WM_DLG_RESULT2, [&] {
            rule.ruleid = CDBConnection().insertRule(rule.rulename.c_str(), rule.rulecontent.c_str());
            return rule;
        });
    });
}

bool RuleJobs::Delete(HWND dialog, RuleRecord rule)
{
    return Start([dialog, rule] {
        Reply(dialog, WM_DLG_RESULT3, [&] {
            CDBConnection().deleteRule(rule.ruleid);
            return rule;
        });
    });
}

bool RuleJobs::Update(HWND dialog, RuleRecord rule)
{
    return Start([dialog, rule] {
        Reply(dialog, WM_DLG_RESULT4, [&] {
            CDBConnection().updateRule(rule.ruleid, rule.rulename.c_str(), rule.rulecontent.c_str());
            return rule;
        });
    });
}

bool RuleJobs::Start(std::function<void()> task)
{
    auto thread = std::make_unique<CWorkerThread>();
    if (!thread->StartAsWork(std::move(task)))
        return false;
    threads_.push_back(std::move(thread));
    return true;
}
