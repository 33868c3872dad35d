// Value transfer: the format both values are compared in, every form of the ignore list,
// resets to defaults under "def", and which value of a key stays queued.
#include <gtest/gtest.h>

#include <vector>

#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "ParamConvert.hpp"
#include "SyncString.hpp"
#include "ValueTransfer.hpp"

namespace {

const API_Guid kElement = APIGuidFromString("71000000-0000-4000-8000-000000000001");
// Stands for the target's property definition, and doubles as an arbitrary non-null item in the
// classification test.
const API_Guid kDefinition = APIGuidFromString("71000000-0000-4000-8000-000000000011");

ParamValue Text(const char* key, const char* text)
{
    ParamValue value;
    value.rawName = key;
    value.name = key;
    value.fromGuid = kElement;
    ConvertStringToParamValue(value, {}, text);
    return value;
}

// The number goes in unrounded. An empty format means the value brings none of its own, which lets
// the tests try the order in which formats are chosen.
ParamValue Real(const char* key, double number, const char* format = "")
{
    ParamValue value;
    value.rawName = key;
    value.name = key;
    value.fromGuid = kElement;
    ConvertDoubleToParamValue(value, {}, number);
    // The format is only attached here, not applied. A test that needs a value already rounded
    // calls ConvertByFormatString itself.
    value.val.formatstring = ParseFormatString(GetValueContext(), format);
    return value;
}

// Unlike the other builders this sets no element, since the value is only passed to
// IsValueIgnored.
ParamValue Bool(const char* key, bool flag)
{
    ParamValue value;
    value.rawName = key;
    value.name = key;
    ConvertBoolToParamValue(GetValueContext(), value, {}, flag);
    return value;
}

// A property target as the property reader leaves it.
ParamValue Target(const char* key, const char* text)
{
    ParamValue value = Text(key, text);
    value.fromPropertyDefinition = true;
    API_Property property;
    // ComputeWriteValues records a written property under this GUID, which is how the queue tests
    // find it again.
    property.definition.guid = kDefinition;
    // The target starts as not default, so that a reset has something to change.
    property.isDefault = false;
    SetProperty(value, property);
    return value;
}

// Both ends lie on the same element, so the raw names alone tell source and target apart in the
// dictionary that was read.
WriteData Rule(const char* from, const char* to)
{
    WriteData write;
    write.guidFrom = kElement;
    write.guidTo = kElement;
    write.paramFrom.rawName = from;
    write.paramTo.rawName = to;
    return write;
}

using TransferTest = TestHost::AddOnTest;

// Trimming matters: two blanks are ignored under trim_empty but not under empty. A zero number
// counts as empty under either switch, while a boolean false stays a real value even with both on.
// A star at the front matches a suffix, a star at the end a prefix, and a word without a star must
// match the whole text apart from surrounding blanks, so " abc " matches "abc". One matching word
// in the list is enough.
TEST_F(TransferTest, EveryIgnoreForm)
{
    struct Case {
        const char* what;
        ParamValue value;
        bool empty;
        bool trimEmpty;
        std::vector<const char*> texts;
        bool ignored;
    };
    const Case cases[] = {
        {"blanks under trim_empty", Text("{@a}", "  "), false, true, {}, true},
        {"blanks under empty", Text("{@a}", "  "), true, false, {}, false},
        {"line ends under trim_empty", Text("{@a}", " \r\n"), false, true, {}, true},
        {"empty text under empty", Text("{@a}", ""), true, false, {}, true},
        {"zero under empty", Real("{@a}", 0.0), true, false, {}, true},
        {"zero under trim_empty", Real("{@a}", 0.0), false, true, {}, true},
        {"zero without a switch", Real("{@a}", 0.0), false, false, {}, false},
        {"false under empty", Bool("{@a}", false), true, true, {}, false},
        {"suffix", Text("{@a}", "12 mm"), false, false, {"*mm"}, true},
        {"not the suffix", Text("{@a}", "12 mm2"), false, false, {"*mm"}, false},
        {"prefix", Text("{@a}", "abcdef"), false, false, {"abc*"}, true},
        {"not the prefix", Text("{@a}", "xabc"), false, false, {"abc*"}, false},
        {"star alone", Text("{@a}", "anything"), false, false, {"*"}, true},
        {"whole text", Text("{@a}", " abc "), false, false, {"zzz", "abc"}, true},
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps switches and words from carrying over to the next.
        WriteData ignore;
        ignore.ignoreEmpty = c.empty;
        ignore.ignoreTrimEmpty = c.trimEmpty;
        for (const char* text : c.texts) ignore.ignorevals.Push(text);
        EXPECT_EQ(IsValueIgnored(ignore, c.value), c.ignored) << c.what;
    }
}

// The word as the rule parser keeps it, against values in any letter case.
TEST_F(TransferTest, IgnoreWordsMatchWhateverTheCase)
{
    struct Case {
        const char* word;
        const char* value;
        bool ignored;
    };
    const Case cases[] = {
        {"НЕТ", "НЕТ", true},   {"НЕТ", "Нет", true},   {"НЕТ", "нет", true},
        {"Нет", "НЕТ", true},   {"нет", "НЕТ", true},   {"нет", "нет", true},
        {"None", "NONE", true}, {"none", "NoNe", true}, {"НЕТ", "НЕТУ", false},
        {"*ММ", "12 мм", true}, {"*мм", "12 ММ", true}, {"ДА*", "да, готово", true},
        {"ДА*", "не да", false},
    };
    for (const Case& c : cases) {
        // The word goes through a complete rule text, so whatever the parser does to its letter
        // case is part of what is tested.
        const GS::UniString rule = GS::UniString("Sync_from{Property:S/A; \"") + GS::UniString(c.word) + "\"}";
        UInt32 direction = 0;
        ParamValue param;
        SyncIgnoreList parsed;
        FormatString format;
        // Without a parsed rule the list below would mean nothing, so a failure here ends the
        // test.
        ASSERT_TRUE(SyncString(GetValueContext(), 6, rule, direction, param, parsed, format, true, true, true, false))
            << c.word;
        WriteData ignore;
        // Only the words are taken over. The empty switches keep their defaults, so a match can
        // come from the words alone.
        ignore.ignorevals = parsed.values;
        EXPECT_EQ(IsValueIgnored(ignore, Text("{@a}", c.value)), c.ignored) << c.word << " / " << c.value;
    }
}

// The first format present decides, in the order rule, target, source. With the target's "2r",
// 1.23 differs from 1.20 and is written, although the source's "1r" would find 1.2 on both sides.
// With the rule's "1r" the values are equal even though both carry "2r".
TEST_F(TransferTest, FormatOfRuleThenTargetThenSource)
{
    // Compared rounded ("r"), 1.234 and 1.2049 agree to one decimal, not to two; unrounded never.
    struct Case {
        const char* what;
        const char* rule;
        const char* target;
        const char* source;
        bool write;
        const char* written;
    };
    const Case cases[] = {
        {"the rule's", "1r", "2r", "2r", false, nullptr},
        {"the target's", "", "2r", "1r", true, "1,23"},
        {"the source's", "", "", "1r", false, nullptr},
        {"none: as read", "", "", "", true, "1.234"},
    };
    for (const Case& c : cases) {
        ParamValue src = Real("{@s}", 1.234, c.source);
        ParamValue dst = Real("{@t}", 1.2049, c.target);
        bool skip = false;
        bool equal = false;
        const bool write =
            TransferParamValue(src, dst, ParseFormatString(GetValueContext(), c.rule), WriteData(), skip, equal);
        EXPECT_EQ(write, c.write) << c.what;
        // Here a refused write is due to equality in each case, so the two results must be
        // opposites.
        EXPECT_EQ(equal, !c.write) << c.what;
        if (c.written != nullptr) {
            // The target is changed in place and holds the text in the chosen format: "1,23" with
            // a decimal comma under "2r", but "1.234" with a point when no format applies.
            EXPECT_EQ(dst.val.uniStringValue, c.written) << c.what;
        }
    }
}

TEST_F(TransferTest, FinerSourceIsRoundedFromItsUnroundedNumber)
{
    // Rounded to one decimal the source is 1.2, as the target is; at two decimals it is 1.24.
    ParamValue src = Real("{@s}", 1.2351, "1r");
    // The source now shows 1.2. Were the transfer to start from that number, two decimals would
    // give 1.20, equal to the target, and nothing would be written.
    ConvertByFormatString(src);
    ParamValue dst = Real("{@t}", 1.2, "2r");
    bool skip = false;
    bool equal = false;
    // The rule has no format, so the target's "2r" decides: 1.2351 becomes 1.24 and differs from
    // 1.20.
    EXPECT_TRUE(TransferParamValue(src, dst, FormatString(), WriteData(), skip, equal));
    EXPECT_EQ(dst.val.uniStringValue, "1,24");
}

TEST_F(TransferTest, ClassificationNeedsASourceItem)
{
    // Both texts are empty, so only the item's GUID can make the second transfer succeed where the
    // first is refused.
    ParamValue src = Text("{@class:s}", "");
    ParamValue dst = Text("{@class:t}", "");
    src.fromClassification = dst.fromClassification = true;
    bool skip = false;
    bool equal = false;
    EXPECT_FALSE(TransferParamValue(src, dst, FormatString(), WriteData(), skip, equal));
    src.val.guidValue = kDefinition;
    EXPECT_TRUE(TransferParamValue(src, dst, FormatString(), WriteData(), skip, equal));
    EXPECT_EQ(dst.val.guidValue, kDefinition);
}

// A reset needs both "def" on the rule and a target that is not at its default yet. Without "def"
// an invalid source leaves the target alone.
TEST_F(TransferTest, InvalidSourceUnderDefResetsTheTarget)
{
    struct Case {
        const char* what;
        bool def;
        bool showsDefault;
        bool reset;
    };
    const Case cases[] = {
        {"def", true, false, true},
        {"def, target already default", true, true, false},
        {"no def", false, false, false},
    };
    for (const Case& c : cases) {
        ParamValue source = Text("{@property:s}", "x");
        source.isValid = false;
        ParamValue target = Target("{@property:t}", "old");
        // The property is changed on a copy and set again, so the target keeps its text "old"
        // while only its default state varies.
        API_Property shown = *target.property;
        shown.isDefault = c.showsDefault;
        SetProperty(target, shown);
        ParamDictByElement read;
        read.Add(kElement, ParamDict());
        read.Get(kElement).Add(source.rawName, source);
        read.Get(kElement).Add(target.rawName, target);
        WriteData rule = Rule("{@property:s}", "{@property:t}");
        // This switch on the rule stands for "def".
        rule.ignoreDefault = c.def;
        WriteGroups groups;
        groups.Add(kElement, {rule});

        ParamDictByElement queue;
        WrittenProperties written;
        ComputeWriteValues(groups, {kElement}, read, queue, written);
        const ParamDict* queued = queue.GetPtr(kElement);
        // When nothing is to be written the element gets no entry in the queue at all, not an
        // empty dictionary.
        ASSERT_EQ(queued != nullptr, c.reset) << c.what;
        if (!c.reset) continue;
        const ParamValue& reset = queued->Get("{@property:t}");
        // The queued value is valid although the source was not, because it is the target's own
        // value marked for reset.
        EXPECT_TRUE(reset.resetToDefault && reset.isValid) << c.what;
        EXPECT_EQ(reset.val.uniStringValue, "old") << c.what;
        // A reset is not recorded among the written properties, unlike the transferred values in
        // the next test.
        EXPECT_TRUE(written.IsEmpty()) << c.what;
    }
}

// For one target the first rule that reaches a decision settles it, and finding the values equal
// is a decision too: "same" holds "old" like the target, so the later rule with "A" writes
// nothing. A value queued before the run is not replaced either, so "B" does not displace "A".
TEST_F(TransferTest, FirstDecisionAndFirstQueuedValueStay)
{
    ParamDictByElement read;
    read.Add(kElement, ParamDict());
    // One dictionary serves all cases, since only the rules and the queue differ between them.
    for (const ParamValue& v : {Text("{@property:a}", "A"), Text("{@property:b}", "B"),
                                Text("{@property:same}", "old"), Target("{@property:t}", "old")})
        read.Get(kElement).Add(v.rawName, v);

    struct Case {
        const char* what;
        std::vector<const char*> sources;
        const char* queuedBefore;
        const char* queued;  // nullptr: nothing queued
    };
    const Case cases[] = {
        {"first rule writes", {"{@property:a}", "{@property:b}"}, nullptr, "A"},
        {"first rule finds it equal", {"{@property:same}", "{@property:a}"}, nullptr, nullptr},
        {"an earlier queued value stays", {"{@property:b}"}, "A", "A"},
    };
    for (const Case& c : cases) {
        GS::Array<WriteData> rules;
        for (const char* source : c.sources) rules.Push(Rule(source, "{@property:t}"));
        WriteGroups groups;
        groups.Add(kElement, rules);
        ParamDictByElement queue;
        if (c.queuedBefore != nullptr) {
            queue.Add(kElement, ParamDict());
            // This stands for the result of an earlier run. It is a plain text value without a
            // property definition.
            queue.Get(kElement).Add("{@property:t}", Text("{@property:t}", c.queuedBefore));
        }
        WrittenProperties written;
        ComputeWriteValues(groups, {}, read, queue, written);

        const ParamDict* queued = queue.GetPtr(kElement);
        ASSERT_EQ(queued != nullptr, c.queued != nullptr) << c.what;
        if (c.queued == nullptr) continue;
        EXPECT_EQ(queued->Get("{@property:t}").val.uniStringValue, c.queued) << c.what;
        // The definition is recorded even when the earlier queued value stays. That value carries
        // no definition, so the GUID can only come from the target that was read.
        EXPECT_EQ(written.Get(kDefinition), "{@property:t}") << c.what;
    }
}

// The update takes the value from the source but keeps what belongs to the request: the element,
// the QR code mark and the rule number.
TEST_F(TransferTest, UpdateKeepsTheTargetsElementAndRule)
{
    ParamValue read = Text("{@property:a}", "new");
    // The source's null element and false mark would show up in the target if the whole value were
    // copied over.
    read.fromGuid = APINULLGuid;
    read.toQRCode = false;
    ParamValue asked = Text("{@property:a}", "old");
    asked.toQRCode = true;
    asked.ruleNumber = 3;
    asked.hasRuleNumber = true;

    ParamDictByElement source;
    source.Add(kElement, ParamDict());
    source.Get(kElement).Add(read.rawName, read);
    // This key exists in the source only. The target's keys decide what is updated, so it must not
    // be added.
    source.Get(kElement).Add("{@property:only}", Text("{@property:only}", "x"));
    ParamDictByElement target;
    target.Add(kElement, ParamDict());
    target.Get(kElement).Add(asked.rawName, asked);
    UpdateParamDictByElement(source, target);

    const ParamDict& updated = target.Get(kElement);
    EXPECT_EQ(updated.GetSize(), 1u);
    const ParamValue& value = updated.Get("{@property:a}");
    EXPECT_EQ(value.val.uniStringValue, "new");
    EXPECT_EQ(value.fromGuid, kElement);
    EXPECT_TRUE(value.toQRCode && value.hasRuleNumber);
    EXPECT_EQ(value.ruleNumber, 3);
}

}  // namespace
