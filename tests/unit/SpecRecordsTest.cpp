// Specification records and the run result: defaults, copies, rule statistics, status texts
// and the answer's key tables.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "spec/SpecRecords.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

// A new rule starts out valid, requested, strict and limited to visible elements, so code that
// fills one in must switch these off itself where they do not hold.
TEST(SpecRecordsTest, DefaultRuleIsAPlainValidRule)
{
    const Spec::SpecRule rule;
    EXPECT_TRUE(rule.is_valid);
    EXPECT_TRUE(rule.requested);
    EXPECT_TRUE(rule.place_params_ok);
    EXPECT_TRUE(rule.strict_params);
    EXPECT_TRUE(rule.visible_only);
    EXPECT_FALSE(rule.sync_existing);
    EXPECT_FALSE(rule.is_km || rule.is_kzh);
    // Step 0 means no rounding: SpecRowTable_RoundSums leaves a sum of 1.2 unchanged with it.
    EXPECT_EQ(rule.round_step, 0.0);
    EXPECT_EQ(rule.parse_error, 0);
    const Spec::GroupSpec group;
    EXPECT_TRUE(group.is_accepted);
    EXPECT_FALSE(group.is_material || group.is_listdata);
    EXPECT_EQ(group.index, 0);
    const Spec::RuleFlagCheck flag;
    EXPECT_TRUE(flag.is_default);
    // The same pair of names appears in the rule check's reply when a rule could not be parsed and
    // its flag was therefore not looked up.
    EXPECT_STREQ(SpecFlagStatus_Name(flag.status), "Unknown");
    EXPECT_STREQ(SpecFlagOrigin_Name(flag.origin), "NotChecked");
}

TEST(SpecRecordsTest, CopiesCarryEverythingAndBindingsOutliveTheirRule)
{
    Spec::SpecRule rule;
    Spec::GroupSpec group;
    group.out_paramrawname.Push("{@gdl:a}");
    group.sum_paramrawname.Push("1");
    rule.groups.Push(group);
    rule.out_paramrawname.Push("{@gdl:p}");
    rule.definition.name = "Rule";
    // Each of these flags is set to the opposite of its default, so a copy that skipped one would
    // show the default and fail.
    rule.is_valid = false;
    rule.sync_existing = true;
    rule.strict_params = false;
    rule.visible_only = false;
    rule.is_kzh = true;
    rule.elements.Push(APIGuidFromString("51A7E000-0000-4000-8000-000000000001"));

    // Declared outside the block so that it lives longer than the rule copy whose key it takes.
    Spec::GroupSlotBinding binding;
    {
        Spec::SpecRule copy = rule;
        EXPECT_EQ(copy.groups[0].out_paramrawname[0], "{@gdl:a}");
        EXPECT_EQ(copy.definition.name, "Rule");
        EXPECT_FALSE(copy.is_valid);
        EXPECT_TRUE(copy.sync_existing && !copy.strict_params && !copy.visible_only && copy.is_kzh);
        EXPECT_EQ(copy.elements.GetSize(), 1u);
        binding.out.Push(Spec::SlotBinding{copy.groups[0].out_paramrawname[0], false});
        // The source string is changed and its group removed after the binding was made. A binding
        // that only referred to the key would now read changed, or freed memory.
        copy.groups[0].out_paramrawname[0] = "changed";
        copy.groups.Clear();
    }
    const Spec::SlotBinding copied = binding.out[0];
    EXPECT_EQ(copied.key, "{@gdl:a}");

    Spec::RuleCheckResult check;
    check.rule = rule;
    check.propertyName = "G/Rule";
    check.missingWrite.Push("{@gdl:p}");
    const Spec::RuleCheckResult checkCopy = check;
    EXPECT_EQ(checkCopy.rule.definition.name, "Rule");
    EXPECT_EQ(checkCopy.propertyName, "G/Rule");
    EXPECT_EQ(checkCopy.missingWrite.GetSize(), 1u);
}

TEST(SpecRecordsTest, SlotOrderCheck)
{
    // Turns a pattern into slots: s gives a sum slot and another letter a plain one, so pps means
    // two plain slots followed by one sum.
    const auto slots = [](const char* pattern) {
        GS::Array<Spec::OutputSlot> out;
        for (const char* c = pattern; *c != '\0'; ++c) out.Push(Spec::OutputSlot{"k", ParamValue(), *c == 's'});
        return out;
    };
    struct Case {
        const char* pattern;
        Int32 plain;
        Int32 sum;
        bool ok;
    };
    // Three things must hold: plain slots come before sums, both counts agree with the slots, and
    // there is at least one sum. So psp fails on order, ps with two plain slots expected fails on
    // the count, and pp fails for want of a sum although its counts agree.
    const Case cases[] = {{"ps", 1, 1, true},  {"pps", 2, 1, true}, {"", 0, 0, false}, {"pp", 2, 0, false},
                          {"psp", 2, 1, false}, {"ps", 2, 1, false}, {"sp", 1, 1, false}, {"pss", 1, 2, true}};
    for (const Case& c : cases) EXPECT_EQ(SpecOutputSlots_CheckOrder(slots(c.pattern), c.plain, c.sum), c.ok) << c.pattern;
}

TEST(SpecRunResultTest, RuleIndexMessagesAndTexts)
{
    SpecRunResult result;
    // Looks a name up and adds it on first use, returning its position. Asking for A again gives 0
    // and adds nothing, so four calls leave three entries.
    EXPECT_EQ(SpecRunResult_RuleIndex(result, "A"), 0u);
    EXPECT_EQ(SpecRunResult_RuleIndex(result, "B"), 1u);
    EXPECT_EQ(SpecRunResult_RuleIndex(result, "A"), 0u);
    EXPECT_EQ(SpecRunResult_RuleIndex(result, "a"), 2u);  // names compare exactly
    EXPECT_EQ(result.stats.GetSize(), 3u);
    SpecRunResult_AddMessage(result, "text");
    ASSERT_EQ(result.messages.GetSize(), 1u);
    // A message added without a rule carries an empty rule name, which tells it from one that
    // belongs to a rule, such as G/Rule.
    EXPECT_TRUE(result.messages[0].ruleName.IsEmpty());

    EXPECT_STREQ(SpecStatus_Name(NoError), "completed");
    EXPECT_STREQ(SpecStatus_Name(static_cast<GSErrCode>(0x81060003)), "failed");
    EXPECT_STREQ(SpecFailReason_Name(SpecFail_ExistingElementsLocked), "existingElementsLocked");
    // Numbers without a name, above or below the known reasons, give a fixed text, so callers need
    // not check the range first.
    EXPECT_STREQ(SpecFailReason_Name(12), "unknown");
    EXPECT_STREQ(SpecFailReason_Name(-1), "unknown");
}

TEST(SpecRunResultTest, KeyTablesAreConsistent)
{
    EXPECT_EQ(SpecKeys_SelfCheck(), 0u);
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"status", true}, Case{"", false}, Case{"a/b", false}, Case{"a:b", false}})
        EXPECT_EQ(SpecKey_IsValid(c.text), c.valid) << c.text;
    // Counts names that repeat, not the repetitions: a occurs three times but adds 1, as b does
    // with two. The second argument is the number of entries and must follow the array.
    const char* const table[] = {"a", "b", "a", "a", "", "", "x/y", "x/y", "b"};
    EXPECT_EQ(SpecKeys_CountDuplicates(table, 9), 2u);  // "a" and "b"; invalid names never count
}

}  // namespace
