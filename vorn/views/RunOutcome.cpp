#include "RunOutcome.h"

#include "CodePage.h"

namespace {

std::wstring Counts(const RunOutcome& outcome)
{
    std::wstring text = L"已查询 " + GroupedCount(outcome.checked) + L" 个";
    if (outcome.refused > 0)
        text += L"，未能保存 " + GroupedCount(outcome.refused) + L" 个";
    // The reason goes with the keywords given up; an unreachable engine has
    // it even when none was given up yet (nothing answered for minutes).
    const std::wstring reason =
        outcome.reason.empty() ? std::wstring() : L"（" + codepage::AnsiToWide(outcome.reason) + L"）";
    const bool unreachable = outcome.ending == RunOutcome::Ending::Unreachable;
    if (!outcome.failed.empty())
        text += L"，未能检测 " + GroupedCount(static_cast<long long>(outcome.failed.size())) + L" 个" + reason;
    if (!outcome.unreached.empty())
        text += L"，未查询 " + GroupedCount(static_cast<long long>(outcome.unreached.size())) + L" 个" +
                (unreachable && outcome.failed.empty() ? reason : std::wstring());
    return text;
}

// The search engine a reason names: 360 Search's reasons name it, every
// other one is Baidu's.
std::wstring EngineOf(const RunOutcome& outcome)
{
    return codepage::AnsiToWide(outcome.reason).find(L"360搜索") != std::wstring::npos ? L"360搜索" : L"百度";
}

} // namespace

std::wstring GroupedCount(long long count)
{
    std::wstring digits = std::to_wstring(count < 0 ? -count : count);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, L",");
    return count < 0 ? L"-" + digits : digits;
}

std::string RunEndLine(const RunOutcome& outcome)
{
    const std::wstring head = outcome.ending == RunOutcome::Ending::Finished  ? L"任务完成："
                              : outcome.ending == RunOutcome::Ending::Stopped ? L"任务已停止："
                                                                              : L"任务中止，无法连接" + EngineOf(outcome) + L"：";
    return codepage::WideToAnsi(head + Counts(outcome));
}

std::wstring UnreachableNotice(const RunOutcome& outcome, const std::wstring& category)
{
    return L"查询“" + category + L"”已停止：无法连接" + EngineOf(outcome) + L"。\n" + Counts(outcome) +
           L"。\n本次未能检测和未查询的关键词保留上次的结果。";
}
