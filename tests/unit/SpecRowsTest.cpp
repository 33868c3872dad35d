// Row grouping of a rule: row keys, merging and rejecting rows, sums, rounding to a step and
// the status of a group's row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "ParamConvert.hpp"
#include "spec/SpecRows.hpp"

namespace {

// Only time_low differs between elements, which is enough to tell them apart. The same number
// gives an equal guid, so tests can build one again for a comparison.
API_Guid Guid(UInt32 n)
{
    API_Guid guid;
    guid.time_low = n;
    return guid;
}

const char* const Mark = "{@gdl:mark}";
const char* const Name = "{@gdl:name}";
const char* const Len = "{@gdl:len}";

// The key passed in becomes the value's rawName, under which AddElement files it, so a value is
// found only by the key it was made with.
ParamValue Text(const char* key, const char* text)
{
    ParamValue value = TestHost::Request(key);
    ConvertStringToParamValue(value, {}, text);
    return value;
}

ParamValue Real(const char* key, double number)
{
    ParamValue value = TestHost::Request(key);
    ConvertDoubleToParamValue(value, {}, number);
    return value;
}

// One group g(mark; name; len) of a rule with one plain and one sum slot, and its elements.
struct RuleFixture {
    Spec::SpecRule rule;
    Spec::GroupSpec group;
    Spec::GroupSlotBinding binding;
    Spec::ReadContext context;
    SpecRowTable table;
    SpecOutParamMap outParam;
    SpecSkippedKeySet skipped;

    // Keeps three lists in step: each sum name adds a rule slot, a group key and a binding at the
    // same position. The default has one sum slot; {Len, "1"} gives two, so sum_count is 2.
    explicit RuleFixture(std::vector<const char*> sums = {Len})
    {
        rule.out_paramrawname.Push("{@property:out name}");
        group.unic_paramrawname.Push(Mark);
        group.out_paramrawname.Push(Name);
        binding.out.Push(Spec::SlotBinding{Name, false});
        for (const char* sum : sums) {
            rule.out_sum_paramrawname.Push(GS::UniString("{@property:sum ") + sum + "}");
            group.sum_paramrawname.Push(sum);
            // The name 1 is not a parameter but the constant one, so such a slot adds 1 for each
            // element.
            binding.sum.Push(Spec::SlotBinding{sum, GS::UniString(sum) == "1"});
        }
        binding.out_count = 1;
        binding.sum_count = static_cast<Int32>(sums.size());
        binding.matches = true;
        rule.favorite_name = "spec fav";
        rule.guid_paramrawname = "{@property:guid}";
        // The rule receives a copy of the group. Tests that later change f.group affect what
        // SpecGroupRow_Calc is given, not the group held in the rule.
        rule.groups.Push(group);
    }

    // A key left out of values is missing for that element; the tests use this to make sums,
    // outputs and flags unreadable.
    void AddElement(UInt32 n, std::initializer_list<ParamValue> values)
    {
        ParamDict dict;
        for (const ParamValue& value : values) dict.Add(value.rawName, value);
        context.params.Add(Guid(n), dict);
    }

    // What the rule reader does for one element of the group.
    Int32 Read(UInt32 n)
    {
        SpecGroupRow row = SpecGroupRow_Calc(Guid(n), 0, group, binding, context, {});
        // An element the group does not apply to stops here with -1, before it can touch the table
        // or the skipped keys.
        if (row.state == SpecGroupRow::NotApplicable) return -1;
        // Plain outputs are read only while the key has no row, since a merged element's outputs
        // are not used. A key whose first row was rejected is still absent from the table, so the
        // next element with that key reads its own outputs.
        if (!table.ContainsKey(row.key))
            SpecGroupRow_ReadOutputs(Guid(n), group, binding.out, context, ParseFormatString(GetValueContext(), ".2m"),
                                     row);
        return SpecRowTable_Collect(table, row, rule, rule.out_paramrawname.GetSize(),
                                    rule.out_sum_paramrawname.GetSize(), outParam, &skipped);
    }
};

TEST(SpecRowsTest, RowKeyJoinsUniqueTextsCollapsingDoubleBlanksOnce)
{
    struct Case {
        std::vector<const char*> texts;
        const char* key;
    };
    // Each unique text is put behind an @. Pairs of blanks become one blank in a single pass:
    // three blanks make one pair and one left over, so two remain, and four blanks make two pairs,
    // so two remain again. Blanks at the ends disappear.
    const Case cases[] = {
        {{"A", "12"}, "@A@12"},
        {{"a  b"}, "@a b"},
        {{"a   b"}, "@a  b"},
        {{"a    b"}, "@a  b"},
        {{"  a b  "}, "@a b"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        RuleFixture f;
        f.group.unic_paramrawname.Clear();
        ParamDict dict;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // Numbered names make each text a key of its own and keep the order of the list, so A
            // and 12 give @A@12.
            const GS::UniString key = GS::UniString::Printf("{@gdl:u%d}", static_cast<int>(i));
            f.group.unic_paramrawname.Push(key);
            dict.Add(key, Text(key.ToCStr().Get(), c.texts[i]));
        }
        f.context.params.Add(Guid(1), dict);
        const SpecGroupRow row = SpecGroupRow_Calc(Guid(1), 0, f.group, f.binding, f.context, {});
        EXPECT_EQ(row.key, GS::UniString(c.key)) << c.key;
        // Without unique keys nothing can be missing, so the row with the empty key also counts as
        // complete and computed.
        EXPECT_TRUE(row.unic_complete);
        EXPECT_TRUE(row.computed);
    }
}

TEST(SpecRowsTest, EqualKeysMergeKeepingTheFirstOutputsAndAddingSums)
{
    RuleFixture f({Len, "1"});
    // The marks of the first three elements differ only in blanks and all give the key @M 1, so
    // they share one row.
    f.AddElement(1, {Text(Mark, "M  1"), Text(Name, "first"), Real(Len, 1.5)});
    f.AddElement(2, {Text(Mark, " M 1"), Text(Name, "second"), Real(Len, 2.0)});
    f.AddElement(3, {Text(Mark, "M 1"), Text(Name, "third")});  // sum unreadable
    f.AddElement(4, {Text(Mark, "other"), Text(Name, "x"), Real(Len, 4.0)});

    EXPECT_EQ(f.Read(1), SpecCollect_Added);
    EXPECT_EQ(f.Read(2), SpecCollect_Merged);
    EXPECT_EQ(f.Read(3), SpecCollect_Merged);
    EXPECT_EQ(f.Read(4), SpecCollect_Added);
    ASSERT_EQ(f.table.GetSize(), 2u);

    const Spec::Element& row = f.table["@M 1"];
    ASSERT_EQ(row.out.GetSize(), 3u);
    EXPECT_EQ(row.out[0].name, "{@property:out name}");
    EXPECT_FALSE(row.out[0].is_sum);
    EXPECT_EQ(row.out[0].value.val.uniStringValue, "first");
    EXPECT_TRUE(row.out[1].is_sum && row.out[2].is_sum);
    // Only the readable lengths are added: 1.5 + 2.0 = 3.5. The third element has none and adds
    // nothing here, yet it is still listed among the row's elements.
    EXPECT_DOUBLE_EQ(row.out[1].value.val.rawDoubleValue, 3.5);
    EXPECT_EQ(row.out[2].value.val.intValue, 3);  // the "1" slot counts every element
    EXPECT_EQ(row.out[2].value.val.uniStringValue, "3");  // a number's text is the sum, not a list
    ASSERT_EQ(row.elements.GetSize(), 3u);
    EXPECT_EQ(row.elements[2], Guid(3));
    EXPECT_EQ(row.favorite_name, "spec fav");
    EXPECT_EQ(row.guid_paramrawname, "{@property:guid}");
    // Collecting rows places nothing, so the guid of the placed element is still null.
    EXPECT_EQ(row.placed_guid, APINULLGuid);
    // Maps the row's plain output text, with @ in front, back to the row key.
    EXPECT_EQ(f.outParam["@first"], "@M 1");
    EXPECT_TRUE(f.skipped.IsEmpty());
}

TEST(SpecRowsTest, RejectedFirstRowLeavesItsKeyToALaterElement)
{
    RuleFixture f;
    // A readable name is not enough to open a row: the only sum is missing, so the row is rejected
    // and its key remembered.
    f.AddElement(1, {Text(Mark, "M"), Text(Name, "no sum")});
    f.AddElement(2, {Text(Mark, "M"), Text(Name, "with sum"), Real(Len, 2.0)});
    f.AddElement(3, {Text(Mark, "N"), Real(Len, 1.0)});  // plain output missing

    EXPECT_EQ(f.Read(1), SpecCollect_Rejected);
    EXPECT_TRUE(f.skipped.Contains("@M"));
    EXPECT_TRUE(f.table.IsEmpty());
    EXPECT_EQ(f.outParam["@no sum"], "@M");  // owned before the acceptance test

    // The rejection does not block the key. The second element opens the row from scratch, so the
    // sum is 2.0 and the first element is not among its elements.
    EXPECT_EQ(f.Read(2), SpecCollect_Added);
    const Spec::Element& row = f.table["@M"];
    EXPECT_DOUBLE_EQ(row.out[1].value.val.rawDoubleValue, 2.0);
    ASSERT_EQ(row.elements.GetSize(), 1u);
    EXPECT_EQ(row.elements[0], Guid(2));

    EXPECT_EQ(f.Read(3), SpecCollect_Rejected);
    EXPECT_TRUE(f.skipped.Contains("@N"));
}

TEST(SpecRowsTest, TextSumsJoinWithSemicolon)
{
    RuleFixture f;
    f.AddElement(1, {Text(Mark, "M"), Text(Name, "n"), Text(Len, "a")});
    f.AddElement(2, {Text(Mark, "M"), Text(Name, "n"), Text(Len, "b")});
    f.Read(1);
    f.Read(2);
    // Texts in a sum slot are strung together in reading order, where numbers would be added.
    EXPECT_EQ(f.table["@M"].out[1].value.val.uniStringValue, "a;b");
}

TEST(SpecRowsTest, GroupSwitchAndUnreadableFlag)
{
    RuleFixture f;
    f.group.flag_paramrawname = "{@gdl:on}";
    ParamValue off = TestHost::Request("{@gdl:on}");
    ConvertBoolToParamValue(GetValueContext(), off, {}, false);
    // The flag is present and false, so the group is switched off for this element and no key is
    // built, although mark, name and length could be read.
    f.AddElement(1, {off, Text(Mark, "M"), Text(Name, "n"), Real(Len, 1.0)});
    f.AddElement(2, {Text(Mark, "M"), Text(Name, "n"), Real(Len, 1.0)});

    const SpecGroupRow switchedOff = SpecGroupRow_Calc(Guid(1), 0, f.group, f.binding, f.context, {});
    EXPECT_EQ(switchedOff.state, SpecGroupRow::NotApplicable);
    EXPECT_TRUE(switchedOff.key.IsEmpty());
    EXPECT_FALSE(switchedOff.flag_unreadable);

    const SpecGroupRow unreadable = SpecGroupRow_Calc(Guid(2), 0, f.group, f.binding, f.context, {});
    // A missing flag does not switch the group off. It is only noted, and the row is computed as
    // if the switch were on.
    EXPECT_TRUE(unreadable.flag_unreadable);
    EXPECT_EQ(unreadable.state, SpecGroupRow::Computed);
    EXPECT_TRUE(unreadable.has_sum);
}

TEST(SpecRowsTest, RequiredFlagOfMissingKeys)
{
    struct Case {
        const char* key;
        bool material;
        bool required;
    };
    // A missing key is required by default. A material key in a material group is not, and neither
    // is the array key arr_2_3, while arr_1_3 is; those two differ only in their first number. The
    // last case shows that is_material alone does not lift the requirement.
    const Case cases[] = {
        {"{@gdl:absent}", false, true},
        {"{@material:layers,20}", true, false},
        {"{@gdl:arr@arr_1_3}", false, true},
        {"{@gdl:arr@arr_2_3}", false, false},
        {"{@gdl:arr@arr_1_3}", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RuleFixture f;
        f.group.is_material = c.material;
        // Added behind Mark, which the element does have, so exactly one key is missing and the
        // row is stopped by that key alone.
        f.group.unic_paramrawname.Push(c.key);
        f.AddElement(1, {Text(Mark, "M")});
        const SpecGroupRow row = SpecGroupRow_Calc(Guid(1), 0, f.group, f.binding, f.context, {});
        EXPECT_EQ(row.state, SpecGroupRow::NotApplicable);
        EXPECT_FALSE(row.unic_complete);
        ASSERT_EQ(row.missing_unic.GetSize(), 1u);
        EXPECT_EQ(row.missing_unic[0].name, GS::UniString(c.key));
        EXPECT_EQ(row.missing_unic[0].required, c.required);
        EXPECT_EQ(row.has_required_missing, c.required);
    }
}

// One row whose single sum slot holds value.
SpecRowTable OneSum(const ParamValue& value)
{
    Spec::Element element;
    // The plain text looks like a number on purpose: rounding that reached plain slots would
    // change it.
    element.out.Push(Spec::OutputSlot{"{@property:out}", Text(Name, "1.2"), false});
    element.out.Push(Spec::OutputSlot{"{@property:sum}", value, true});
    SpecRowTable table;
    table.Add("@k", element);
    return table;
}

TEST(SpecRowsTest, SumsRoundUpToTheStep)
{
    // A NaN step fails every ordinary comparison, so a test such as step <= 0 alone would let it
    // through. Like zero and negative steps it must leave 1.2 as it is.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool integer;
        double value;
        double step;
        double expected;
    };
    // Rounding goes up, towards larger numbers: 1.2 / 0.5 = 2.4, raised to 3 steps, gives 1.5, and
    // -1.2 gives -2 steps, so -1.0. A value a hair above a multiple, such as 1.0000000000000002,
    // stays on it instead of jumping to 2.0. The smallest positive double still gives a whole
    // step, although dividing it by 2.0 yields 0. An integer changes only if the result is whole:
    // 7 becomes 8 with step 2.0.
    const Case cases[] = {
        {false, 1.2, 0.5, 1.5},
        {false, 1.5, 0.5, 1.5},
        {false, 1.0000000000000002, 1.0, 1.0},
        {false, -1.2, 0.5, -1.0},
        {false, -2.5, 1.0, -2.0},
        {true, 7, 2.5, 7},  // 7.5 is not whole
        {true, 7, 2.0, 8},
        {false, std::numeric_limits<double>::denorm_min(), 2.0, 2.0},
        {false, 1.2, nan, 1.2},
        {false, 1.2, 0.0, 1.2},
        {false, 1.2, -0.5, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " step " << c.step);
        ParamValue value = Real(Len, c.value);
        // Turns the value into an integer one, because whole-number sums follow their own rule
        // when the step has a fraction.
        if (c.integer) ConvertIntToParamValue(GetValueContext(), value, {}, static_cast<Int32>(c.value));
        SpecRowTable table = OneSum(value);
        SpecRowTable_RoundSums(table, c.step);
        const ParamValue& rounded = table["@k"].out[1].value;
        EXPECT_DOUBLE_EQ(rounded.val.doubleValue, c.expected);
        EXPECT_DOUBLE_EQ(rounded.val.rawDoubleValue, c.expected);
        // All number fields must follow the rounding. The integer field drops the fraction, so 1.5
        // is held there as 1.
        EXPECT_EQ(rounded.val.intValue, static_cast<Int32>(c.expected));
        EXPECT_EQ(table["@k"].out[0].value.val.uniStringValue, "1.2");  // plain slots untouched
    }
}

TEST(SpecRowsTest, RoundingRebuildsTextsAndSkipsWhatIsNotANumber)
{
    ParamValue zero = Real(Len, 0.0);
    // Zero is already a multiple of the step, so its number does not change. The planted text
    // shows that the text is rebuilt even then.
    zero.val.uniStringValue = "stale";
    SpecRowTable table = OneSum(zero);
    SpecRowTable_RoundSums(table, 0.5);
    EXPECT_DOUBLE_EQ(table["@k"].out[1].value.val.doubleValue, 0.0);
    // Compared with the converter's own output, so the test does not depend on how a number is
    // written.
    EXPECT_EQ(table["@k"].out[1].value.val.uniStringValue, ParamValueToString(Real(Len, 0.0)));

    SpecRowTable rounded = OneSum(Real(Len, 1.2));
    SpecRowTable_RoundSums(rounded, 0.5);
    EXPECT_EQ(rounded["@k"].out[1].value.val.uniStringValue, ParamValueToString(Real(Len, 1.5)));

    // If texts were not passed over, brick would be replaced by the text of a number.
    SpecRowTable text = OneSum(Text(Len, "brick"));
    SpecRowTable_RoundSums(text, 0.5);
    EXPECT_EQ(text["@k"].out[1].value.val.uniStringValue, "brick");
    EXPECT_DOUBLE_EQ(text["@k"].out[1].value.val.doubleValue, 1.0);
}

TEST(SpecRowsTest, GroupRowStatus)
{
    const ParamValue read = Real(Len, 1.0);
    const Spec::MissingField missing{Len, true};
    struct Case {
        const char* what;
        bool computed;
        bool outsRead;
        int outs;
        int sums;
        int missingOut;
        int missingSum;
        Int32 status;
    };
    // The status is 0 when nothing was computed, 1 when no value was read, 2 when only part was,
    // and 3 when the values fill the slots with none missing. A surplus is not complete either:
    // two plain values for one slot give 2.
    const Case cases[] = {
        {"not computed", false, false, 0, 0, 0, 0, 0},
        {"outputs unread, a sum read", true, false, 0, 1, 0, 0, 2},
        {"outputs unread, no sum read", true, false, 0, 1, 0, 1, 1},
        {"nothing read", true, true, 0, 1, 1, 1, 1},
        {"complete", true, true, 1, 1, 0, 0, 3},
        {"a plain value missing", true, true, 1, 1, 1, 0, 2},
        {"no plain values, a sum read", true, true, 0, 1, 1, 0, 2},
        {"more plain values than slots", true, true, 2, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SpecGroupRow row;
        row.computed = c.computed;
        row.outs_read = c.outsRead;
        for (int i = 0; i < c.outs; ++i) row.out_values.Push(read);
        for (int i = 0; i < c.sums; ++i) row.sum_values.Push(read);
        for (int i = 0; i < c.missingOut; ++i) row.missing_out.Push(missing);
        for (int i = 0; i < c.missingSum; ++i) row.missing_sum.Push(missing);
        // A missing sum still has an entry in sum_values, so a sum was read only if there are more
        // entries than missing ones: one entry and one missing gives false.
        row.has_sum = row.sum_values.GetSize() > row.missing_sum.GetSize();
        EXPECT_EQ(SpecGroupRow_Status(row, 1, 1), c.status) << c.what;
    }
}

}  // namespace
