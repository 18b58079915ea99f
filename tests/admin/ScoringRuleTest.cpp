// The rule content as the editor and the scoring read it, the editor's
// checks, and the score.
#include "ScoringRule.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Values = std::array<std::wstring, kRuleFieldCount>;

// Marks all three classes filled, so a case fails only on the values it passes, never on a class
// flag left false.
RuleTexts Filled(const Values& important, const Values& secondary, const Values& ordinary)
{
    RuleTexts texts;
    texts[kImportant] = {important, true};
    texts[kSecondary] = {secondary, true};
    texts[kOrdinary] = {ordinary, true};
    return texts;
}

// Four empty fields: what a parse leaves in a class it never reaches, and a class whose values are
// all missing.
const Values kEmpty{};

TEST(RuleContent, ParsesEachClassFieldByField)
{
    struct Case {
        const wchar_t* content;
        std::array<Values, kRuleClassCount> expected;
    };
    // Each field but the last ends at its "*", and a class ends at its "|". A field with no "*"
    // left before the "|" stays empty. So "1*2|" gives "1", "", "" and then "2", and "4*5" stays
    // whole in the last field.
    const Case cases[] = {
        {L"100*5*3*10|80*4*2*10|60*3*1*5|",
         {{{L"100", L"5", L"3", L"10"}, {L"80", L"4", L"2", L"10"}, {L"60", L"3", L"1", L"5"}}}},
        // A missing separator leaves its field empty and the text to the next.
        {L"1*2|", {{{L"1", L"", L"", L"2"}, kEmpty, kEmpty}}},
        {L"1*2*3*4*5|", {{{L"1", L"2", L"3", L"4*5"}, kEmpty, kEmpty}}},
        // Without a final "|" the last class is lost.
        {L"1*2*3*4|5*6*7*8", {{{L"1", L"2", L"3", L"4"}, kEmpty, kEmpty}}},
        {L"||9*9*9*9|", {{kEmpty, kEmpty, {L"9", L"9", L"9", L"9"}}}},
        {L"abc", {{kEmpty, kEmpty, kEmpty}}},
    };
    // A fresh RuleTexts for each case, so a class the content never reaches keeps its empty
    // values.
    for (const Case& c : cases) {
        RuleTexts texts;
        ParseRuleContent(c.content, texts);
        for (int k = 0; k < kRuleClassCount; ++k)
            EXPECT_EQ(texts[k].values, c.expected[k]) << c.content << " class " << k;
    }
}

TEST(RuleContent, AnEmptyContentChangesNothing)
{
    RuleTexts texts = Filled({L"1", L"2", L"3", L"4"}, {L"5", L"6", L"7", L"8"}, {L"9", L"0", L"1", L"2"});
    // A copy of the filled texts, compared after parsing "" to show that nothing was cleared.
    const RuleTexts before = texts;
    ParseRuleContent(L"", texts);
    for (int k = 0; k < kRuleClassCount; ++k)
        EXPECT_EQ(texts[k].values, before[k].values);

    // ParseRuleValues on "" keeps the numbers it was given. Index [kOrdinary][kDeduction] is the
    // fourth number of the third class, still 12.
    RuleValues values{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
    ParseRuleValues(L"", values);
    EXPECT_EQ(values[kOrdinary][kDeduction], 12);
}

TEST(RuleContent, BuildsWhatItParses)
{
    const RuleTexts texts =
        Filled({L"100", L"5", L"3", L"10"}, {L"80", L"4", L"2", L"10"}, {L"60", L"3", L"1", L"5"});
    // Each value is followed by "*" except the fourth, and each class ends with "|".
    const std::wstring content = BuildRuleContent(texts);
    EXPECT_EQ(content, L"100*5*3*10|80*4*2*10|60*3*1*5|");
    RuleTexts again;
    ParseRuleContent(content, again);
    for (int k = 0; k < kRuleClassCount; ++k)
        EXPECT_EQ(again[k].values, texts[k].values);
    // Empty values still write their separators: three "*" and a "|" for each class.
    EXPECT_EQ(BuildRuleContent(RuleTexts{}), L"***|***|***|");
}

// The editor's checks in their order: where a case has two problems, the
// first in the order is told.
TEST(RuleProblem, ReportsTheFirstProblemInOrder)
{
    const Values full{L"1", L"2", L"3", L"4"};
    struct Case {
        const wchar_t* name;
        RuleTexts texts;
        const wchar_t* problem;
    };
    // Values all present but the flag false: the class is reported as not filled, so the flag is
    // checked apart from its values.
    RuleTexts unfilledSecondary = Filled(full, full, full);
    unfilledSecondary[kSecondary].filled = false;
    RuleTexts unfilledOrdinary = Filled(full, full, full);
    unfilledOrdinary[kOrdinary].filled = false;
    // Class by class, then field by field. Each field is checked for emptiness, then for being a
    // whole number, then for its 32-bit range, before the next field. "六十" with an empty second
    // field reports the first field's form. An important deduction of "abc" is told before a
    // secondary "x". A leading space, a full-width digit, a lone "-", or a "*", "|" or newline
    // inside a value is not a whole number. A sign and leading zeros are.
    const Case cases[] = {
        {L"", RuleTexts{}, L"请填写规则名！"},
        {L"规则", RuleTexts{}, L"请填写完成重要关键词信息！"},
        {L"规则", Filled(kEmpty, full, full), L"请填写重要关键词中：基本绩效值！"},
        {L"规则", Filled({L"1", L"", L"", L""}, full, full), L"请填写重要关键词中：上首页关键词数目！"},
        {L"规则", Filled({L"1", L"2", L"", L""}, full, full), L"请填写重要关键词中：信息指纹标准！"},
        {L"规则", Filled({L"1", L"2", L"3", L""}, full, full), L"请填写重要关键词中：不能完成扣除的绩效值！"},
        {L"规则", unfilledSecondary, L"请填写完成次要关键词信息！"},
        {L"规则", Filled(full, kEmpty, full), L"请填写次要关键词中：基本绩效值！"},
        {L"规则", Filled(full, {L"1", L"2", L"3", L""}, full), L"请填写次要关键词中：不能完成扣除的绩效值！"},
        {L"规则", unfilledOrdinary, L"请填写完成普通关键词信息！"},
        {L"规则", Filled(full, full, {L"1", L"", L"3", L"4"}), L"请填写普通关键词中：上首页关键词数目！"},
        {L"规则", Filled(full, full, {L"1", L"2", L"3", L""}), L"请填写普通关键词中：不能完成扣除的绩效值！"},
        // A value the scoring would not read in full, in its place in the
        // order: after its own emptiness, before the next value.
        {L"规则", Filled({L"六十", L"", L"3", L"4"}, full, full), L"重要关键词中：基本绩效值必须是整数！"},
        {L"规则", Filled({L"60", L"5.5", L"", L"4"}, full, full), L"重要关键词中：上首页关键词数目必须是整数！"},
        {L"规则", Filled({L"1", L"2", L"3", L"abc"}, {L"x", L"2", L"3", L"4"}, full),
         L"重要关键词中：不能完成扣除的绩效值必须是整数！"},
        {L"规则", Filled(full, {L"1", L"2", L"3", L"4"}, {L" 1", L"2", L"3", L"4"}),
         L"普通关键词中：基本绩效值必须是整数！"},
        {L"规则", Filled(full, {L"1", L"2a", L"3", L"4"}, full), L"次要关键词中：上首页关键词数目必须是整数！"},
        {L"规则", Filled(full, {L"1", L"2", L"３", L"4"}, full), L"次要关键词中：信息指纹标准必须是整数！"},
        {L"规则", Filled(full, {L"1", L"2", L"3", L"-"}, full), L"次要关键词中：不能完成扣除的绩效值必须是整数！"},
        // A separator or a control character would shift the stored fields.
        {L"规则", Filled({L"1*2", L"2", L"3", L"4"}, full, full), L"重要关键词中：基本绩效值必须是整数！"},
        {L"规则", Filled(full, {L"1", L"2|", L"3", L"4"}, full), L"次要关键词中：上首页关键词数目必须是整数！"},
        {L"规则", Filled(full, full, {L"1", L"2", L"3", L"4\n"}), L"普通关键词中：不能完成扣除的绩效值必须是整数！"},
        // Signs are whole numbers: a negative deduction adds.
        {L"规则", Filled({L"+100", L"0", L"-3", L"-10"}, full, full), nullptr},
        // A value past 32 bits, which the scoring would read clamped.
        {L"规则", Filled({L"2147483648", L"2", L"3", L"4"}, full, full),
         L"重要关键词中：基本绩效值必须在-2147483648到2147483647之间！"},
        {L"规则", Filled(full, full, {L"1", L"2", L"3", L"-99999999999999999999"}),
         L"普通关键词中：不能完成扣除的绩效值必须在-2147483648到2147483647之间！"},
        {L"规则", Filled({L"2147483647", L"-2147483648", L"+0002147483647", L"-0"}, full, full), nullptr},
        {L"规则", Filled(full, full, full), nullptr},
    };
    // A null problem stands for no problem, and RuleProblem returns an empty string then.
    for (const Case& c : cases)
        EXPECT_EQ(RuleProblem(c.name, c.texts), std::wstring(c.problem ? c.problem : L""));
}

TEST(RuleNumber, ReadsLeadingDigitsAndClampsTo32Bits)
{
    struct Case {
        const wchar_t* text;
        std::int32_t value;
    };
    // Leading spaces are skipped and a sign is read. Digits are read up to the first other
    // character, so "+12abc" gives 12 and "1 2" gives 1. No digit gives 0. Values beyond 32 bits
    // stop at the int32 limit on their side.
    const Case cases[] = {
        {L"100", 100},
        {L"  -7", -7},
        {L"+12abc", 12},
        {L"abc", 0},
        {L"", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", std::numeric_limits<std::int32_t>::max()},
        {L"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {L"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {L"-99999999999", std::numeric_limits<std::int32_t>::min()},
        {L"1 2", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleNumber(c.text), c.value) << c.text;
}

TEST(FingerprintCount, CountsNamesAndNothingForNone)
{
    struct Case {
        const char* field;
        int count;
    };
    // "", "-" and "-1" count no names. Any other field counts its commas plus one, so "," and
    // "-,-" give 2: only a field that is exactly "-" counts as none.
    const Case cases[] = {
        {"", 0}, {"-", 0}, {"-1", 0}, {"搜狐", 1}, {"a,b", 2}, {"a,b,c", 3}, {",", 2}, {"-,-", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FingerprintCount(c.field), c.count) << c.field;
    // Only "" and "-1" are unchecked. "-" is checked with nothing found.
    for (const char* unchecked : {"", "-1"})
        EXPECT_FALSE(FingerprintChecked(unchecked)) << unchecked;
    for (const char* checked : {"-", "1", "2,5"})
        EXPECT_TRUE(FingerprintChecked(checked)) << checked;
}

TEST(PerformanceScore, FollowsTheRuleIn64Bits)
{
    RuleValues rule;
    // Important 100*5*3*10, secondary 80*4*2*10, ordinary 60*3*1*5, with fields in the order base,
    // required count, fingerprint standard, deduction.
    ParseRuleValues(L"100*5*3*10|80*4*2*10|60*3*1*5|", rule);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        RuleValues rule;
        std::int64_t important;
        std::int64_t secondary;
        std::int64_t score;
    };
    // Each of the first two classes gives its base less (required - reached) x deduction, with
    // nothing taken off once reached meets required. Important 1 gives 100 - 4x10 = 60 and
    // secondary 1 gives 80 - 3x10 = 50. The ordinary class only takes the two counts, so in every
    // case here it adds just its base: 60. Reaching 0 gives 50 + 40 + 60. A base of 10 with 5
    // missing at 100 each gives -490; at -5 each it gives 20. Sums that pass int32 are kept in 64
    // bits.
    const Case cases[] = {
        {"worked example", rule, 1, 1, 60 + 50 + 60},
        {"all required reached", rule, 5, 4, 240},
        {"more than required adds nothing", rule, 50, 40, 240},
        {"N1 = 0 never deducts", {{{100, 0, 3, 10}, {80, 4, 2, 10}, {60, 3, 1, 5}}}, 0, 4, 240},
        {"none qualified", rule, 0, 0, 50 + 40 + 60},
        {"negative score", {{{10, 5, 1, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 0, 0, -490},
        {"negative deduction adds", {{{10, 2, 1, -5}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 0, 0, 20},
        {"three bases of 2000000000",
         {{{2000000000, 0, 0, 0}, {2000000000, 0, 0, 0}, {2000000000, 0, 0, 0}}}, 0, 0, 6000000000},
        {"past 32 bits", {{{kMax32, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}}, 0, 0, kMax + 1},
        {"a huge deduction", {{{0, kMax32, 0, kMax32}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 0, 0, -kMax * kMax},
        {"the lowest values", {{{kMin32, kMax32, 0, kMin32}, {kMin32, kMax32, 0, kMin32}, {kMin32, 0, 0, 0}}}, 0, 0,
         3 * kMin - 2 * kMax * kMin},
        {"the lowest score", {{{kMin32, kMax32, 0, kMax32}, {kMin32, kMax32, 0, kMax32}, {kMin32, 0, 0, 0}}}, 0, 0,
         3 * kMin - 2 * kMax * kMax},
        {"past 64 bits stops at the largest value",
         {{{kMax32, kMax32, 0, kMin32}, {kMax32, kMax32, 0, kMin32}, {kMax32, 0, 0, 0}}}, 0, 0,
         std::numeric_limits<std::int64_t>::max()},
    };
    // The last case works out to 3 x 2147483647 + 2 x 2147483647 x 2147483648 =
    // 9223372038002259453, past the int64 maximum, so the result is clamped there. The lowest
    // case, -9223372034707292162, still fits.
    for (const Case& c : cases)
        EXPECT_EQ(PerformanceScore(c.rule, c.important, c.secondary), c.score) << c.what;
}

TEST(RuleClassOf, MapsWordTypesToClasses)
{
    // Word type 2 is the important class, 1 secondary and 0 ordinary; any other type, such as 3 or
    // -1, has no class and gives -1.
    EXPECT_EQ(RuleClassOf(2), kImportant);
    EXPECT_EQ(RuleClassOf(1), kSecondary);
    EXPECT_EQ(RuleClassOf(0), kOrdinary);
    EXPECT_EQ(RuleClassOf(3), -1);
    EXPECT_EQ(RuleClassOf(-1), -1);
}

} // namespace
