// Remembered rule readings: a description shared by elements of other types, switches, value
// types and links reads for each as it would alone, and a run follows the descriptions it finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "PropertyCache.hpp"
#include "Sync.hpp"
#include "SyncRuleParser.hpp"
#include "SyncSettings.hpp"

namespace {

// Fixed GUIDs let the tests below name the same group, property and elements in plain C++ strings.
// Two objects and one wall are enough to vary the element with its type kept (O-1, O-2) and the
// type as well (W-1).
const char* const Project = R"({
  "format": "quillmark-project", "version": 1,
  "propertyGroups": [{"guid": "63000000-0000-4000-8000-000000000001", "name": "Common",
    "properties": [{"guid": "63000000-0000-4000-8000-000000000011", "name": "Mark", "type": "real"}]}],
  "elements": [
    {"guid": "63000000-0000-4000-8000-000000000051", "type": "Object", "id": "O-1"},
    {"guid": "63000000-0000-4000-8000-000000000052", "type": "Wall", "id": "W-1"},
    {"guid": "63000000-0000-4000-8000-000000000053", "type": "Object", "id": "O-2"}
  ]
})";

// Lower case, because this is the key that "Property:Sync_GUID parent" in a rule turns into; a
// link stored under any other spelling would leave the GUID rules unresolved.
const char* const LinkKey = "{@property:sync_guid parent}";

std::string Text(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

// Parses are compared as text, so a field that is not written out here can differ without any test
// noticing. A new field of ParamValue that a parse fills belongs in this string.
std::string Describe(const ParamValue& p)
{
    return p.rawName.ToUtf8() + "@" + Text(p.fromGuid) + " t" + std::to_string(p.type) + " e" +
           std::to_string(p.elemType) + " '" + p.val.uniStringValue.ToUtf8() + "' f" +
           p.val.formatstring.formatText.ToUtf8();
}

// Everything a parse hands on, element GUIDs included.
std::string Describe(bool planned, bool hasSub, const GS::Array<WriteData>& writes, const ParamDictByElement& toRead)
{
    // The return value and the sub flag come first, so two parses that plan no writes and register
    // nothing still differ when one of them reports something else.
    std::string out = std::string(planned ? "planned" : "none") + (hasSub ? " sub" : "");
    for (const WriteData& w : writes) {
        out += "\n  " + Text(w.guidFrom) + " " + Describe(w.paramFrom) + " > " + Text(w.guidTo) + " " +
               Describe(w.paramTo) + " fmt" + w.formatstring.formatText.ToUtf8() + " ign";
        for (const GS::UniString& v : w.ignorevals) out += "," + v.ToUtf8();
        out += std::string(w.ignoreEmpty ? " E" : "") + (w.ignoreTrimEmpty ? " T" : "") +
               (w.ignoreDefault ? " D" : "") + (w.toSub ? " toSub" : "") + (w.fromSub ? " fromSub" : "");
    }
    // What is registered for reading is listed per element, since a reading reused for O-2 could
    // plan the right writes and still ask for the values of O-1.
    for (const auto& element : toRead)
        for (const auto& entry : element.value)
            out += "\n  read " + Text(element.key) + " " + entry.key.ToUtf8() + " " + Describe(entry.value);
    return out;
}

// Link values as the parser takes them: a null target gives an empty dictionary, an element
// without links, and anything else gives one valid text value under LinkKey.
ParamDict Links(const char* target)
{
    ParamDict links;
    if (target == nullptr) return links;
    ParamValue link;
    link.rawName = LinkKey;
    link.isValid = true;
    link.val.type = API_PropertyStringValueType;
    link.val.uniStringValue = target;
    links.Add(LinkKey, link);
    return links;
}

class SyncRuleMemoTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        LoadText(Project);
        API_PropertyGroup group;
        group.guid = APIGuidFromString("63000000-0000-4000-8000-000000000001");
        group.name = "Common";
        // The cache is filled by hand, because the parser builds the definition's key from its
        // group's name and these tests parse without refreshing the cache first.
        PropertyCache& cache = PropertyCache::Instance();
        cache.propertyGroups.Add(group.guid, group);
        cache.groupsRead = cache.groupsOk = cache.groupsComplete = true;
    }

    // The element's own text of "S/B"; "-" when it has none.
    static std::string ValueOfB(const char* elemId)
    {
        API_Property property;
        const API_Guid definition = APIGuidFromString("63000000-0000-4000-8000-000000000021");
        // A failed read and a default value both give "-", so an element that was never written
        // looks the same whether or not it has the property.
        if (ACAPI_Element_GetPropertyValue(Id(elemId), definition, property) != NoError || property.isDefault)
            return "-";
        return property.value.singleVariant.variant.uniStringValue.ToUtf8();
    }
};

// Each call is compared with the same call on an empty memo, after calls that share its
// description but differ in one input each, so that a memo keyed too coarsely or stamping the
// wrong element shows.
TEST_F(SyncRuleMemoTest, SharedDescriptionReadsAsItWouldAlone)
{
    // The inputs that vary between calls besides the description. An input added to ParseSyncRule
    // that can change a reading needs a field here and a row that differs in it.
    struct Context {
        const char* element;
        Int32 type;
        bool sync, correction, classification;
        API_PropertyValueType valueType;
        const char* link;
    };
    // Link targets of both types, because a GUID rule is read by the type of the linked element
    // and not by that of the element carrying the rule.
    const char* const O2 = "63000000-0000-4000-8000-000000000053";
    const char* const W1 = "63000000-0000-4000-8000-000000000052";
    // The first row is the base. The later ones change the element, the type, a switch, the value
    // type or the link, and the last two repeat the O-2 and W-1 rows with a link added, so each
    // has a near twin that a coarse key would confuse it with.
    const Context contexts[] = {
        {"O-1", API_ObjectID, true, true, true, API_PropertyRealValueType, nullptr},
        {"O-2", API_ObjectID, true, true, true, API_PropertyRealValueType, nullptr},
        {"W-1", API_WallID, true, true, true, API_PropertyRealValueType, nullptr},
        {"O-1", API_ObjectID, false, true, true, API_PropertyRealValueType, nullptr},
        {"O-1", API_ObjectID, false, false, true, API_PropertyRealValueType, nullptr},
        {"O-1", API_ObjectID, true, true, false, API_PropertyRealValueType, nullptr},
        {"O-1", API_ObjectID, true, true, true, API_PropertyStringValueType, nullptr},
        {"O-1", API_ObjectID, true, true, true, API_PropertyRealValueType, O2},
        {"O-2", API_ObjectID, true, true, true, API_PropertyRealValueType, W1},
        {"W-1", API_WallID, true, true, true, API_PropertyRealValueType, O2},
    };
    // Each text takes a different way through the parser: ignore lists, forced directions,
    // formulas, sub rules, layers, stories and GUID links. Only the last one, two literals joined
    // by the compiler, depends on the link column.
    const char* const descriptions[] = {
        "Sync_from{Width} Sync_to{Property:Common/Area; empty; def; \"N/A\"}",
        "Sync_to{symb_pos_x} Sync_to{Class:C; Done} Sync_from{Coord:north_dir}",
        "Sync_from{Name; \"<%Width% * 2>\".1mm}",
        "Sync_from_sub{Width} Sync_to_sub{Property:Common/Area}",
        "Sync_from{Material:Layers,all; \"%Name% {@property:th}\"}",
        "Sync_from{Story:level; Property:Floor} Sync_from{Width; sum}",
        "Sync_from_GUID{Property:Sync_GUID parent; Property:Name} Sync_from{Property:Common/Area} "
        "Sync_to_GUID{Property:Sync_GUID parent; Width}",
    };

    // GUID, group and name of the definition are the same in every call, so they cannot tell two
    // readings apart. The output containers are new each time, so nothing of an earlier call gets
    // into the text.
    const auto parse = [](const char* description, const Context& c) {
        API_PropertyDefinition definition;
        definition.guid = APIGuidFromString("63000000-0000-4000-8000-000000000011");
        definition.groupGuid = APIGuidFromString("63000000-0000-4000-8000-000000000001");
        definition.name = "Mark";
        definition.valueType = c.valueType;
        definition.description = description;
        GS::Array<WriteData> writes;
        ParamDictByElement toRead;
        bool hasSub = false;
        const bool planned = ParseSyncRule(Id(c.element), c.type, definition, writes, toRead, hasSub, c.sync,
                                           c.correction, c.classification, Links(c.link));
        return Describe(planned, hasSub, writes, toRead);
    };

    std::vector<std::string> alone;
    for (const char* description : descriptions)
        for (const Context& c : contexts) {
            // Clearing before every single parse makes the expected text independent of the calls
            // before it.
            ClearSyncRuleCache();
            alone.push_back(parse(description, c));
        }

    // Drops what the last expected parse left behind, so the first round starts empty and fills up
    // as the contexts follow one another.
    ClearSyncRuleCache();
    // The second round finds every reading remembered.
    for (int round = 0; round < 2; ++round) {
        // The loops run in the order in which the expected texts were stored, so the index is
        // description * 10 + context: the third context of the second description is compared with
        // alone[12]. It starts again at 0 for the second round.
        size_t i = 0;
        for (const char* description : descriptions)
            for (const Context& c : contexts) {
                SCOPED_TRACE(std::string(description) + " / " + c.element + " round " + std::to_string(round));
                EXPECT_EQ(parse(description, c), alone[i++]);
            }
    }
    // The contexts do change the readings, or the comparison would prove nothing.
    EXPECT_NE(alone[0], alone[1]);  // another element
    EXPECT_NE(alone[0], alone[2]);  // a wall has no GDL parameters
}

// One wall and one object share the rule; between the runs the description of the same
// definition (same GUID) changes.
std::string RunProject(const char* description)
{
    // The description is pasted into the JSON as it is, so it must not contain quotes or
    // backslashes. B keeps its fixed GUID whatever the description says, and ValueOfB looks it up
    // by that GUID.
    return std::string(R"({
  "format": "quillmark-project", "version": 1,
  "propertyGroups": [{"name": "S", "properties": [
    {"name": "F", "description": "Sync_flag", "type": "boolean"},
    {"name": "A", "type": "text"},
    {"name": "C", "type": "text"},
    {"guid": "63000000-0000-4000-8000-000000000021", "name": "B", "description": ")") +
           description + R"(", "type": "text"}]}],
  "elements": [
    {"type": "Wall", "id": "W", "properties": {"S/F": true, "S/A": "wa", "S/C": "wc"}},
    {"type": "Object", "id": "O", "properties": {"S/F": true, "S/A": "oa", "S/C": "oc"}},
    {"type": "Wall", "id": "Off", "properties": {"S/F": false, "S/A": "xa", "S/C": "xc"}}
  ]
})";
}

TEST_F(SyncRuleMemoTest, RunFollowsTheDescriptionItFinds)
{
    struct Case {
        const char* description;
        const char* wall;
        const char* object;
    };
    // A and C hold different texts on every element, so the source that was used shows in the
    // result: if the first reading were reused in the second run, the wall would get "wa" instead
    // of "wc".
    const Case runs[] = {
        {"Sync_from{Property:S/A}", "wa", "oa"},
        {"Sync_from{Property:S/C}", "wc", "oc"},
    };
    SyncSettings settings;
    settings.SetSyncMon(false);
    // The rule cache is not cleared between the runs here; that the second run reads the new
    // description is what is being tested.
    for (const Case& run : runs) {
        SCOPED_TRACE(run.description);
        LoadText(RunProject(run.description));
        // Comes after each load and before the run, so that SyncAll works with the definitions of
        // the project just loaded.
        UpdatePropertyCache();
        SyncAll(settings);
        EXPECT_EQ(ValueOfB("W"), run.wall);
        EXPECT_EQ(ValueOfB("O"), run.object);
        // "Off" has both source texts filled in, so "-" can only come from its flag being false
        // and not from a source without a value.
        EXPECT_EQ(ValueOfB("Off"), "-");
    }
}

}  // namespace
