#include "RunOutcome.h"

#include "CodePage.h"

namespace {

std::wstring Counts(const RunOutcome& outcome)
{
    std::wstring text = L"已查询 " + GroupedCount(outcome.checked) + L" 个";
    if (outcome.unchecked.empty())
        return text;
    // A stop leaves keywords that nothing went wrong with: they were not
    // reached, rather than could not be checked.
    const bool reached = outcome.ending != RunOutcome::Ending::Stopped || outcome.failed > 0;
    text += (reached ? L"，未能查询 " : L"，未查询 ") + GroupedCount(static_cast<long long>(outcome.unchecked.size())) + L" 个";
    if (outcome.failed > 0 && !outcome.reason.empty())
        text += L"（" + codepage::AnsiToWide(outcome.reason) + L"）";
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

std::wstring UnreachableNotice(const RunOutcome& outcome)
{
    return L"无法连接" + EngineOf(outcome) + L"，查询已停止。\n" + Counts(outcome) + L"。\n未能查询的关键词保留上次的结果。";
}
