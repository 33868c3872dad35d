// Rule variants, acceptance and expansion of groups, and the key sets and read requests a rule
// asks the element readers for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

// Drives the rule functions with hand-built rules and with short descriptions run through
// normalising and parsing, then compares plain strings, counts and flags. Group copies are
// appended to the rule in place, and the schema lists set on that rule beforehand decide whether a
// group is accepted. Key collection then reads the finished groups, and the expansion step turns
// the collected keys into a dictionary of requests. Write requests go the other way, from the
// schema into a dictionary held per element.
std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// Copies the keys into a sorted std::set, so a whole key set compares in one assertion, whatever
// order the table yields its entries in.
std::set<std::string> Keys(const SpecKeySet& set)
{
    std::set<std::string> keys;
    for (const auto& entry : set) keys.insert(Str(entry.key));
    return keys;
}

Spec::SpecRule Parse(const char* description)
{
    return SpecRule_Parse(SpecRule_NormalizeText(description));
}

// GoogleTest does not allow TEST and TEST_F to share a suite name, so the test that inspects the
// report runs under this fixture's own name.
class SpecRuleKeysTest : public TestHost::AddOnTest {};

TEST(SpecRuleKeys, VariantsByFirstFragment)
{
    struct Case {
        const char* text;
        bool sync, strict, visible, km, kzh;
    };
    // The last row opens with the km marker but holds pec_rule_v3 further on, and it expects
    // exactly the flags of the V3 row. So v3 is found anywhere in the text, wins over km, and
    // needs neither the leading S nor a particular letter case.
    const Case cases[] = {
        {"Spec_rule{", false, true, true, false, false},
        {"Spec_rule_v2{", true, true, true, false, false},
        {"spec_rule_V3{", true, false, false, false, false},
        {"Spec_rule_km{", false, false, true, true, false},
        {"Spec_rule_kzh{", false, false, true, false, true},
        {"Spec_rule_km{ pec_rule_v3", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Spec::SpecRule rule;
        rule.visible_only = false;  // every flag is set, not only the ones that differ
        SpecRule_SetVariant(c.text, rule);
        EXPECT_EQ(rule.sync_existing, c.sync) << c.text;
        EXPECT_EQ(rule.strict_params, c.strict) << c.text;
        EXPECT_EQ(rule.visible_only, c.visible) << c.text;
        EXPECT_EQ(rule.is_km, c.km) << c.text;
        EXPECT_EQ(rule.is_kzh, c.kzh) << c.text;
    }
    // The flags must also survive the full path of normalising and parsing, not just a direct
    // call.
    EXPECT_TRUE(Parse("Spec_rule_v2{A; g(x;y;;z) s(p;q)}").sync_existing);
}

TEST(SpecRuleKeys, MaterialAndListDataGroupsExpandToFiftyCopies)
{
    Spec::SpecRule rule;
    // One output and one sum on the rule, matching the group's one of each below; a different size
    // would get the group dropped instead of copied.
    rule.out_paramrawname.Push("{@gdl:p}");
    rule.out_sum_paramrawname.Push("{@gdl:q}");
    Spec::GroupSpec group;
    group.out_paramrawname.Push("{@gdl:y}");
    group.sum_paramrawname.Push("1");
    group.is_material = true;
    GroupSpec_AddToRule(group, 0, rule);
    ASSERT_EQ(rule.groups.GetSize(), 50u);
    for (UIndex i = 0; i < 50; ++i) {
        EXPECT_EQ(rule.groups[i].index, static_cast<Int32>(i));
        EXPECT_TRUE(rule.groups[i].is_material);
    }
    group.is_material = false;
    group.is_listdata = true;
    GroupSpec_AddToRule(group, 0, rule);
    EXPECT_EQ(rule.groups.GetSize(), 100u);
    // The second call appends to the first 50 copies and restarts its numbering, so position 99
    // carries index 99 - 50 = 49.
    EXPECT_EQ(rule.groups[99].index, 49);
}

TEST_F(SpecRuleKeysTest, GroupsThatDoNotMatchTheSchemaAreDropped)
{
    const char* const outsDiffer = "Spec: group.out_paramrawname.GetSize () != rule.out_paramrawname.GetSize ()";
    const char* const sumsDiffer = "Spec: group.sum_paramrawname.GetSize () != rule.out_sum_paramrawname.GetSize ()";
    struct Case {
        UInt32 outs, sums;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {2, 1, {outsDiffer}},
        {1, 2, {sumsDiffer}},
        // Both lists wrong: both checks are made and each reports.
        {2, 2, {outsDiffer, sumsDiffer}},
    };
    for (const Case& c : cases) {
        // The report accumulates, so it is emptied per case; otherwise the counts below would
        // include the errors of earlier rows.
        Host::ClearReport();
        Spec::SpecRule rule;
        rule.out_paramrawname.Push("{@gdl:p}");
        rule.out_sum_paramrawname.Push("{@gdl:q}");
        Spec::GroupSpec group;
        for (UInt32 i = 0; i < c.outs; ++i) group.out_paramrawname.Push("{@gdl:y}");
        for (UInt32 i = 0; i < c.sums; ++i) group.sum_paramrawname.Push("1");
        GroupSpec_AddToRule(group, 0, rule);
        EXPECT_TRUE(rule.groups.IsEmpty());
        const std::string report = Host::GetReportText();
        EXPECT_EQ(TestHost::Occurrences(report, "!! ERROR !!"), c.messages.size()) << report;
        for (const char* message : c.messages) EXPECT_EQ(TestHost::Occurrences(report, message), 1u) << report;
        // An array group is taken without the check.
        GroupSpec_AddToRule(group, 2, rule);
        // The sizes still mismatch, yet both rows arrive: the second argument is the row count,
        // and the list was empty before, so 0 + 2 = 2.
        EXPECT_EQ(rule.groups.GetSize(), 2u);
    }
    // A sum list longer than the schema is not padded away.
    Host::ClearReport();
    const Spec::SpecRule rule = Parse("Spec_rule{A; g(x;y;;z,w) s(p;q)}");
    // The group brings two sums, z and w, against the single q of the schema, so it is dropped,
    // and a rule left without groups ends with code 5.
    EXPECT_EQ(rule.parse_error, 5);
    EXPECT_NE(Host::GetReportText().find("group.sum_paramrawname.GetSize ()"), std::string::npos);
}

TEST(SpecRuleKeys, ReadAndWriteSets)
{
    // The gm group is copied 50 times, but all copies carry the same material key, so they add one
    // entry to the set. Its "-" stands for the output key and adds nothing new either.
    const Spec::SpecRule valid = Parse("Spec_rule{A; g(x;y;f;) g(x;w;;z) gm(-;%n%;;) s(p;q)}");
    ASSERT_TRUE(valid.is_valid);
    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(valid, readSet, writeSet);
    // The empty key comes from groups without a flag field, and it is the expansion step that
    // leaves it out. The "1" used to pad missing sums names no parameter and is not expected here.
    const std::set<std::string> expected = {"",         "{@gdl:f}", "{@gdl:x}", "{@gdl:y}",
                                            "{@gdl:w}", "{@gdl:z}", "{@material:layers_auto,all;%n%}"};
    EXPECT_EQ(Keys(readSet), expected);
    EXPECT_EQ(Keys(writeSet), (std::set<std::string>{"{@gdl:p}", "{@gdl:q}"}));
}

TEST(SpecRuleKeys, MaterialAndFormulaReadRequests)
{
    SpecKeySet readSet;
    const GS::UniString material = "{@material:layers_auto,all;%Name% %th%}";
    const GS::UniString formula = "{@formula:<%@listdata:elem.mass%*2>}";
    readSet.Add(material, true);
    readSet.Add(formula, true);
    readSet.Add("{@gdl:x}", true);
    readSet.Add("", true);
    ParamDict dict;
    SpecRule_ExpandReadParams(readSet, dict);

    const ParamValue* layers = dict.GetPtr(material);
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(layers->fromMaterial);
    EXPECT_TRUE(layers->allLayers);
    EXPECT_EQ(layers->fromType, ParamKind::Material);
    // The outer braces and the layers prefix are gone and the two %…% names have become full keys:
    // %Name% is lowered to the property key and %th% turns into the layer thickness key.
    EXPECT_EQ(Str(layers->val.uniStringValue), "{@property:name} {@material:layer thickness}");
    for (const char* key : {"{@property:name}", "{@material:layer thickness}", "{@property:buildingmaterialproperties/quill_mark_th}",
                            "{@property:buildingmaterialproperties/quill_mark_units}",
                            "{@property:buildingmaterialproperties/quill_mark_kzap}", "{@property:sync_name0}",
                            "{@property:sync_name19}", "{@gdl:x}", "{@listdata:elem.mass}"})
        EXPECT_TRUE(dict.ContainsKey(key)) << key;
    EXPECT_FALSE(dict.ContainsKey("{@property:sync_name20}"));
    EXPECT_FALSE(dict.ContainsKey(""));

    const ParamValue* computed = dict.GetPtr(formula);
    ASSERT_NE(computed, nullptr);
    EXPECT_TRUE(computed->val.hasFormula);
    // Inside a formula the %…% pair is replaced by braces, and the same inner key is requested by
    // itself, so its value is there when the formula is worked out.
    EXPECT_EQ(Str(computed->val.uniStringValue), "<{@listdata:elem.mass}*2>");
    // Nothing but the requests the keys name.
    EXPECT_EQ(dict.GetSize(), 2u + 2u + 3u + 20u + 1u + 1u);
}

TEST(SpecRuleKeys, WriteRequestsJoinEachElementsOwn)
{
    Spec::SpecRule rule;
    rule.out_paramrawname.Push("{@gdl:p}");
    rule.out_sum_paramrawname.Push("{@gdl:q}");
    // The same key stands in both lists on purpose: it must give one request, which makes 3 for
    // the fresh element (p, q and the guid key).
    rule.out_paramrawname.Push("{@gdl:q}");
    rule.guid_paramrawname = "{@property:spec/guid}";
    const API_Guid known = APIGuidFromString("7a000000-0000-4000-8000-000000000001");
    const API_Guid fresh = APIGuidFromString("7a000000-0000-4000-8000-000000000002");
    ParamDictByElement requests;
    ParamDict own = TestHost::Dict({"{@gdl:p}", "{@gdl:own}"});
    // The name marks the entry that was there first, so overwriting it with a new request would
    // show. With the element's own key the known element ends at 4.
    own.GetPtr("{@gdl:p}")->name = "kept";
    requests.Add(known, own);
    SpecRule_RequestWriteParams(rule, {known, fresh}, requests);
    ASSERT_EQ(requests.GetSize(), 2u);
    const ParamDict& first = requests.Get(known);
    EXPECT_EQ(first.GetSize(), 4u);
    EXPECT_EQ(Str(first.Get("{@gdl:p}").name), "kept");
    EXPECT_TRUE(first.ContainsKey("{@property:spec/guid}"));
    EXPECT_EQ(requests.Get(fresh).GetSize(), 3u);
}

}  // namespace
