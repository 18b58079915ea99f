#pragma once

#include <array>
#include <cstdint>
#include <string>

// A scoring rule as text and as numbers. Its stored content packs four
// values (base value, keywords required on the first page, fingerprints a
// keyword must show, deduction per missing keyword) for each of the three
// keyword classes, important first: "B1*N1*F1*D1|B2*N2*F2*D2|B3*N3*F3*D3|".
// The rule editor keeps the texts as typed; the scoring reads numbers.

enum RuleClass { kImportant, kSecondary, kOrdinary, kRuleClassCount };
enum RuleField { kBase, kRequired, kFingerprints, kDeduction, kRuleFieldCount };

// The class of a keyword's wordtype (2, 1, 0), -1 for any other.
int RuleClassOf(int wordtype);
// "重要关键词", "次重要关键词", "普通关键词".
const wchar_t* RuleClassName(int ruleClass);

struct RuleClassTexts {
    std::array<std::wstring, kRuleFieldCount> values;
    // The class was shown in the editor at least once, or came with a
    // stored rule.
    bool filled = false;
};
using RuleTexts = std::array<RuleClassTexts, kRuleClassCount>;

// Fills the values of `texts` from a content; a field whose separator is
// missing stays empty and leaves the text to the next field (the last takes
// the rest). An empty content changes nothing.
void ParseRuleContent(const std::wstring& content, RuleTexts& texts);
std::wstring BuildRuleContent(const RuleTexts& texts);

// Why the editor refuses a rule, in the order it checks: name, then per
// class its filled flag and, value by value, whether it is given, is a
// whole number (an optional sign and decimal digits) and fits in 32 bits;
// empty when the rule is fine.
std::wstring RuleProblem(const std::wstring& name, const RuleTexts& texts);

using RuleValues = std::array<std::array<std::int32_t, kRuleFieldCount>, kRuleClassCount>;

// A typed value as a number: leading white space, an optional sign, decimal
// digits, clamped to 32 bits; anything else gives 0.
std::int32_t RuleNumber(const std::wstring& text);
// The twelve numbers of a content (missing fields 0); an empty content
// leaves `values` as they were.
void ParseRuleValues(const std::wstring& content, RuleValues& values);

// How many fingerprints a keyword's Baidu field names: 0 when it is empty,
// "-" or "-1" (nothing found, or never searched), else its commas + 1.
int FingerprintCount(const std::string& infofingerprint);
// False for a keyword that has no check to judge: never checked (empty), or
// not yet in the run under way ("-1"). "-" is a check that found none.
bool FingerprintChecked(const std::string& infofingerprint);

// The score of a category: per class, B less D for each keyword short of N
// qualified ones (important and secondary), plus the ordinary B, worked
// out in 64 bits. Exact, except that a score past the largest 64-bit
// value, which only deductions near -2^31 for nearly 2^31 keywords short
// in both classes reach, gives that value. Qualified counts are at least 0.
std::int64_t PerformanceScore(const RuleValues& rule, std::int64_t qualifiedImportant,
                              std::int64_t qualifiedSecondary);
