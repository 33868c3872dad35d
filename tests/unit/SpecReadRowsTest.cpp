// Reading a rule's rows: slot bindings, the element filter, merging, and what a missing key does
// to strict and lenient rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ParamConvert.hpp"
#include "spec/SpecReadRows.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

// Raw keys behind the short names in the rule texts: a rule that says mark reads the parameter
// {@gdl:mark}. Source stores its values under these same strings, so both sides must spell them
// alike.
const char* const Mark = "{@gdl:mark}";
const char* const Name = "{@gdl:name}";
const char* const Qty = "{@gdl:qty}";

// The text is normalised before it is parsed. Nothing here looks at is_valid, so a mistake in a
// test's rule text shows up only in that test's later expectations.
Spec::SpecRule Parse(const char* description)
{
    return SpecRule_Parse(SpecRule_NormalizeText(description));
}

using TestHost::Occurrences;

// Source elements of the fixture with the values of g(mark;name;;qty); nullptr leaves a key unread.
class SpecReadRowsTest : public TestHost::AddOnTest {
protected:
    // The report is cleared after the fixture is loaded, so lines logged while loading cannot
    // count when a test searches the report for Spec.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_rows_visible.json");
        Host::ClearReport();
    }

    // Registers one element in the two places the reader needs: its values go into context.params
    // under the element's guid, and the guid goes to the end of rule.elements. The order of Source
    // calls is therefore the reading order, which decides whose outputs a merged row keeps.
    void Source(const char* id, const char* mark, const char* name, const char* qty)
    {
        ParamDict dict;
        const auto put = [&dict](const char* key, const char* text) {
            // Returning before Add keeps the key out of the dictionary altogether, which is not
            // the same as storing an empty text.
            if (text == nullptr) return;
            ParamValue value = TestHost::Request(key);
            ConvertStringToParamValue(value, {}, text);
            // Set by hand so that the stored value counts as read, whatever the conversion did
            // with the flag.
            value.isValid = true;
            dict.Add(key, value);
        };
        put(Mark, mark);
        put(Name, name);
        put(Qty, qty);
        context.params.Put(Id(id), dict);
        rule.elements.Push(Id(id));
    }

    // Rows, error elements, skipped keys and messages are collected in the fixture's own members
    // and stay there after the call, so a test that reads several rules in a loop has to reset
    // them between passes.
    UInt32 Read(bool interactive = false)
    {
        return SpecRule_ReadElements(rule, context, table, errors, interactive, outParam, &result, skipped);
    }

    // Walks a fixed list of ids, so the result comes in the list's order and not in that of the
    // hash table. An element outside the list would not be noticed here.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> ids;
        for (const char* id : {"A", "B", "C", "UP", "HID", "GONE", "SKIN"})
            if (errors.ContainsKey(Id(id))) ids.push_back(id);
        return ids;
    }

    // Here mark is the unique key, name the plain output and qty the sum, while s(o;q) gives the
    // rule one output slot and one sum slot.
    Spec::SpecRule rule = Parse("Spec_rule{Fav; g(mark;name;;qty) s(o;q)}");
    Spec::ReadContext context;
    SpecRowTable table;
    GS::HashTable<API_Guid, bool> errors;
    SpecOutParamMap outParam;
    SpecRunResult result;
    SpecSkippedKeySet skipped;
};

using Ids = std::vector<std::string>;

TEST_F(SpecReadRowsTest, BindingsFollowEachGroup)
{
    // A group without sums counts its elements.
    rule = Parse("Spec_rule{Fav; g(a;b) g(a;c;;q) s(o;sum)}");
    ASSERT_TRUE(rule.is_valid);
    Spec::GroupSpec extra;  // more outputs than the rule has slots
    extra.out_paramrawname = {"{@gdl:x}", "{@gdl:y}"};
    extra.sum_paramrawname = {"{@gdl:q}"};
    rule.groups.Push(extra);

    const GS::Array<Spec::GroupSlotBinding> bindings = GroupSlotBindings_Build(rule);
    ASSERT_EQ(bindings.GetSize(), 3u);
    EXPECT_TRUE(bindings[0].sum[0].is_one);
    EXPECT_FALSE(bindings[1].sum[0].is_one);
    EXPECT_EQ(bindings[1].out[0].key, "{@gdl:c}");
    EXPECT_TRUE(bindings[0].matches);
    EXPECT_TRUE(bindings[1].matches);
    // Two output names against one output slot make the binding a mismatch. Both counts still come
    // from the rule's slots, so out_count is 1 and not 2.
    EXPECT_FALSE(bindings[2].matches);
    EXPECT_EQ(bindings[2].out_count, 1);
    EXPECT_EQ(bindings[2].sum_count, 1);
}

// The second argument switches the filter on. With false even the hidden, missing and skin
// elements pass, so the result depends on the element only when it is true.
TEST_F(SpecReadRowsTest, FilterLetsOnlyShownElementsThrough)
{
    struct Case {
        const char* id;
        bool shown;
    };
    // The current story is not part of the filter.
    const Case cases[] = {{"A", true}, {"UP", true}, {"HID", false}, {"GONE", false}, {"SKIN", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpecElement_PassesFilter(Id(c.id), true), c.shown) << c.id;
        EXPECT_TRUE(SpecElement_PassesFilter(Id(c.id), false)) << c.id;
    }
}

TEST_F(SpecReadRowsTest, EqualKeysMergeIntoOneNewRow)
{
    Source("A", "M1", "Bolt", "3");
    Source("B", "M1", "Nut", "4");
    Source("C", "M2", "Nut", "1");
    EXPECT_EQ(Read(), 2u);
    // The row key is the unique text with @ in front, so A and B both land in @M1 and C gets a row
    // of its own.
    ASSERT_TRUE(table.ContainsKey("@M1"));
    const Spec::Element& row = table["@M1"];
    ASSERT_EQ(row.elements.GetSize(), 2u);
    EXPECT_EQ(row.elements[1], Id("B"));
    // Outputs come from the element that opened the row; Nut from B is dropped, while its quantity
    // still counts: 3 + 4 = 7.
    EXPECT_EQ(row.out[0].value.val.uniStringValue, "Bolt");
    EXPECT_DOUBLE_EQ(row.out[1].value.val.doubleValue, 7.0);
    EXPECT_EQ(row.favorite_name, "Fav");
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_TRUE(skipped.IsEmpty());
    EXPECT_EQ(Occurrences(Host::GetReportText(), "Spec"), 0u);
}

TEST_F(SpecReadRowsTest, MissingKeysStopAStrictRuleAndPassALenientOne)
{
    struct Case {
        const char* what;
        const char* rule;
        std::vector<std::vector<const char*>> sources;  // id, mark, name, qty
        UInt32 rows;
        Ids errors;
        std::vector<std::string> lines;  // each expected exactly once
        std::vector<std::string> skipped;
    };
    // A strict rule gives up all its rows when a required key is missing, so the complete element
    // C loses its row as well and @M3 ends up among the skipped keys. An element without a mark
    // has no key and leaves no trace there. The lenient rule drops A for its missing sum and B for
    // its missing mark, reports neither and keeps C.
    const Case cases[] = {
        // Both merge into C's row, so only the report makes A an error element.
        {"sum missing on two elements", "Spec_rule{Fav; g(mark;name;;qty) s(o;q)}",
         {{"C", "M1", "Nut", "1"}, {"A", "M1", "Bolt", nullptr}, {"B", "M1", "Nut", nullptr}},
         0,
         {"A"},
         {"Spec: Sum parameter not valid: {@gdl:qty}", "Spec: Not found param : sum : gdl : qty; "},
         {"@M1"}},
        {"output missing on two elements", "Spec_rule{Fav; g(mark;name;;qty) s(o;q)}",
         {{"A", "M1", nullptr, "1"}, {"B", "M2", nullptr, "1"}, {"C", "M3", "Nut", "1"}},
         0,
         {"A", "B"},
         {"Spec: Not found param : out : gdl : name; "},
         {"@M1", "@M2", "@M3"}},
        {"unique key missing", "Spec_rule{Fav; g(mark;name;;qty) s(o;q)}",
         {{"A", nullptr, "Bolt", "1"}, {"B", nullptr, "Nut", "1"}, {"C", "M3", "Nut", "1"}},
         0,
         {"A"},
         {"Spec: Unic parameter not valid: {@gdl:mark}", "Spec: Not found unic : gdl : mark; "},
         {"@M3"}},
        {"lenient rule keeps its rows", "Spec_rule_km{Fav; g(mark;name;;qty) s(o;q)}",
         {{"A", "M1", "Bolt", nullptr}, {"B", nullptr, "Nut", "1"}, {"C", "M3", "Nut", "1"}},
         1,
         {},
         {},
         {"@M1"}},
    };
    // Rows, errors, report and skipped keys must be the same in both modes; interactive only adds
    // the message.
    for (const bool interactive : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (interactive ? ", interactive" : ""));
            Host::ClearReport();
            rule = Parse(c.rule);
            rule.name = "G/Rule";
            context = {};
            table.Clear();
            errors.Clear();
            skipped.Clear();
            result = {};
            // Has to come after the resets above, because parsing replaced rule.elements and the
            // new context has no parameters yet.
            for (const auto& s : c.sources) Source(s[0], s[1], s[2], s[3]);

            EXPECT_EQ(Read(interactive), c.rows);
            EXPECT_EQ(table.GetSize(), c.rows);
            EXPECT_EQ(Errors(), c.errors);
            const std::string report = Host::GetReportText();
            for (const std::string& line : c.lines) EXPECT_EQ(Occurrences(report, line), 1u) << report;
            // Counting the expected lines cannot reveal an unexpected one, so a quiet case also
            // checks that nothing with Spec in it was logged.
            if (c.lines.empty()) {
                EXPECT_EQ(Occurrences(report, "Spec"), 0u);
            }
            std::vector<std::string> keys;
            for (const GS::UniString& key : skipped) keys.push_back(key.ToUtf8());
            // The set has no order to rely on, so the keys are sorted before they are compared.
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, c.skipped);

            const bool messaged = interactive && !c.lines.empty();
            // A run gives one message however many lines it logs: the missing sum writes two lines
            // but still yields a single message. ASSERT guards the index below.
            ASSERT_EQ(result.messages.GetSize(), messaged ? 1u : 0u);
            if (messaged) {
                EXPECT_EQ(result.messages[0].ruleName, "G/Rule");
            }
        }
    }
}

TEST_F(SpecReadRowsTest, HiddenElementsAreReadOnlyByTheV3Variant)
{
    struct Case {
        const char* rule;
        UInt32 rows;
        size_t skipped;
    };
    // The plain rule filters out HID and GONE and keeps one row. The v3 rule reads all three: A
    // and HID become rows, and GONE, which has no quantity, leaves only its key in skipped.
    const Case cases[] = {
        {"Spec_rule{Fav; g(mark;name;;qty) s(o;q)}", 1, 0},
        {"Spec_rule_v3{Fav; g(mark;name;;qty) s(o;q)}", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Host::ClearReport();
        rule = Parse(c.rule);
        context = {};
        table.Clear();
        skipped.Clear();
        Source("A", "M1", "Bolt", "1");
        Source("HID", "H", "Nut", "1");
        Source("GONE", "G", "Nut", nullptr);  // would be reported if a strict rule read it

        EXPECT_EQ(Read(true), c.rows);
        EXPECT_EQ(table.ContainsKey("@H"), c.rows == 2);
        EXPECT_EQ(skipped.GetSize(), c.skipped);
        EXPECT_TRUE(errors.IsEmpty());
        EXPECT_EQ(Occurrences(Host::GetReportText(), "Spec"), 0u);
    }
}

}  // namespace
