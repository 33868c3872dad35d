// The "Spec_rule{…}" language: normalising, parsing the body into groups and the output schema,
// the error codes, and registering each distinct body once per table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

// Parses short descriptions and compares the resulting groups, schema lists, error code and
// rounding step with expected strings. Text is normalised before it is parsed, and the parser
// splits the body into a favourite, one or more groups and a closing summary. Later tests register
// property definitions in a table, where rules with the same body meet in one entry that gathers
// their elements. Those tests fill the property cache first, because the rule's full name takes
// its group part from there.
std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// Turns the host array into a standard vector, so that whole lists are compared, order included,
// and GoogleTest can print them when they differ.
std::vector<std::string> Strs(const GS::Array<GS::UniString>& texts)
{
    std::vector<std::string> result;
    for (const GS::UniString& text : texts) result.push_back(Str(text));
    return result;
}

// Normalising has to come first: it removes the spacing and line breaks that the descriptions in
// these tests contain.
Spec::SpecRule Parse(const char* description)
{
    return SpecRule_Parse(SpecRule_NormalizeText(description));
}

using TestHost::Occurrences;

using V = std::vector<std::string>;

// Used by the tests that read the report or the property cache; the others need no host state and
// stay plain TEST cases under another suite name.
class SpecRuleTextTest : public TestHost::AddOnTest {};

TEST(SpecRuleText, ParsesFavouriteGroupAndSummary)
{
    // A group's fields are, in order, the keys to group by, the outputs, the flag and the sums.
    // The summary lists the output and sum keys to be written, with an optional rounding step as a
    // third field.
    const Spec::SpecRule rule = Parse("Spec_rule{A; g(x;y;;z) s(p;q)}");
    ASSERT_TRUE(rule.is_valid);
    EXPECT_EQ(rule.parse_error, 0);
    EXPECT_EQ(Str(rule.favorite_name), "A");
    ASSERT_EQ(rule.groups.GetSize(), 1u);
    const Spec::GroupSpec& group = rule.groups[0];
    EXPECT_EQ(Strs(group.unic_paramrawname), V{"{@gdl:x}"});
    EXPECT_EQ(Strs(group.out_paramrawname), V{"{@gdl:y}"});
    EXPECT_EQ(Str(group.flag_paramrawname), "");
    EXPECT_EQ(Strs(group.sum_paramrawname), V{"{@gdl:z}"});
    EXPECT_FALSE(group.is_material);
    EXPECT_FALSE(group.is_listdata);
    EXPECT_EQ(Strs(rule.out_paramrawname), V{"{@gdl:p}"});
    EXPECT_EQ(Strs(rule.out_sum_paramrawname), V{"{@gdl:q}"});
    // Zero means that no step was given; a step written as 0 is refused with code 8.
    EXPECT_EQ(rule.round_step, 0.0);

    // Quotes around the favourite, line breaks inside a key, text after the closing brace.
    const Spec::SpecRule quoted = Parse("Spec_rule{ \"My fav\" ;\n g(x;le\r\nn;f;z)\ts(p;q)} trailing s(");
    // The tail after the brace contains another "s(" marker, which would disturb the split into
    // parts if it were not cut off first.
    ASSERT_TRUE(quoted.is_valid);
    EXPECT_EQ(Str(quoted.favorite_name), "My fav");
    EXPECT_EQ(Strs(quoted.groups[0].out_paramrawname), V{"{@gdl:len}"});
    EXPECT_EQ(Str(quoted.groups[0].flag_paramrawname), "{@gdl:f}");

    // A sum written as "1" counts elements; any other item names a parameter.
    const Spec::SpecRule counted = Parse("Spec_rule{A; g(x;y;;1,n1) s(p;q,r)}");
    ASSERT_TRUE(counted.is_valid);
    EXPECT_EQ(Strs(counted.groups[0].sum_paramrawname), (V{"1", "{@gdl:n1}"}));
}

TEST(SpecRuleText, ErrorCodesAndRoundingStep)
{
    struct Case {
        const char* text;
        Int32 error;
        double step;
    };
    // A third summary field must hold a usable number once its semicolon is written, so "q;" gives
    // 8 while "q" alone is fine, and a decimal comma is read like a point. In the rows for 6 and 7
    // the group's own list is empty as well, so group and schema agree in size and the empty
    // schema is reported instead of the mismatch code 5.
    const Case cases[] = {
        {"Spec_rule{A; g(x;y;;z) s(p;q;0.05)}", 0, 0.05},
        {"Spec_rule{A; g(x;y;;z) s(p;q;0,5)}", 0, 0.5},
        {"Spec_rule{A; g(x;y;;z) s(p;q;0)}", 8, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p;q;)}", 8, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p;q;-1)}", 8, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p;q;inf)}", 8, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p)}", 3, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p;)}", 3, 0.0},
        {"Spec_rule{A; g(x;y;;z) s(p;q;1;2)}", 3, 0.0},
        {"Spec_rule{A; g(x;y;;z)}", 4, 0.0},
        {"Spec_rule{A; s(p;q)}", 4, 0.0},
        {"Spec_rule{A; g(x) s(p;q)}", 2, 0.0},
        {"Spec_rule{A; g(x;y,w;;z) s(p;q)}", 5, 0.0},
        {"Spec_rule{A; g(x;-;;z) s(%%;q)}", 6, 0.0},
        {"Spec_rule{A; g(x;y;;) s(p;@)}", 7, 0.0},
        // Without a group marker the whole part is one group.
        {"Spec_rule{A; x;y s(p;q)}", 0, 0.0},
    };
    for (const Case& c : cases) {
        const Spec::SpecRule rule = Parse(c.text);
        EXPECT_EQ(rule.parse_error, c.error) << c.text;
        EXPECT_EQ(rule.is_valid, c.error == 0) << c.text;
        // A refused step leaves 0.0 behind, the same value as for a rule without a step, so
        // is_valid has to be looked at before round_step.
        EXPECT_DOUBLE_EQ(rule.round_step, c.step) << c.text;
    }
    EXPECT_EQ(Str(SpecParseError_Text(8)), "rounding step must be a positive finite number");
    EXPECT_EQ(Str(SpecParseError_Text(4)), "no summary part s@@ or fewer than two parts");
    EXPECT_EQ(Str(SpecParseError_Text(9)), "no parse error");
}

TEST(SpecRuleText, FirstFieldsThatMeanTheOutputKeys)
{
    // Five spellings of nothing: absent, a dash, a quoted dash, empty quotes and a blank. With any
    // of them the group is keyed by its own outputs, here y and w.
    for (const char* first : {"", "-", "\"-\"", "\"\"", " "}) {
        const std::string text = std::string("Spec_rule{A; g(") + first + ";y,w;;z) s(p,r;q)}";
        const Spec::SpecRule rule = Parse(text.c_str());
        ASSERT_TRUE(rule.is_valid) << text;
        EXPECT_EQ(Strs(rule.groups[0].unic_paramrawname), (V{"{@gdl:y}", "{@gdl:w}"})) << text;
    }
    // Two items are never the placeholder, and "-" in the output field is dropped.
    const Spec::SpecRule rule = Parse("Spec_rule{A; g(-,k;y,-,w;;z) s(p,r;q)}");
    ASSERT_TRUE(rule.is_valid);
    // With a second item beside it the dash is an ordinary name and becomes a key of its own.
    EXPECT_EQ(Strs(rule.groups[0].unic_paramrawname), (V{"{@gdl:-}", "{@gdl:k}"}));
    // The dash is dropped before the sizes are compared: y and w match the two outputs p and r,
    // whereas three items would have failed with code 5.
    EXPECT_EQ(Strs(rule.groups[0].out_paramrawname), (V{"{@gdl:y}", "{@gdl:w}"}));
}

TEST_F(SpecRuleTextTest, ShortSumListsArePaddedWithOne)
{
    // The group has no sum field at all while the summary asks for three, so three entries are
    // filled in.
    const Spec::SpecRule rule = Parse("Spec_rule{A; g(x;y) s(p;q1,q2,q3)}");
    ASSERT_TRUE(rule.is_valid);
    EXPECT_EQ(Strs(rule.groups[0].sum_paramrawname), (V{"1", "1", "1"}));
    const std::string report = Host::GetReportText();
    // One notice is written per padded entry, and it is a plain notice: the rule stays valid and
    // no error marker appears.
    EXPECT_EQ(Occurrences(report, "Spec: Check if the number of quantity parameters matches"), 3u);
    EXPECT_EQ(report.find("!! ERROR !!"), std::string::npos);
}

TEST(SpecRuleText, ArrayRowCounts)
{
    struct Case {
        const char* group;
        UInt32 rows;
    };
    // The count in the output field decides, so a[5] and z[4] do not change the 3 of len[3]. 50 is
    // the highest count accepted; 0, 51 and a count that is no number fall back to 10 rows.
    const Case cases[] = {
        {"g(x;len[3];;z)", 3}, {"g(x;len[0];;z)", 10}, {"g(x;len[x];;z)", 10},
        {"g(x;len[51];;z)", 10}, {"g(a[5];len[3];;z[4])", 3}, {"g(x;len[50];;z)", 50},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("Spec_rule{A; ") + c.group + " s(p;q)}";
        const Spec::SpecRule rule = Parse(text.c_str());
        ASSERT_TRUE(rule.is_valid) << text;
        EXPECT_EQ(rule.groups.GetSize(), c.rows) << text;
    }
    const Spec::SpecRule rule = Parse("Spec_rule{A; g(x;len[3];f;z) s(p[2];q)}");
    ASSERT_EQ(rule.groups.GetSize(), 3u);
    // The rows in the key count from 1 while the groups count from 0, so group 1 reads row 2.
    EXPECT_EQ(Strs(rule.groups[1].out_paramrawname), V{"{@gdl:len@arr_2_2_1_1_1}"});
    EXPECT_EQ(Strs(rule.groups[2].out_paramrawname), V{"{@gdl:len@arr_3_3_1_1_1}"});
    // A key without brackets is the same in the rows, as is the flag, so the rows differ in their
    // array keys.
    EXPECT_EQ(Strs(rule.groups[2].unic_paramrawname), V{"{@gdl:x}"});
    EXPECT_EQ(Str(rule.groups[2].flag_paramrawname), "{@gdl:f}");
    // Brackets in the summary are cut from the key and make no further rows: the count stays at
    // the 3 of the group.
    EXPECT_EQ(Strs(rule.out_paramrawname), V{"{@gdl:p}"});
}

TEST(SpecRuleText, PercentItemsByGroupKind)
{
    const Spec::SpecRule material = Parse("Spec_rule{A; gm(-;%Name% %th%;;) s(p;q)}");
    ASSERT_TRUE(material.is_valid);
    EXPECT_EQ(material.groups.GetSize(), 50u);
    EXPECT_TRUE(material.groups[0].is_material);
    // The template is kept whole in the key, percent signs included; its names are not resolved at
    // parse time.
    EXPECT_EQ(Strs(material.groups[0].out_paramrawname), V{"{@material:layers_auto,all;%Name% %th%}"});

    const Spec::SpecRule listData = Parse("Spec_rule{A; gl(-;%elem.mass%;;) g(%mat.x%;y;;) s(p;q)}");
    ASSERT_TRUE(listData.is_valid);
    // Both groups are expanded to 50 copies each, so index 50 is the first copy of the second
    // group.
    ASSERT_EQ(listData.groups.GetSize(), 100u);
    EXPECT_TRUE(listData.groups[0].is_listdata);
    // A bare %name% gets the list-data prefix and is wrapped as a formula with an empty "<>"
    // behind it.
    EXPECT_EQ(Strs(listData.groups[0].out_paramrawname), V{"{@formula:%@listdata:elem.mass%<>}"});
    // A plain group written with list-data names is a list-data group as well.
    EXPECT_TRUE(listData.groups[50].is_listdata);
    EXPECT_EQ(Strs(listData.groups[50].unic_paramrawname), V{"{@formula:%@listdata:mat.x%<>}"});

    const Spec::SpecRule formula = Parse("Spec_rule{A; gl(-;<%elem.w%*2>;;) s(p;q)}");
    // An item that brings its own angle brackets keeps them, and no second pair is added.
    EXPECT_EQ(Strs(formula.groups[0].out_paramrawname), V{"{@formula:<%@listdata:elem.w%*2>}"});

    // In a plain group outer "%" are trimmed; an inner one leaves no key.
    const Spec::SpecRule plain = Parse("Spec_rule{A; g(a%b;%y%;;z) s(p;q)}");
    ASSERT_TRUE(plain.is_valid);
    // The list still has one item, an empty string, so the rule remains valid although this item
    // names no parameter.
    EXPECT_EQ(Strs(plain.groups[0].unic_paramrawname), V{""});
    EXPECT_EQ(Strs(plain.groups[0].out_paramrawname), V{"{@gdl:y}"});
}

TEST(SpecRuleText, KeysKeepTheNamesAsWritten)
{
    // The names are chosen to hold marker letters: lag and bag end in g, and abs( contains the
    // summary marker "s(". Splitting at each such spot would cut keys apart or end the groups too
    // early.
    const Spec::SpecRule rule =
        Parse("Spec_rule{A; g(lag;bag;;mass) g(log;abs(x);;s) gl(-;<abs(%elem.m%)>;;) s(p;mass)}");
    ASSERT_TRUE(rule.is_valid) << rule.parse_error;
    // Two plain groups and 50 copies of the list-data group give 52, so index 2 is the first of
    // the copies.
    ASSERT_EQ(rule.groups.GetSize(), 52u);
    EXPECT_EQ(Strs(rule.groups[0].unic_paramrawname), V{"{@gdl:lag}"});
    EXPECT_EQ(Strs(rule.groups[0].out_paramrawname), V{"{@gdl:bag}"});
    EXPECT_EQ(Strs(rule.groups[0].sum_paramrawname), V{"{@gdl:mass}"});
    EXPECT_EQ(Strs(rule.groups[1].unic_paramrawname), V{"{@gdl:log}"});
    EXPECT_NE(Str(rule.groups[1].out_paramrawname[0]).find("abs(x"), std::string::npos);
    EXPECT_EQ(Strs(rule.groups[1].sum_paramrawname), V{"{@gdl:s}"});
    EXPECT_EQ(Strs(rule.groups[2].out_paramrawname), V{"{@formula:<abs(%@listdata:elem.m%)>}"});
    EXPECT_EQ(Strs(rule.out_sum_paramrawname), V{"{@gdl:mass}"});
}

// The group guid has to be the one CacheGroup stores, or the group part of the full name could not
// be found.
API_PropertyDefinition RuleDefinition(const char* name, const char* description)
{
    API_PropertyDefinition definition;
    definition.guid = APIGuidFromString("60000000-0000-4000-8000-000000000001");
    definition.groupGuid = APIGuidFromString("60000000-0000-4000-8000-0000000000AA");
    definition.name = name;
    definition.description = description;
    return definition;
}

// Puts one group into the shared cache by hand and marks the groups as read, successful and
// complete, so that the cache counts as filled.
void CacheGroup(const char* name)
{
    PropertyCache& cache = PropertyCache::Instance();
    API_PropertyGroup group;
    group.guid = APIGuidFromString("60000000-0000-4000-8000-0000000000AA");
    group.name = name;
    cache.propertyGroups.Add(group.guid, group);
    cache.groupsRead = true;
    cache.groupsOk = true;
    cache.groupsComplete = true;
}

TEST_F(SpecRuleTextTest, RegistersEachBodyOnce)
{
    CacheGroup("Spec");
    const API_Guid first = APIGuidFromString("7a000000-0000-4000-8000-000000000001");
    const API_Guid second = APIGuidFromString("7a000000-0000-4000-8000-000000000002");
    SpecRuleTable table;
    SpecRule_Register(RuleDefinition("Walls", "Spec_rule{A; g(x;y;;z) s(p;q)}"), first, table);
    // Spacing and the text after the brace differ from the first description, but the normalised
    // body is the same, so this element joins the existing rule.
    SpecRule_Register(RuleDefinition("Walls too", "Spec_rule{A;g(x;y;;z)s(p;q)} notes"), second, table);
    SpecRule_Register(RuleDefinition("Walls", "Spec_rule{A; g(x;y;;z) s(p;q)}"), APINULLGuid, table);
    // The third call brought a null guid, which adds neither a rule nor an element.
    ASSERT_EQ(table.GetSize(), 1u);
    const Spec::SpecRule& rule = table.begin()->value;
    // The name comes from the definition registered first; "Walls too" leaves no trace in the
    // rule.
    EXPECT_EQ(Str(rule.name), "Spec/Walls");
    EXPECT_EQ(Str(rule.guid_prop_match), "Spec/Walls");
    EXPECT_EQ(Str(rule.rule_name_value), "Spec/Walls");
    EXPECT_EQ(Str(rule.definition.name), "Walls");
    ASSERT_EQ(rule.elements.GetSize(), 2u);
    EXPECT_EQ(rule.elements[0], first);
    EXPECT_EQ(rule.elements[1], second);
    const std::string report = Host::GetReportText();
    EXPECT_EQ(Occurrences(report, "Spec: Find correct rule: Walls"), 1u);
    // Counting without a rule name shows that the later calls wrote no such line under any name.
    EXPECT_EQ(Occurrences(report, "Find correct rule"), 1u);
}

TEST_F(SpecRuleTextTest, InvalidRuleIsReportedOnceAndTakesNoElements)
{
    CacheGroup("Spec");
    const char* description = "Spec_rule{A; g(x;y;;z) s(p;q;0)}";
    SpecRuleTable table;
    for (const char* id : {"7a000000-0000-4000-8000-000000000001", "7a000000-0000-4000-8000-000000000002"})
        SpecRule_Register(RuleDefinition("Broken", description), APIGuidFromString(id), table);
    // The invalid rule is stored too. That is how the second call recognises the body and stays
    // silent instead of reporting it again.
    ASSERT_EQ(table.GetSize(), 1u);
    const Spec::SpecRule& rule = table.begin()->value;
    EXPECT_FALSE(rule.is_valid);
    EXPECT_EQ(rule.parse_error, 8);
    EXPECT_TRUE(rule.elements.IsEmpty());
    // Names and elements are filled for valid rules; an invalid one keeps its code and nothing to
    // work on.
    EXPECT_TRUE(rule.name.IsEmpty());
    const std::string report = Host::GetReportText();
    const std::string line = "Spec: Rule is not valid: Broken (rounding step must be a positive finite number): " +
                             std::string(description);
    EXPECT_EQ(Occurrences(report, line), 1u) << report;
    EXPECT_EQ(Occurrences(report, "!! ERROR !!"), 1u);
}

}  // namespace
