// The selection and what belongs to it, rule definitions found on the selection, and the
// editability checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Elements.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "RelatedElements.hpp"
#include "SyncSettings.hpp"

namespace {

using Ids = std::vector<std::string>;

// The families are on by default, so a test names only what it turns off. With braces the order is
// walls, windows and doors, objects, curtain walls.
struct Toggles {
    bool wallS = true, widoS = true, objS = true, cwallS = true;
};

SyncSettings Settings(Toggles t = {})
{
    SyncSettings settings;
    settings.SetWallS(t.wallS);
    settings.SetWidoS(t.widoS);
    settings.SetObjS(t.objS);
    settings.SetCwallS(t.cwallS);
    return settings;
}

// There is no common set-up here. The tests use two different projects, and each test loads the
// one it needs first.
class RelatedElementsTest : public TestHost::AddOnTest {
protected:
    // The order of the GUIDs is kept, so comparing with an expected list checks the order too. A
    // GUID that is not in the project turns into a question mark and shows up in the failure text
    // instead of crashing the test.
    static Ids IdsOf(const GS::Array<API_Guid>& guids)
    {
        Ids ids;
        for (const API_Guid& guid : guids) {
            const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), guid);
            ids.push_back(element != nullptr ? element->id.ToUtf8() : "?");
        }
        return ids;
    }

    // Starts with an empty array on each call, so the result holds only what this one element
    // brings in.
    static Ids Related(const char* id, const SyncSettings& settings, bool rooms, bool openings)
    {
        GS::Array<API_Guid> guids;
        GetRelationsElementByGuid(Id(id), settings, guids, rooms, openings);
        return IdsOf(guids);
    }

    // The selection is set in the order given, which the tests rely on when they compare the order
    // of the result.
    static void Select(std::initializer_list<const char*> ids)
    {
        std::vector<API_Guid> guids;
        for (const char* id : ids) guids.push_back(Id(id));
        Host::SetSelection(guids);
    }

    static size_t Count(const std::string& text, const std::string& part) { return TestHost::Occurrences(text, part); }
};

// Two things decide the result: the family toggles in the settings and the two flags of the call.
// The rows vary one at a time to show which of them matters for which element type.
TEST_F(RelatedElementsTest, RelatedElementsByTypeTogglesAndFlags)
{
    Load("element_records.json");
    Toggles noWido;
    noWido.widoS = false;
    Toggles noCwall;
    noCwall.cwallS = false;
    // Leaves objects as the only family that is on. The next set is its exact opposite, so a zone
    // can be tested from both sides.
    Toggles onlyObj{false, false, true, false};
    Toggles allButObj{true, true, false, true};
    struct Case {
        const char* what;
        const char* id;
        Toggles toggles;
        bool rooms;
        bool openings;
        Ids expected;
    };
    // Windows and doors give their zones even with the room flag off, but a panel needs it: CWP-1
    // gives CW-1 without the flag and Z-2 followed by CW-1 with it. A toggle outweighs the flags,
    // since with curtain walls off the same panel gives nothing although both flags are on. Column
    // segments also depend on the curtain wall toggle.
    const Case cases[] = {
        {"wall gives its openings, no zones", "W-1", {}, true, true, {"WI-1", "D-1"}},
        {"wall without the openings flag", "W-1", {}, true, false, {}},
        {"wall with windows off", "W-1", noWido, true, true, {}},
        {"window gives its zones without the room flag", "WI-1", {}, false, false, {"Z-1"}},
        {"door gives both zones", "D-1", {}, false, false, {"Z-1", "Z-2"}},
        {"door with windows off", "D-1", noWido, true, true, {}},
        {"window in a curtain wall gives its owner once", "WI-CW", {}, false, false, {"CW-1"}},
        {"panel without the room flag", "CWP-1", {}, false, false, {"CW-1"}},
        {"panel with the room flag", "CWP-1", {}, true, false, {"Z-2", "CW-1"}},
        {"panel with curtain walls off", "CWP-1", noCwall, true, true, {}},
        {"zone contents in type order", "Z-1", {}, true, false, {"O-1", "ST-1", "W-1"}},
        {"zone with objects only", "Z-1", onlyObj, true, false, {"O-1", "ST-1"}},
        {"zone without the room flag", "Z-1", {}, false, true, {}},
        {"zone with objects off", "Z-1", allButObj, true, true, {}},
        {"stair alone", "ST-1", {}, true, true, {}},
        {"column segments", "C-1", {}, false, false, {"CS-1", "CS-2"}},
        {"column segments need curtain walls on", "C-1", noCwall, true, true, {}},
        {"curtain wall parts", "CW-1", {}, false, false, {"CWP-1"}},
        {"object", "O-1", {}, true, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Related(c.id, Settings(c.toggles), c.rooms, c.openings), c.expected) << c.what;
}

TEST_F(RelatedElementsTest, SelectionWithRelatedElementsHasNoDuplicates)
{
    Load("element_records.json");
    const SyncSettings settings = Settings();
    // The window is both selected and an opening of the selected wall, so it would come up twice
    // if duplicates were kept.
    Select({"W-1", "WI-1", "CW-1"});
    // Elements brought in by others are not expanded in turn. D-1 arrives through the wall, and
    // its second zone, Z-2, is missing from the result; Z-1 is there because the selected window
    // gives it. Related elements follow the element that brought them in.
    EXPECT_EQ(IdsOf(GetSelectedElements(false, false, settings, true, true, true, true)),
              (Ids{"W-1", "WI-1", "D-1", "Z-1", "CW-1", "CWP-1"}));
    // With the four flags off, the selection comes back unchanged even though the settings allow
    // each family.
    EXPECT_EQ(IdsOf(GetSelectedElements(false, false, settings, false, false, false, false)),
              (Ids{"W-1", "WI-1", "CW-1"}));
    // The curtain-wall flag alone opens curtain walls only.
    EXPECT_EQ(IdsOf(GetSelectedElements(false, false, settings, false, true, true, true)),
              (Ids{"W-1", "WI-1", "CW-1", "CWP-1"}));
    EXPECT_TRUE(Host::GetAlerts().empty());
}

// Nothing is selected after loading. The first argument decides whether the user is told about it,
// while the returned array is empty either way.
TEST_F(RelatedElementsTest, EmptySelectionAlertsOnlyWhenAsked)
{
    Load("element_records.json");
    EXPECT_TRUE(GetSelectedElements(false, false, Settings(), true, true, true, true).IsEmpty());
    // Checked before the second call, so the single alert counted below can only come from that
    // call.
    EXPECT_TRUE(Host::GetAlerts().empty());
    EXPECT_TRUE(GetSelectedElements(true, false, Settings(), true, true, true, true).IsEmpty());
    const std::vector<Host::Alert> alerts = Host::GetAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].text, "Elements are locked or not reserved");
}

// The second argument filters by editability. The call without it proves that the locked element
// really was selected and that the filter removed it.
TEST_F(RelatedElementsTest, EditableOnlySelectionLeavesLockedElementsOut)
{
    Load("selection_rules.json");
    Select({"N-1", "LOCKED", "N-2"});
    EXPECT_EQ(IdsOf(GetSelectedElements(false, true, Settings(), false, false, false, false)), (Ids{"N-1", "N-2"}));
    EXPECT_EQ(IdsOf(GetSelectedElements(false, false, Settings(), false, false, false, false)),
              (Ids{"N-1", "LOCKED", "N-2"}));
}

// Three entry points answer the same question from a GUID, from a GUID with the type returned, and
// from a header. Each row holds them to the same answer.
TEST_F(RelatedElementsTest, EditabilityRefusals)
{
    Load("selection_rules.json");
    Toggles noObj;
    noObj.objS = false;
    struct Case {
        const char* what;
        API_Guid guid;
        Toggles toggles;
        bool checkType;
        bool editable;
    };
    // The family toggle matters only when the type check is on: N-1 with objects off is refused
    // with the check and accepted without it. An element that belongs to no family is refused by
    // the check even though each toggle is on. Locked and hotlinked elements are refused without
    // it.
    const Case cases[] = {
        {"plain object", Id("N-1"), {}, true, true},
        {"null GUID", APINULLGuid, {}, false, false},
        {"unknown element", APIGuidFromString("79000000-0000-4000-8000-000000000009"), {}, false, false},
        {"locked", Id("LOCKED"), {}, false, false},
        {"from a hotlink", Id("HOT"), {}, false, false},
        {"family switched off", Id("N-1"), noObj, true, false},
        {"family ignored without the type check", Id("N-1"), noObj, false, true},
        {"no family at all", Id("SECT"), {}, true, false},
    };
    for (const Case& c : cases) {
        const SyncSettings settings = Settings(c.toggles);
        // Starts as a type that no editable row has, so a match below shows that the function
        // filled it in.
        API_ElemTypeID type = API_ZombieElemID;
        EXPECT_EQ(IsElementEditableWithType(c.guid, settings, c.checkType, type), c.editable) << c.what;
        if (c.editable) {
            EXPECT_EQ(type, API_ObjectID) << c.what;
        }
        EXPECT_EQ(IsElementEditable(c.guid, settings, c.checkType), c.editable) << c.what;
        API_Elem_Head head;
        head.guid = c.guid;
        // The header check needs a filled head, so a row whose GUID yields none ends here. The two
        // GUID-based checks above have already covered it.
        if (ACAPI_Element_GetHeader(&head) != NoError) continue;
        EXPECT_EQ(IsElementHeadEditable(head, settings, c.checkType), c.editable) << c.what;
    }
}

// The array is both input and output. With one element given, the rule found on it replaces the
// array by the elements that carry the rule, here eleven of them.
TEST_F(RelatedElementsTest, RuleOnOneSelectedElementAppliesToEveryCarrier)
{
    Load("selection_rules.json");
    GS::Array<API_Guid> guids = {Id("N-1")};
    RuleDefinitions definitions;
    ASSERT_TRUE(GetRulesFromSelection(guids, definitions, "Renum_flag", true));
    ASSERT_EQ(definitions.GetSize(), 1u);
    EXPECT_EQ(definitions.begin()->value.name, "Pos");
    EXPECT_EQ(IdsOf(guids), (Ids{"N-1", "N-2", "N-3", "N-4", "N-5", "N-6", "N-7", "N-8", "N-9", "N-10", "N-11"}));

    const std::string report = Host::GetReportText();
    // Each broken rule is reported once and not once per carrier. The count of two error marks
    // below rules out further errors of another kind.
    EXPECT_EQ(Count(report, "Unclosed Check the closing bracket, there should be }"), 1u) << report;
    EXPECT_EQ(Count(report, "Unopened Check the opening bracket, there should be {"), 1u) << report;
    EXPECT_EQ(Count(report, "!! ERROR !!"), 2u) << report;
}

TEST_F(RelatedElementsTest, RulesFromSeveralElementsKeepTheSelection)
{
    Load("selection_rules.json");
    // N-1 appears twice on purpose. With several elements the array is kept and not extended to
    // other carriers, but the repeated entry is dropped.
    GS::Array<API_Guid> guids = {Id("N-1"), Id("L-1"), Id("N-1")};
    RuleDefinitions definitions;
    ASSERT_TRUE(GetRulesFromSelection(guids, definitions, "Renum_flag", false));
    EXPECT_EQ(IdsOf(guids), (Ids{"N-1", "L-1"}));
    // Without the bracket check the broken rules count too; the keyword's case matters.
    EXPECT_EQ(definitions.GetSize(), 3u);
    EXPECT_EQ(Host::GetReportText().find("bracket"), std::string::npos);

    // An element without a rule gives false and leaves the array as it was, although a single
    // element would be extended to the carriers if a rule were found.
    GS::Array<API_Guid> loose = {Id("L-1")};
    RuleDefinitions none;
    EXPECT_FALSE(GetRulesFromSelection(loose, none, "Renum_flag", true));
    EXPECT_EQ(IdsOf(loose), (Ids{"L-1"}));
}

// The failed lookup has to leave a trace in the report, since the return value alone does not tell
// why no rule was found.
TEST_F(RelatedElementsTest, RuleLookupOnElementWithoutDefinitionsIsReported)
{
    Load("selection_rules.json");
    RuleDefinitions definitions;
    EXPECT_FALSE(GetRuleFromSelected(Id("BARE"), definitions, "Renum_flag", true));
    EXPECT_NE(Host::GetReportText().find("GetRuleFromSelected: PropertyDefinition empty"), std::string::npos)
        << Host::GetReportText();
}

TEST_F(RelatedElementsTest, SectionElementParent)
{
    Load("selection_rules.json");
    API_Guid parent;
    API_ElemTypeID type = API_ZombieElemID;
    GetParentGUIDSectElem(Id("SECT"), parent, type);
    EXPECT_EQ(parent, Id("WALL"));
    EXPECT_EQ(type, API_WallID);

    // Both outputs still hold the wall from the first call. The null GUID and the empty type
    // therefore prove that a failed lookup resets them instead of leaving old values behind.
    GetParentGUIDSectElem(Id("SECT-ALONE"), parent, type);
    EXPECT_EQ(parent, APINULLGuid);
    EXPECT_EQ(type, API_ZombieElemID);
    EXPECT_NE(Host::GetReportText().find("GetParentGUIDSectElem: ACAPI_Element_Get"), std::string::npos);
}

TEST_F(RelatedElementsTest, FavouriteNamesOfOneType)
{
    Load("element_records.json");
    struct Case {
        API_ElemTypeID type;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {API_WallID, {"Plaster 20", "Tiles 10"}},
        {API_ObjectID, {"Skirting"}},
        {API_DoorID, {}},
    };
    for (const Case& c : cases) {
        // Starts at a value that is not a possible count, so a type without favourites has to set
        // it to 0 itself. Having none is not an error: the call still returns NoError.
        short count = -1;
        GS::Array<GS::UniString> names;
        EXPECT_EQ(GetFavoriteNamesByType(c.type, count, names), NoError);
        EXPECT_EQ(count, static_cast<short>(c.names.size()));
        std::vector<std::string> got;
        // Converted to plain strings so that names and their order can be compared with the table
        // in one step.
        for (const GS::UniString& name : names) got.push_back(name.ToUtf8());
        EXPECT_EQ(got, c.names);
    }
}

}  // namespace
