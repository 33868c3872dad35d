// The property palette's check of a "Spec_rule" property: the definition, the parse, the place
// element with its keys and markers, and the read keys missing on an element or in the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ProjectModel.hpp"
#include "spec/SpecDiagnose.hpp"

namespace {

using V = std::vector<std::string>;

// Converts to UTF-8 std::string so that gtest can compare and print the lists. The order is kept,
// so a comparison with a literal list also checks the order; a test that does not depend on it has
// to sort first.
V Strs(const GS::Array<GS::UniString>& texts)
{
    V out;
    for (const GS::UniString& text : texts) out.push_back(text.ToUtf8());
    return out;
}

class SpecDiagnoseTest : public TestHost::AddOnTest {
protected:
    // The base SetUp goes first because the fixture is loaded into the host state it prepares. The
    // report is cleared last, which drops whatever loading and caching wrote there.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_diagnose.json");
        UpdatePropertyCache();  // as the palette has it before it asks
        Host::ClearReport();
    }

    // The definition of that name in the fixture's one group.
    static API_Guid Definition(const char* name)
    {
        // Matches the bare property name without its group, so "Rule" is found here although the
        // check reports it as "Spec/Rule".
        for (const auto& entry : Host::GetProject().propertyDefinitions)
            if (entry.value.name == name) return entry.key;
        // ADD_FAILURE does not end the test. The null guid lets the caller go on, and the message
        // names the property that the fixture lacks.
        ADD_FAILURE() << name;
        return APINULLGuid;
    }

    // With the default null guid the check looks at the project as a whole; with an element it
    // looks at the keys read from that element. The return value says that the definition was
    // found, not that its rule is usable: "Broken" passes the EXPECT_TRUE here as well.
    static Spec::RuleCheckResult Diagnose(const char* property, const API_Guid& elem = APINULLGuid)
    {
        Spec::RuleCheckResult check;
        // An entry from an earlier call must not survive, so the tests that expect an empty or
        // exact missingWrite also prove that the record is reset.
        check.missingWrite.Push("left from before");
        EXPECT_TRUE(SpecRule_Diagnose(Definition(property), elem, check)) << property;
        return check;
    }
};

// The record is filled with stale values before the call. A false return still has to overwrite
// them, so a caller that reuses one record does not show the previous property's data.
TEST_F(SpecDiagnoseTest, UnknownDefinitionLeavesTheRecordAtItsDefaults)
{
    Spec::RuleCheckResult check;
    check.definitionFound = true;
    check.propertyName = "stale";
    EXPECT_FALSE(SpecRule_Diagnose(APIGuidFromString("5F000000-0000-4000-8000-0000000000AB"), APINULLGuid, check));
    EXPECT_FALSE(check.definitionFound);
    EXPECT_FALSE(check.rule.is_valid);
    EXPECT_EQ(check.propertyName.ToUtf8(), "");
    EXPECT_FALSE(check.ruleParsed);
    EXPECT_FALSE(check.favoriteFound);
    EXPECT_TRUE(check.missingWrite.IsEmpty());
}

// The definition exists, so the name is filled in, but the steps after the parse need a rule. The
// flag status therefore stays Unknown, which differs from NotPresent, the answer after a place
// element was looked at.
TEST_F(SpecDiagnoseTest, RuleThatDoesNotParseStopsAfterTheParse)
{
    const Spec::RuleCheckResult check = Diagnose("Broken");
    EXPECT_TRUE(check.definitionFound);
    EXPECT_EQ(check.propertyName.ToUtf8(), "Spec/Broken");
    EXPECT_FALSE(check.ruleParsed);
    EXPECT_NE(check.parseError, 0);
    EXPECT_EQ(check.parseError, check.rule.parse_error);
    EXPECT_FALSE(check.favoriteFound);
    EXPECT_EQ(check.destinationFlag.status, Spec::RuleFlagCheck::Unknown);
    EXPECT_TRUE(check.missingWrite.IsEmpty());
    EXPECT_TRUE(check.unresolvedInProject.IsEmpty());
}

// One row for each way the place element can turn out. "Lost" names a favourite that is not there,
// so the check falls back to the default element and the origin changes with it. "Short" finds its
// favourite, but that lacks one key the rule writes, and this key is the single entry of
// missingWrite.
TEST_F(SpecDiagnoseTest, PlaceElementOfEachRule)
{
    struct Case {
        const char* property;
        bool favoriteFound;
        bool fromDefault;
        UInt8 status;
        bool checked;
        UInt8 origin;
        bool markers;  // both marker properties found
        V missingWrite;
    };
    const std::vector<Case> cases = {
        // The favourite is classified where the rule's property is not available.
        {"Rule", true, false, Spec::RuleFlagCheck::NotPresent, false, Spec::RuleFlagCheck::FavoriteValue, true, {}},
        {"Everywhere", true, false, Spec::RuleFlagCheck::HasValue, true, Spec::RuleFlagCheck::FavoriteValue, false, {}},
        {"Lost", false, true, Spec::RuleFlagCheck::NotPresent, false, Spec::RuleFlagCheck::DefaultElemValue, false, {}},
        {"Short", true, false, Spec::RuleFlagCheck::NotPresent, false, Spec::RuleFlagCheck::FavoriteValue, false,
         {"{@gdl:size}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const Spec::RuleCheckResult check = Diagnose(c.property);
        EXPECT_TRUE(check.ruleParsed);
        EXPECT_EQ(check.rule.name.ToUtf8(), std::string("Spec/") + c.property);
        EXPECT_EQ(check.favoriteFound, c.favoriteFound);
        EXPECT_EQ(check.fromDefaultElem, c.fromDefault);
        EXPECT_EQ(check.destinationFlag.status, c.status);
        EXPECT_EQ(check.destinationFlag.checked, c.checked);
        EXPECT_EQ(check.destinationFlag.origin, c.origin);
        // The source name is the favourite the rule asks for, even for "Lost", where the values
        // came from the default element.
        EXPECT_EQ(check.destinationFlag.sourceName.ToUtf8(), check.rule.favorite_name.ToUtf8());
        // The rows differ only in the guid marker. The name marker is expected for all four, so
        // false in the table means that the name property is there and the guid property is not.
        EXPECT_EQ(check.destinationGuidPropFound, c.markers);
        EXPECT_TRUE(check.destinationNamePropFound);
        EXPECT_EQ(Strs(check.missingWrite), c.missingWrite);
        EXPECT_FALSE(check.checkedElement);
    }
}

TEST_F(SpecDiagnoseTest, ElementCheckListsUnreadKeysButNeverTheCountOne)
{
    // Passing an element adds the element part of the check: its own flag and the keys that could
    // not be read from it. The project-wide list stays empty in this mode.
    const Spec::RuleCheckResult check = Diagnose("Rule", Id("S-1"));
    EXPECT_TRUE(check.checkedElement);
    EXPECT_TRUE(check.elementFlag.checked);
    EXPECT_TRUE(check.elementFlag.value);
    EXPECT_EQ(check.elementFlag.origin, Spec::RuleFlagCheck::ElementValue);
    // For an element the source name is its guid as text, where the place element's flag carries
    // the favourite's name.
    EXPECT_EQ(check.elementFlag.sourceName.ToUtf8(), APIGuidToString(Id("S-1")).ToUtf8());
    // The property key is read; the part's missing "name" is listed, the count "1" never.
    EXPECT_EQ(Strs(check.missingRead), V{"{@gdl:name}"});
    EXPECT_TRUE(check.unresolvedInProject.IsEmpty());
}

TEST_F(SpecDiagnoseTest, ElementTheRuleIsNotAvailableFor)
{
    // BARE has no classification while the rule's property is available for "Src" alone, so the
    // flag has no value to check. The keys are examined all the same: "mark" stands twice in
    // g(...) but is listed once, and the count "1" is left out.
    LoadText(R"({"propertyGroups": [{"name": "Spec", "properties": [
        {"name": "Rule", "type": "boolean", "availableFor": ["Src"],
         "description": "Spec_rule{Row; g(mark;mark;;1) s(o;q)}"}]}],
      "classifications": [{"name": "Sys", "items": [{"id": "Src"}]}],
      "elements": [{"type": "Object", "id": "BARE"}]})");
    // SetUp filled the cache from the other fixture, so it has to be refreshed before the new
    // definitions are looked up.
    UpdatePropertyCache();
    const Spec::RuleCheckResult check = Diagnose("Rule", Id("BARE"));
    EXPECT_EQ(check.elementFlag.status, Spec::RuleFlagCheck::NotAvailable);
    EXPECT_FALSE(check.elementFlag.checked);
    EXPECT_EQ(Strs(check.missingRead), V{"{@gdl:mark}"});
}

TEST_F(SpecDiagnoseTest, ProjectCheckListsKeysNoPropertyNames)
{
    PropertyCache::Instance() = PropertyCache();  // the check fills it itself
    const Spec::RuleCheckResult check = Diagnose("Rule");
    EXPECT_FALSE(check.checkedElement);
    EXPECT_TRUE(check.missingRead.IsEmpty());
    // GDL keys are never properties; the property key and the count "1" are not listed.
    V unresolved = Strs(check.unresolvedInProject);
    // Sorted because the test makes no demand on the order in which the keys are listed.
    std::sort(unresolved.begin(), unresolved.end());
    EXPECT_EQ(unresolved, (V{"{@gdl:name}", "{@gdl:o}", "{@gdl:q}"}));
}

TEST_F(SpecDiagnoseTest, ListMissingReadsSkipsFormulaKeysAndUnreadElements)
{
    // The rule is put together by hand, without the parser, so that the unique, output and sum
    // lists each hold a chosen kind of key.
    Spec::SpecRule rule;
    Spec::GroupSpec group;
    group.unic_paramrawname.Push("{@gdl:a}");
    group.out_paramrawname.Push("{@formula:<%@listdata:elem.w%>}");
    group.sum_paramrawname.Push("1");
    group.sum_paramrawname.Push("{@gdl:b}");
    rule.groups.Push(group);
    const API_Guid elem = Id("S-1");
    ParamDictByElement read;
    GS::Array<GS::UniString> missing;
    missing.Push("stale");
    // The element has no entry in the read values, so nothing can be said about its keys and the
    // count is 0. The list is still emptied, which removes "stale".
    EXPECT_EQ(SpecRule_ListMissingReads(rule, elem, read, missing), 0u);
    EXPECT_TRUE(missing.IsEmpty());

    ParamDict dict;
    ParamValue a = TestHost::Request("{@gdl:a}");
    a.isValid = true;
    dict.Add(a.rawName, a);
    dict.Add("{@gdl:b}", TestHost::Request("{@gdl:b}"));  // read but not valid
    read.Add(elem, dict);
    // A null element gives 0 even though the dictionary now holds values for another one.
    EXPECT_EQ(SpecRule_ListMissingReads(rule, APINULLGuid, read, missing), 0u);
    // Of the four keys, "{@gdl:a}" is valid, the formula and the count "1" are skipped, and
    // "{@gdl:b}" is present but not valid. That leaves one, so being in the dictionary is not
    // enough to count as read.
    EXPECT_EQ(SpecRule_ListMissingReads(rule, elem, read, missing), 1u);
    EXPECT_EQ(Strs(missing), V{"{@gdl:b}"});
}

}  // namespace
