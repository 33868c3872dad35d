// Rules found on source elements and on the default Object element, the database filter, what
// a rule reads and writes, the place element's markers and the rule's placed elements.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "spec/SpecRuleText.hpp"
#include "spec/SpecRulesOnElements.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

using TestHost::AddOnTest;

// Loads a small project into the test host and runs the rule search, the database filter and the
// preparation of reads and writes against it. Rules are found either through given elements or
// through the default Object element, and both ways fill the same kind of table, from rule to
// source elements. Further tests take single rules and check which requests they add and which
// place parameters and markers they find. Host state, cache and report are shared, so setup and
// clearing must come before the call under test.
std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

using TestHost::Occurrences;

class SpecRulesOnElementsTest : public AddOnTest {
protected:
    // The order matters: the cache is rebuilt from the project just loaded, and the report is
    // cleared last so that the tests see the lines of their own calls.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_rules_elements.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }

    static API_DatabaseInfo CurrentDb()
    {
        API_DatabaseInfo db;
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns one.
        EXPECT_EQ(ACAPI_Database_GetCurrentDatabase(&db), NoError);
        return db;
    }

    // Rule name -> its source element IDs.
    static std::map<std::string, std::vector<std::string>> Sources(const SpecRuleTable& table)
    {
        std::map<std::string, std::vector<std::string>> result;
        for (const auto& entry : table) {
            // Indexing creates the entry even for a rule without elements, so such a rule shows up
            // with an empty list instead of going unnoticed.
            std::vector<std::string>& ids = result[Str(entry.value.name)];
            for (const API_Guid& guid : entry.value.elements) ids.push_back(IdOf(guid));
        }
        return result;
    }

    // Goes back from guid to the readable ID by trying the IDs of the fixture, so a failed
    // comparison prints names. A guid that belongs to none of them gives "?", and a null guid
    // gives "null".
    static std::string IdOf(const API_Guid& guid)
    {
        for (const char* id : {"O-1", "O-2", "O-3", "O-4", "O-5", "T-1"})
            if (Id(id) == guid) return id;
        return guid == APINULLGuid ? "null" : "?";
    }
};

using Sourced = std::map<std::string, std::vector<std::string>>;

TEST_F(SpecRulesOnElementsTest, RegistersRulesWhoseValueIsTrue)
{
    SpecRuleTable table;
    // All three elements go into one table, so a rule met again gains an element and keeps the
    // order of the calls: O-1 before O-3.
    for (const char* id : {"O-1", "O-2", "O-3"}) EXPECT_EQ(SpecRules_FromElement(Id(id), table), NoError);
    // O-2 switched every rule off; O-3 keeps the true default of "Rule Default"; O-1 and O-3
    // share the one body of "Rule A"; "Rule D" is not available for O-3.
    EXPECT_EQ(Sources(table), (Sourced{{"Spec/Rule A", {"O-1", "O-3"}},
                                       {"Spec/Rule Default", {"O-1", "O-3"}},
                                       {"Spec/Rule D", {"O-1"}}}));
    EXPECT_EQ(Host::GetReportText().find("!! ERROR !!"), std::string::npos) << Host::GetReportText();

    SpecRuleTable none;
    // A null element must give an error code and leave the table untouched.
    EXPECT_NE(SpecRules_FromElement(APINULLGuid, none), NoError);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(SpecPropertyFlags, EffectiveBooleanAndFlagRecord)
{
    struct Case {
        bool isDefault;
        API_VariantStatus variantStatus;
        API_PropertyStatus status;
        API_PropertyCollectionType collection;
        bool value;
        bool defaultValue;
        bool effective;
        UInt8 flagStatus;
        bool checked;
        bool flagValue;
        UInt8 origin;
    };
    // The two functions may disagree on one property. In the not-evaluated row the plain boolean
    // reads the stored false, while the flag record takes the definition's true and changes its
    // origin to say so. In the list row the boolean is still read as true, but the record counts
    // the property as not present and leaves it unchecked.
    const Case cases[] = {
        {false, API_VariantStatusNormal, API_Property_HasValue, API_PropertySingleCollectionType, true, false, true,
         Spec::RuleFlagCheck::HasValue, true, true, 1},
        {true, API_VariantStatusNormal, API_Property_HasValue, API_PropertySingleCollectionType, false, true, false,
         Spec::RuleFlagCheck::HasValue, true, false, 1},
        // A kept default of user-undefined status reads the definition's default.
        {true, API_VariantStatusUserUndefined, API_Property_HasValue, API_PropertySingleCollectionType, false, true,
         true, Spec::RuleFlagCheck::HasValue, false, false, 1},
        {false, API_VariantStatusUserUndefined, API_Property_HasValue, API_PropertySingleCollectionType, false, true,
         false, Spec::RuleFlagCheck::HasValue, false, false, 1},
        {true, API_VariantStatusNormal, API_Property_NotEvaluated, API_PropertySingleCollectionType, false, true, false,
         Spec::RuleFlagCheck::NotEvaluated, true, true, Spec::RuleFlagCheck::DefaultDefinition},
        {false, API_VariantStatusNull, API_Property_NotAvailable, API_PropertySingleCollectionType, false, false, false,
         Spec::RuleFlagCheck::NotAvailable, false, false, 1},
        {false, API_VariantStatusNormal, API_Property_HasValue, API_PropertyListCollectionType, true, false, true,
         Spec::RuleFlagCheck::NotPresent, false, false, 1},
    };
    for (const Case& c : cases) {
        API_Property property;
        property.isDefault = c.isDefault;
        property.status = c.status;
        property.value.variantStatus = c.variantStatus;
        property.value.singleVariant.variant.boolValue = c.value;
        property.definition.valueType = API_PropertyBooleanValueType;
        property.definition.collectionType = c.collection;
        property.definition.defaultValue.basicValue.singleVariant.variant.boolValue = c.defaultValue;
        const std::string label = "case default " + std::to_string(c.isDefault) + " status " +
                                  std::to_string(c.variantStatus) + "/" + std::to_string(c.status);
        EXPECT_EQ(SpecProperty_EffectiveBool(property), c.effective) << label;
        Spec::RuleFlagCheck flag;
        // Set beforehand to show that the origin given by the caller survives, except where the
        // value is taken from the definition.
        flag.origin = 1;
        SpecFlagRecord_FromProperty(property, flag);
        EXPECT_EQ(flag.status, c.flagStatus) << label;
        EXPECT_EQ(flag.checked, c.checked) << label;
        EXPECT_EQ(flag.value, c.flagValue) << label;
        EXPECT_EQ(flag.origin, c.origin) << label;
        EXPECT_EQ(flag.is_default, c.isDefault) << label;
        // This follows the host's raw status, so the list row has has_value true although its flag
        // status is NotPresent.
        EXPECT_EQ(flag.has_value, c.status == API_Property_HasValue) << label;
    }
}

TEST_F(SpecRulesOnElementsTest, ReadsElementFlagAndDefinition)
{
    API_PropertyDefinition ruleA;
    GS::Array<API_PropertyDefinition> definitions;
    // The guid is looked up by name through an element that has the rule, so the test does not
    // depend on a fixed guid for the definition.
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(Id("O-1"), API_PropertyDefinitionFilter_All, definitions), NoError);
    for (const API_PropertyDefinition& d : definitions)
        if (d.name == "Rule A") ruleA = d;

    API_PropertyDefinition read;
    ASSERT_TRUE(SpecRule_ReadDefinition(ruleA.guid, read));
    EXPECT_EQ(Str(read.name), "Rule A");
    EXPECT_FALSE(SpecRule_ReadDefinition(APINULLGuid, read));

    Spec::RuleFlagCheck flag;
    ASSERT_TRUE(SpecRule_ReadElementFlag(Id("O-1"), ruleA.guid, flag, Spec::RuleFlagCheck::ElementValue));
    EXPECT_TRUE(flag.checked);
    EXPECT_TRUE(flag.value);
    EXPECT_EQ(flag.origin, Spec::RuleFlagCheck::ElementValue);
    // For a value read from an element, the source is that element's guid as text.
    EXPECT_EQ(flag.sourceName, APIGuidToString(Id("O-1")));

    // The record still holds the checked result of the read above, so a failed read has to reset
    // it; otherwise the old true would pass for a new answer.
    EXPECT_FALSE(SpecRule_ReadElementFlag(Id("O-1"), APINULLGuid, flag, Spec::RuleFlagCheck::ElementValue));
    EXPECT_EQ(flag.status, Spec::RuleFlagCheck::NotPresent);
    EXPECT_FALSE(flag.checked);
}

TEST_F(SpecRulesOnElementsTest, FiltersElementsOfOtherDatabases)
{
    const API_DatabaseInfo current = CurrentDb();
    // O-1 in the current worksheet stays, T-1 is dropped for its type without a report, O-4
    // (section) and O-5 (floor plan) are dropped with a report each.
    GS::Array<API_Guid> list = {Id("O-4"), Id("O-1"), Id("T-1"), Id("O-5"), Id("O-2")};
    SpecFilter(list, current);
    // The survivors keep their relative order; O-4, T-1 and O-5 are removed from between them.
    EXPECT_EQ(list, (GS::Array<API_Guid>{Id("O-1"), Id("O-2")}));
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("SpecFilter: Filter element in diff DB: Worksheet W-1 <-> Section S-1"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Filter element in diff DB: Worksheet W-1 <-> FloorPlan"), std::string::npos) << report;
    EXPECT_EQ(report.find("!! ERROR !!"), std::string::npos) << report;

    struct Case {
        const char* id;
        bool kept;
    };
    for (const Case& c : {Case{"O-1", true}, Case{"O-4", false}, Case{"T-1", false}}) {
        API_Guid guid = Id(c.id);
        // The variant for one element cannot shorten a list, so it signals a dropped element by
        // setting the caller's guid to null.
        SpecFilter_One(guid, current);
        EXPECT_EQ(guid == Id(c.id), c.kept) << c.id;
        EXPECT_EQ(guid == APINULLGuid, !c.kept) << c.id;
    }

    // An empty database id filters nothing.
    GS::Array<API_Guid> all = {Id("O-4"), Id("T-1")};
    SpecFilter(all, API_DatabaseInfo());
    // T-1 stays as well: without a database id the type check is skipped along with the database
    // check.
    EXPECT_EQ(all.GetSize(), 2u);

    // The floor plan has an id of its own and keeps its own elements only.
    API_DatabaseInfo plan;
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&plan), NoError);
    GS::Array<API_Guid> fromPlan = {Id("O-1"), Id("O-5"), Id("O-4")};
    SpecFilter(fromPlan, plan);
    EXPECT_EQ(fromPlan, GS::Array<API_Guid>{Id("O-5")});
    // The floor plan has no name to print, which leaves two spaces before the arrow. The report
    // was not cleared, but the earlier lines have the worksheet on the left, so this text can stem
    // from the last call alone.
    EXPECT_NE(Host::GetReportText().find("Filter element in diff DB: FloorPlan  <-> Section S-1"), std::string::npos)
        << Host::GetReportText();
}

TEST_F(SpecRulesOnElementsTest, FailedDatabaseLookupKeepsAndReports)
{
    const API_DatabaseInfo current = CurrentDb();
    Host::FailHostCall("ACAPI_Database_GetContainingDatabase", APIERR_GENERAL);
    GS::Array<API_Guid> list = {Id("O-4"), Id("T-1")};
    SpecFilter(list, current);
    // When the database of an element cannot be found out, the element is kept, even O-4, which
    // lies in a section. T-1 still goes, since its type is enough to drop it.
    EXPECT_EQ(list, (GS::Array<API_Guid>{Id("O-4")}));
    API_Guid one = Id("O-5");
    SpecFilter_One(one, current);
    EXPECT_EQ(one, Id("O-5"));
    const std::string report = Host::GetReportText();
    // One error for O-4 and one for O-5. T-1 adds none, so its type is checked before the database
    // is asked for.
    EXPECT_EQ(Occurrences(report, "!! ERROR !!SpecFilter: APIDb_GetCurrentDatabaseID"), 2u) << report;
}

TEST_F(SpecRulesOnElementsTest, DefaultElementRulesCollectClassifiedElements)
{
    SpecRuleTable table;
    // Starts as false, so the true expected below must have been set by the call.
    bool on = false;
    SpecRunResult result;
    EXPECT_TRUE(SpecRules_FromDefaultElements(table, CurrentDb(), on, true, &result));
    EXPECT_TRUE(on);
    // Only classified elements are looked at: O-3 has no item, O-4 and O-5 lie outside the
    // current worksheet and O-2 has every rule off.
    EXPECT_EQ(Sources(table), (Sourced{{"Spec/Rule A", {"O-1"}}, {"Spec/Rule Default", {"O-1"}}, {"Spec/Rule D", {"O-1"}}}));
    // O-2 has its rules switched off, but that does not count as all rules being off: the message
    // depends on the default element's values.
    EXPECT_TRUE(result.messages.IsEmpty());
    EXPECT_EQ(Host::GetReportText().find("All elements is off"), std::string::npos);
}

TEST_F(SpecRulesOnElementsTest, AllDefaultRulesOffAddsMessage66)
{
    std::ifstream file(TestHost::FixturePath("spec_rules_elements.json"));
    std::stringstream text;
    text << file.rdbuf();
    std::string json = text.str();
    const std::string onText = "\"Spec/Rule A\": true, \"Spec/Rule D\": true";
    // If the fixture no longer holds this exact text, find returns npos and replace throws
    // std::out_of_range, so the test stops instead of running on an unchanged project. "Rule
    // Default" is written out as well, because its own default is true and it would otherwise stay
    // on.
    json.replace(json.find(onText), onText.size(),
                 "\"Spec/Rule A\": false, \"Spec/Rule Default\": false, \"Spec/Rule D\": false");
    LoadText(json);
    Host::ClearReport();

    SpecRuleTable table;
    bool on = false;
    SpecRunResult result;
    // The call returns true although all rules are off; that state is passed back through the
    // flag, so callers need to look at both.
    EXPECT_TRUE(SpecRules_FromDefaultElements(table, CurrentDb(), on, true, &result));
    EXPECT_FALSE(on);
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!Spec: All elements is off"), std::string::npos)
        << Host::GetReportText();
    ASSERT_EQ(result.messages.GetSize(), 1u);
    // The message concerns the rules as a whole, so it carries no rule name and lists them in its
    // text, one per line.
    EXPECT_EQ(Str(result.messages[0].ruleName), "");
    EXPECT_EQ(Str(result.messages[0].text), Str(GetMessageText(66)) + "\nSpec/Rule A\nSpec/Rule Default\nSpec/Rule D");

    // Without messages wanted only the report line is written.
    SpecRuleTable again;
    SpecRunResult quiet;
    on = false;
    SpecRules_FromDefaultElements(again, CurrentDb(), on, false, &quiet);
    EXPECT_TRUE(quiet.messages.IsEmpty());
}

TEST_F(SpecRulesOnElementsTest, DefaultRulesWithoutClassifiedElementsReadNothing)
{
    // The default Object is classified as "Empty", but the one placed element has no
    // classification, so the rule is on and finds nothing to work with.
    LoadText(R"({"classifications": [{"name": "Sys", "items": [{"id": "Empty"}]}],
      "propertyGroups": [{"name": "Spec", "properties": [{"name": "Rule", "type": "boolean", "default": true,
        "availableFor": ["Empty"], "description": "Spec_rule{Row; g(a;a;;1) s(p;q)}"}]}],
      "defaults": {"Object": {"classification": {"Sys": "Empty"}}},
      "elements": [{"type": "Object", "id": "O-1"}]})");
    // The setup filled the cache from the other project, so it has to be rebuilt after the new one
    // is loaded.
    UpdatePropertyCache();
    Host::ClearReport();
    SpecRuleTable table;
    bool on = false;
    SpecRunResult result;
    EXPECT_FALSE(SpecRules_FromDefaultElements(table, CurrentDb(), on, true, &result));
    // The flag stays false here although the rule's default is true. The message and error checks
    // below tell this case apart from all rules being off, which reports itself.
    EXPECT_FALSE(on);
    // The rule remains in the table without elements, so code that walks the table must cope with
    // an empty list.
    ASSERT_EQ(table.GetSize(), 1u);
    EXPECT_TRUE(table.begin()->value.elements.IsEmpty());
    EXPECT_TRUE(result.messages.IsEmpty());
    EXPECT_EQ(Host::GetReportText().find("!! ERROR !!"), std::string::npos) << Host::GetReportText();
}

TEST_F(SpecRulesOnElementsTest, DefaultElementReadFailureReports)
{
    Host::FailHostCall("ACAPI_Element_GetPropertyDefinitionsOfDefaultElem", APIERR_GENERAL);
    SpecRuleTable table;
    bool on = false;
    // The result pointer may be null even when messages are wanted; the failure then shows in the
    // return value and the report.
    EXPECT_FALSE(SpecRules_FromDefaultElements(table, CurrentDb(), on, true, nullptr));
    EXPECT_NE(Host::GetReportText().find("Spec: ACAPI_Element_GetPropertyDefinitionsOfDefaultElem"), std::string::npos);
}

TEST_F(SpecRulesOnElementsTest, RegistersReadsAndWrites)
{
    // The mark key serves as both grouping key and output, and the sum is the count "1", so one
    // key is all there is to read from the sources.
    Spec::SpecRule rule = SpecRule_Parse(SpecRule_NormalizeText("Spec_rule{Row; g(mark;mark;;1) s(pos;qty)}"));
    ASSERT_TRUE(rule.is_valid);
    // Parsing alone leaves the element list empty; registering fills it in normal use, so here it
    // is set by hand.
    rule.elements = {Id("O-1"), Id("O-2")};
    ParamDictByElement requests;
    ParamDict existing;
    existing.Add("{@gdl:mark}", TestHost::Request("{@gdl:mark}", "kept"));
    requests.Add(Id("O-1"), existing);
    ParamDict writeDict;
    SpecRule_RegisterReads(rule, requests, writeDict);

    ASSERT_EQ(requests.GetSize(), 2u);
    // O-1 already had a request for this key, and the name shows that it was not replaced.
    EXPECT_EQ(Str(requests.Get(Id("O-1")).Get("{@gdl:mark}").name), "kept");
    EXPECT_TRUE(requests.Get(Id("O-2")).ContainsKey("{@gdl:mark}"));
    EXPECT_TRUE(writeDict.ContainsKey("{@gdl:pos}"));
    EXPECT_TRUE(writeDict.ContainsKey("{@gdl:qty}"));
    // Reads and writes stay apart: the keys of the groups are read from the sources, and those of
    // the summary are written to the placed element.
    EXPECT_FALSE(writeDict.ContainsKey("{@gdl:mark}"));
}

TEST_F(SpecRulesOnElementsTest, ChecksPlaceParams)
{
    Spec::SpecRule rule;
    rule.out_paramrawname = {"{@gdl:pos}", "{@gdl:name}"};
    rule.out_sum_paramrawname = {"{@gdl:qty}", "{@gdl:name}"};
    SpecPlaceMap map;
    // The key alone counts; an empty value in the map is enough for the parameter to be present.
    map.Add("{@gdl:pos}", "");
    GS::HashTable<GS::UniString, bool> missing;
    EXPECT_FALSE(SpecRule_CheckPlaceParams(rule, map, missing));
    // The outcome is stored on the rule as well as returned, so later steps can look it up there.
    EXPECT_FALSE(rule.place_params_ok);
    // The name key is missing from both lists but entered once, so with qty that makes 2.
    EXPECT_EQ(missing.GetSize(), 2u);
    EXPECT_TRUE(missing.ContainsKey("{@gdl:name}"));
    EXPECT_TRUE(missing.ContainsKey("{@gdl:qty}"));

    Spec::SpecRule complete;
    complete.out_paramrawname = {"{@gdl:pos}"};
    GS::HashTable<GS::UniString, bool> none;
    EXPECT_TRUE(SpecRule_CheckPlaceParams(complete, map, none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(SpecRulesOnElementsTest, FindsPlaceMarkers)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> map;
        bool found;
        const char* nameKey;
        const char* guidKey;
    };
    // The result hangs on the guid marker. In the second row the name marker is found and stored,
    // yet the answer is false. The guid marker also has to name the rule: "spec/rule a" matches
    // "Spec/Rule A" regardless of case, and "spec/rule b" does not.
    const Case cases[] = {
        {"both markers",
         {{"{@gdl:pos}", ""},
          {"{@property:spec/spec guid}", "sync_guid spec/rule a"},
          {"{@property:spec/spec name}", "spec_rule_name"}},
         true, "{@property:spec/spec name}", "{@property:spec/spec guid}"},
        {"no sync_guid property", {{"{@property:spec/spec name}", "spec_rule_name"}}, false,
         "{@property:spec/spec name}", ""},
        {"guid marker of another rule", {{"{@property:spec/spec guid}", "sync_guid spec/rule b"}}, false, "", ""},
        // Keys the project's cache does not know are passed over.
        {"unknown keys", {{"{@property:x/y}", "spec_rule_name sync_guid spec/rule a"}}, false, "", ""},
    };
    for (const Case& c : cases) {
        // A new rule per row, so a key found in one row cannot pass for a result in the next.
        Spec::SpecRule rule;
        rule.guid_prop_match = "Spec/Rule A";
        SpecPlaceMap map;
        for (const auto& entry : c.map) map.Add(entry.first, entry.second);
        ParamDict writeDict;
        EXPECT_EQ(SpecRule_FindPlaceMarkers(rule, map, writeDict), c.found) << c.name;
        EXPECT_EQ(Str(rule.name_paramrawname), c.nameKey) << c.name;
        EXPECT_EQ(Str(rule.guid_paramrawname), c.guidKey) << c.name;
        for (const char* key : {c.nameKey, c.guidKey})
            if (*key != '\0') {
                // A marker that was found must also be requested for writing, even if the other
                // one is missing.
                EXPECT_TRUE(writeDict.ContainsKey(key)) << c.name << " " << key;
            }
        if (*c.nameKey == '\0' && *c.guidKey == '\0') {
            // Where neither marker is found, the write requests must stay untouched.
            EXPECT_TRUE(writeDict.IsEmpty()) << c.name;
        }
    }
}

TEST_F(SpecRulesOnElementsTest, SetsExistingElementsBySelection)
{
    const GS::Array<API_Guid> found = {Id("O-1"), Id("O-2"), Id("O-3")};
    Spec::SpecRule all;
    // An empty selection means no restriction, so everything found is taken over.
    SpecRule_SetExistingElements(all, found, {});
    EXPECT_EQ(all.existing_elements, found);

    Spec::SpecRule some;
    // This element is neither found nor selected, and it must still be there afterwards: the call
    // appends to the list and does not replace it.
    some.existing_elements = {Id("O-5")};
    GS::HashTable<API_Guid, bool> selected;
    selected.Add(Id("O-3"), true);
    selected.Add(Id("O-1"), true);
    SpecRule_SetExistingElements(some, found, selected);
    // New elements follow the order in which they were found, O-1 before O-3, although O-3 was
    // selected first. O-2 was found but not selected and is left out.
    EXPECT_EQ(some.existing_elements, (GS::Array<API_Guid>{Id("O-5"), Id("O-1"), Id("O-3")}));
}

}  // namespace
