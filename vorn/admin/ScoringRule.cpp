#include "ScoringRule.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace {

constexpr wchar_t kClassEnd = L'|';
constexpr wchar_t kFieldEnd = L'*';

// The text before `separator`, or empty when there is none; `rest` loses
// what was taken.
std::wstring TakeUntil(std::wstring_view& rest, wchar_t separator)
{
    const size_t end = rest.find(separator);
    if (end == std::wstring_view::npos)
        return {};
    std::wstring taken(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    return taken;
}

std::array<std::wstring, kRuleFieldCount> SplitClass(std::wstring_view text)
{
    std::array<std::wstring, kRuleFieldCount> fields;
    for (int field = kBase; field < kDeduction; ++field)
        fields[field] = TakeUntil(text, kFieldEnd);
    fields[kDeduction] = std::wstring(text);
    return fields;
}

std::array<std::array<std::wstring, kRuleFieldCount>, kRuleClassCount> SplitContent(std::wstring_view content)
{
    std::array<std::array<std::wstring, kRuleFieldCount>, kRuleClassCount> classes;
    for (auto& fields : classes)
        fields = SplitClass(TakeUntil(content, kClassEnd));
    return classes;
}

// An optional sign and decimal digits, nothing else: what the scoring reads
// in full. A separator or a control character is refused with the rest, so
// a stored content never shifts its fields.
bool IsWholeNumber(const std::wstring& value)
{
    const size_t digits = !value.empty() && (value[0] == L'+' || value[0] == L'-') ? 1 : 0;
    return value.size() > digits &&
           std::all_of(value.begin() + digits, value.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

constexpr std::int64_t kMaxValue = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinValue = std::numeric_limits<std::int32_t>::min();

// Leading white space, an optional sign, decimal digits: their value, its
// magnitude capped just past the 32-bit range; 0 without digits.
std::int64_t LeadingNumber(const std::wstring& text)
{
    size_t at = 0;
    while (at < text.size() && std::iswspace(std::wint_t(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - L'0'), kMaxValue + 2);
    return negative ? -magnitude : magnitude;
}

// The classes as the messages name them.
constexpr const wchar_t* kClassWords[kRuleClassCount] = {L"重要关键词", L"次要关键词", L"普通关键词"};
constexpr const wchar_t* kFieldWords[kRuleFieldCount] = {L"基本绩效值", L"上首页关键词数目", L"信息指纹标准",
                                                         L"不能完成扣除的绩效值"};

// B less D for each keyword short of N. With 32-bit values and a count of
// at least 0, the keywords short are fewer than 2^31, so the result lies
// within (-2^62, 2^62): exact in 64 bits.
std::int64_t ClassScore(const std::array<std::int32_t, kRuleFieldCount>& values, std::int64_t qualified)
{
    const std::int64_t base = values[kBase];
    if (qualified >= values[kRequired])
        return base;
    return base - (values[kRequired] - qualified) * std::int64_t(values[kDeduction]);
}

} // namespace

int RuleClassOf(int wordtype)
{
    switch (wordtype) {
    case 2:
        return kImportant;
    case 1:
        return kSecondary;
    case 0:
        return kOrdinary;
    default:
        return -1;
    }
}

const wchar_t* RuleClassName(int ruleClass)
{
    static constexpr const wchar_t* kNames[kRuleClassCount] = {L"重要关键词", L"次重要关键词", L"普通关键词"};
    return kNames[ruleClass];
}

void ParseRuleContent(const std::wstring& content, RuleTexts& texts)
{
    if (content.empty())
        return;
    const auto classes = SplitContent(content);
    for (int c = 0; c < kRuleClassCount; ++c)
        texts[c].values = classes[c];
}

std::wstring BuildRuleContent(const RuleTexts& texts)
{
    std::wstring content;
    for (const RuleClassTexts& ruleClass : texts) {
        for (int field = kBase; field < kRuleFieldCount; ++field) {
            content += ruleClass.values[field];
            content += field == kDeduction ? kClassEnd : kFieldEnd;
        }
    }
    return content;
}

std::wstring RuleProblem(const std::wstring& name, const RuleTexts& texts)
{
    if (name.empty())
        return L"请填写规则名！";
    for (int c = 0; c < kRuleClassCount; ++c) {
        const std::wstring ruleClass = kClassWords[c];
        if (!texts[c].filled)
            return L"请填写完成" + ruleClass + L"信息！";
        for (int field = kBase; field < kRuleFieldCount; ++field) {
            const std::wstring& value = texts[c].values[field];
            if (value.empty())
                return L"请填写" + ruleClass + L"中：" + kFieldWords[field] + L"！";
            if (!IsWholeNumber(value))
                return ruleClass + L"中：" + kFieldWords[field] + L"必须是整数！";
            if (const std::int64_t number = LeadingNumber(value); number < kMinValue || number > kMaxValue)
                return ruleClass + L"中：" + kFieldWords[field] + L"必须在-2147483648到2147483647之间！";
        }
    }
    return {};
}

std::int32_t RuleNumber(const std::wstring& text)
{
    return std::int32_t(std::clamp(LeadingNumber(text), kMinValue, kMaxValue));
}

void ParseRuleValues(const std::wstring& content, RuleValues& values)
{
    if (content.empty())
        return;
    const auto classes = SplitContent(content);
    for (int c = 0; c < kRuleClassCount; ++c)
        for (int field = kBase; field < kRuleFieldCount; ++field)
            values[c][field] = RuleNumber(classes[c][field]);
}

int FingerprintCount(const std::string& infofingerprint)
{
    if (!FingerprintChecked(infofingerprint) || infofingerprint == "-")
        return 0;
    return int(std::count(infofingerprint.begin(), infofingerprint.end(), ',')) + 1;
}

bool FingerprintChecked(const std::string& infofingerprint)
{
    return !infofingerprint.empty() && infofingerprint != "-1";
}

// The two class scores add up within (-2^63, 2^63); only the ordinary base
// on top can pass the upper end, and only for a rule that deducts nearly
// -2^31 for each of nearly 2^31 keywords in both classes.
std::int64_t PerformanceScore(const RuleValues& rule, std::int64_t qualifiedImportant,
                              std::int64_t qualifiedSecondary)
{
    const std::int64_t classes =
        ClassScore(rule[kImportant], qualifiedImportant) + ClassScore(rule[kSecondary], qualifiedSecondary);
    std::int64_t score = 0;
    if (__builtin_add_overflow(classes, std::int64_t(rule[kOrdinary][kBase]), &score))
        return std::numeric_limits<std::int64_t>::max();
    return score;
}
