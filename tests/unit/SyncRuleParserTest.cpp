// Sync rules of a description turned into planned transfers: directions, sub rules, the
// rule split, GUID rules resolved through the element's link values, and what is registered
// for reading.
#include <gtest/gtest.h>

#include <string>

#include "API/Elements.hpp"
#include "AddOnTest.hpp"
#include "PropertyCache.hpp"
#include "SyncRuleParser.hpp"

namespace {

// O-1 carries the rules, while O-2 and W-1 serve as link targets of either type. The GUID ending
// in ff is left unused on purpose for the case of a link to no element.
const char* const Project = R"({
  "format": "quillmark-project", "version": 1,
  "propertyGroups": [{"guid": "61000000-0000-4000-8000-000000000001", "name": "Common",
    "properties": [{"guid": "61000000-0000-4000-8000-000000000011", "name": "Mark", "type": "real"}]}],
  "elements": [
    {"guid": "61000000-0000-4000-8000-000000000051", "type": "Object", "id": "O-1"},
    {"guid": "61000000-0000-4000-8000-000000000052", "type": "Wall", "id": "W-1"},
    {"guid": "61000000-0000-4000-8000-000000000053", "type": "Object", "id": "O-2"}
  ]
})";

// Group and name of the definition in lower case, the form in which the parser writes property
// keys.
const char* const MarkKey = "{@property:common/mark}";
const char* const O2 = "61000000-0000-4000-8000-000000000053";
const char* const W1 = "61000000-0000-4000-8000-000000000052";

// All on by default, so a test turns off just the switch it is about.
struct Switches {
    bool sync = true;
    bool correction = true;
    bool classification = true;
};

// Parse leaves its results in the members, and Writes, Registered and the tests read them from
// there, so they describe the latest Parse only.
class SyncRuleParserTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        LoadText(Project);
        // Can be looked up only once the project is loaded.
        element = Id("O-1");
        // The group as a cache refresh leaves it, for the definition's key.
        API_PropertyGroup group;
        group.guid = APIGuidFromString("61000000-0000-4000-8000-000000000001");
        group.name = "Common";
        PropertyCache& cache = PropertyCache::Instance();
        cache.propertyGroups.Add(group.guid, group);
        cache.groupsRead = cache.groupsOk = cache.groupsComplete = true;
    }

    // The element is O-1 whatever the type says; passing API_WallID makes the parser treat it as a
    // wall, with no wall needed.
    bool Parse(const char* description, Int32 type = API_ObjectID, Switches s = {}, const ParamDict& links = {})
    {
        API_PropertyDefinition definition;
        definition.guid = APIGuidFromString("61000000-0000-4000-8000-000000000011");
        definition.groupGuid = APIGuidFromString("61000000-0000-4000-8000-000000000001");
        definition.name = "Mark";
        definition.valueType = API_PropertyRealValueType;
        definition.description = description;
        // The results are emptied before each parse, so tables of cases can call this in a loop
        // without one case seeing the writes of another. References into them end here too.
        writes.Clear();
        toRead.Clear();
        hasSub = false;
        return ParseSyncRule(element, type, definition, writes, toRead, hasSub, s.sync, s.correction,
                             s.classification, links);
    }

    // Where each write goes: "E" the element, "0" null, "L" the linked element.
    std::string Who(const API_Guid& guid) const
    {
        // Any GUID that is neither the element's nor null counts as "L", so the letter does not
        // prove which element was linked; the GUID test compares that separately.
        if (guid == element) return "E";
        if (guid == APINULLGuid) return "0";
        return "L";
    }

    // from-element:key > to-element:key, with "sub" marks, one per write joined by " / ".
    std::string Writes() const
    {
        // For O-1 with "Sync_to_sub{Width}" this gives "E:{@property:common/mark} > 0:{@gdl:width}
        // toSub". The order of the writes is kept, so the tests also fix that rules are planned in
        // the order of the text.
        std::string out;
        for (const WriteData& w : writes) {
            if (!out.empty()) out += " / ";
            out += Who(w.guidFrom) + ":" + w.paramFrom.rawName.ToUtf8() + " > " + Who(w.guidTo) + ":" +
                   w.paramTo.rawName.ToUtf8();
            if (w.toSub) out += " toSub";
            if (w.fromSub) out += " fromSub";
        }
        return out;
    }

    bool Registered(const API_Guid& guid, const char* key) const
    {
        // False both when nothing is registered for the element and when only this key is missing.
        const ParamDict* dict = toRead.GetPtr(guid);
        return dict != nullptr && dict->ContainsKey(key);
    }

    API_Guid element;
    GS::Array<WriteData> writes;
    ParamDictByElement toRead;
    bool hasSub = false;
};

TEST_F(SyncRuleParserTest, DirectionsAndRuleSplit)
{
    const std::string m = MarkKey;
    struct Case {
        const char* description;
        Int32 type;
        std::string writes;
        bool hasSub;
    };
    // Line breaks and tabs vanish even inside words, so "Sync_fr\r\nom" is still an opener and
    // "Wid\tth" is Width. One "Sync_" anywhere in the text is enough for a bare "from{Width}" to
    // be read as a rule, but without any it is plain text. Sub rules have null for the element on
    // the sub side, as "0" shows.
    const Case cases[] = {
        {"Sync_from{Property:Common/Area}", API_ObjectID, "E:{@property:common/area} > E:" + m, false},
        {"Sync_to{Width}", API_ObjectID, "E:" + m + " > E:{@gdl:width}", false},
        {"Sync_to_sub{Width}", API_ObjectID, "E:" + m + " > 0:{@gdl:width} toSub", true},
        {"Sync_from_sub{Width}", API_ObjectID, "0:{@gdl:width} > E:" + m + " fromSub", true},
        {"Sync_from {Property:A}", API_ObjectID, "E:{@property:a} > E:" + m, false},
        {"Sync_fr\r\nom\t  {Wid\tth}", API_ObjectID, "E:{@gdl:width} > E:" + m, false},
        {"Note Sync_from{Width} and Sync_to{Height} end", API_ObjectID,
         "E:{@gdl:width} > E:" + m + " / E:" + m + " > E:{@gdl:height}", false},
        {"from{Width} Sync_to{Height}", API_ObjectID,
         "E:{@gdl:width} > E:" + m + " / E:" + m + " > E:{@gdl:height}", false},
        // A forced direction wins over the opener.
        {"Sync_to{IFC:GlobalId}", API_ObjectID, "E:{@ifc:globalid} > E:" + m, false},
        // Nothing: a flag property, no "Sync_", no braces, a rule no kind reads, a GDL rule on a wall.
        {"Sync_flag Sync_from{Width}", API_ObjectID, "", false},
        {"from{Width}", API_ObjectID, "", false},
        {"Sync_from Width", API_ObjectID, "", false},
        {"Sync_from{Foo:Bar}", API_ObjectID, "", false},
        {"Sync_from{Width}", API_WallID, "", false},
        {"", API_ObjectID, "", false},
    };
    for (const Case& c : cases) {
        // In this table a parse succeeds exactly when it plans a write. That is not a general
        // rule: the correction flag succeeds without one.
        EXPECT_EQ(Parse(c.description, c.type), !c.writes.empty()) << c.description;
        EXPECT_EQ(Writes(), c.writes) << c.description;
        EXPECT_EQ(hasSub, c.hasSub) << c.description;
        for (const WriteData& w : writes) {
            // A source on a sub-element has no GUID yet at this point, while every other source
            // must name the element it is read from.
            EXPECT_EQ(w.paramFrom.fromGuid == APINULLGuid, w.fromSub) << c.description;
            // A target on a sub-element is left out for the same reason, as it has no element to
            // compare with.
            if (!w.toSub) {
                EXPECT_EQ(w.paramTo.fromGuid, element) << c.description;
            }
        }
    }
}

TEST_F(SyncRuleParserTest, IgnoreListFormatAndSwitches)
{
    // Of the four words after the rule, three turn into flags and only the quoted one stays a
    // value to ignore, in lower case. The ".2m" at the end of the name is taken off as the format
    // and gives 2 decimals.
    ASSERT_TRUE(Parse("Sync_from{Property:Area.2m; empty; trim_empty; def; \"N/A\"}"));
    ASSERT_EQ(writes.GetSize(), 1u);
    // Valid until the next Parse, which clears the array, so the checks on it come before the
    // switch is tried.
    const WriteData& w = writes[0];
    EXPECT_TRUE(w.ignoreEmpty && w.ignoreTrimEmpty && w.ignoreDefault);
    ASSERT_EQ(w.ignorevals.GetSize(), 1u);
    EXPECT_EQ(w.ignorevals[0].ToUtf8(), "n/a");
    EXPECT_EQ(w.formatstring.decimals, 2);

    Switches off;
    off.sync = false;
    EXPECT_FALSE(Parse("Sync_from{Width}", API_ObjectID, off));
    // With the sync switch off, the Width rule is dropped and the coordinate rule stays: the parse
    // still succeeds, with one write instead of two.
    EXPECT_TRUE(Parse("Sync_to{symb_pos_x} Sync_from{Width}", API_ObjectID, off));
    EXPECT_EQ(Writes(), std::string("E:") + MarkKey + " > E:{@coord:symb_pos_x}");
}

TEST_F(SyncRuleParserTest, CorrectionFlagOnlyRegistersItself)
{
    // The flag takes over the whole description: the Width rule after it is neither planned nor
    // registered, which the count of 1 below confirms.
    EXPECT_TRUE(Parse("Sync_correct_flag Sync_from{Width}"));
    EXPECT_TRUE(writes.IsEmpty());
    ASSERT_TRUE(Registered(element, "{@property:sync_correct_flag}"));
    const ParamValue& flag = toRead.Get(element).Get("{@property:sync_correct_flag}");
    EXPECT_EQ(flag.fromGuid, element);
    EXPECT_EQ(toRead.Get(element).GetSize(), 1u);
}

TEST_F(SyncRuleParserTest, DependenciesRegistered)
{
    // The north direction is worked out from a global value, so that value has to be registered
    // along with the rule or it would not be read.
    ASSERT_TRUE(Parse("Sync_from{Coord:north_dir}"));
    EXPECT_TRUE(Registered(element, "{@glob:glob_north_dir}"));

    // The part after "level" can be a property, which must then be read first, or a plain number
    // such as 2, which leaves nothing to register.
    ASSERT_TRUE(Parse("Sync_from{Story:level; Property:Floor}"));
    EXPECT_TRUE(Registered(element, "{@property:floor}"));
    ASSERT_TRUE(Parse("Sync_from{Story:level; 2}"));
    EXPECT_EQ(toRead.Get(element).GetSize(), 0u);

    // The text between the quotes replaces the value. "%Width%" is registered as a parameter and
    // rewritten to its key inside the formula, and the angle brackets stay for the later
    // calculation. The source's type becomes real because of the formula, although Name itself is
    // a text.
    ASSERT_TRUE(Parse("Sync_from{Name; \"<%Width% * 2>\".1mm}"));
    EXPECT_TRUE(Registered(element, "{@gdl:width}"));
    EXPECT_EQ(writes[0].paramFrom.type, API_PropertyRealValueType);
    EXPECT_EQ(writes[0].paramFrom.val.uniStringValue.ToUtf8(), "<{@gdl:width} * 2>");

    // Every bare name in the list is registered and the numbers are not. That includes the file
    // name, which without quotes is taken for a parameter called "table.csv".
    ASSERT_TRUE(Parse("Sync_from{File:lookup; table.csv, 3, Code, 2, Kind, 4}"));
    // A name in braces is a GDL parameter like any bare name.
    EXPECT_TRUE(Registered(element, "{@gdl:code}"));
    EXPECT_TRUE(Registered(element, "{@gdl:kind}"));
    EXPECT_TRUE(Registered(element, "{@gdl:table.csv}"));
    // A quoted file name is a name, not a reference.
    ASSERT_TRUE(Parse("Sync_from{File:lookup; \"table.csv\", 3, Code}"));
    EXPECT_TRUE(Registered(element, "{@gdl:code}"));
    // Just Code: with the file name quoted, one entry is left.
    EXPECT_EQ(toRead.Get(element).GetSize(), 1u);

    // References in the layer template are registered, and with them the numbered names from 0 to
    // 19. Checking both ends catches a range that is one short.
    ASSERT_TRUE(Parse("Sync_from{Material:Layers,all; \"%Name% {@property:th}\"}"));
    EXPECT_TRUE(Registered(element, "{@property:name}"));
    EXPECT_TRUE(Registered(element, "{@property:sync_name0}"));
    EXPECT_TRUE(Registered(element, "{@property:sync_name19}"));
    EXPECT_TRUE(Registered(element, "{@property:buildingmaterialproperties/quill_mark_kzap}"));
}

// The key and the valid flag can be chosen, so a test can offer a link under another name or one
// whose value could not be read.
ParamDict Links(const char* key, const char* text, bool valid = true)
{
    ParamValue link;
    link.rawName = key;
    link.isValid = valid;
    link.val.type = API_PropertyStringValueType;
    link.val.uniStringValue = text;
    ParamDict links;
    links.Add(key, link);
    return links;
}

TEST_F(SyncRuleParserTest, GuidRulesResolvedThroughLinkValues)
{
    const char* const parent = "{@property:sync_guid parent}";
    const std::string m = MarkKey;
    struct Case {
        const char* description;
        ParamDict links;
        std::string writes;
    };
    // The type passed in is always that of an object, so when Width gives nothing through W-1, it
    // is the linked wall that decides. In the case with "empty" at the end, the link itself
    // resolves and the third part alone makes the rule unusable.
    const Case cases[] = {
        // "Sync_GUID" inside the rule does not split it.
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", Links(parent, O2),
         "L:{@property:name} > E:" + m},
        {"Sync_to_GUID {Property:Sync_GUID parent; Property:Name}", Links(parent, O2),
         "E:" + m + " > L:{@property:name}"},
        // The linked element's type decides: a wall has no GDL parameters.
        {"Sync_from_GUID{Property:Sync_GUID parent; Width}", Links(parent, W1), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", Links(parent, W1),
         "L:{@property:name} > E:" + m},
        // Unresolved: no link values, another link, an invalid, empty or non-GUID value, no such
        // element, not exactly two parts.
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", ParamDict(), ""},
        {"Sync_from_GUID{Property:Sync_GUID other; Property:Name}", Links(parent, O2), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", Links(parent, O2, false), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", Links(parent, ""), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", Links(parent, "not a guid"), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}",
         Links(parent, "61000000-0000-4000-8000-0000000000ff"), ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name; empty}", Links(parent, O2), ""},
        {"Sync_to_GUID{Property:Sync_GUID parent}", Links(parent, O2), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.description, API_ObjectID, {}, c.links), !c.writes.empty()) << c.description;
        EXPECT_EQ(Writes(), c.writes) << c.description;
    }

    // The linked element is where the source is read and where the target is written.
    const API_Guid linked = APIGuidFromString(O2);
    // A GUID rule and a plain one in the same description: the link must apply to its own rule
    // only, so the second write reads from the element again.
    ASSERT_TRUE(Parse("Sync_from_GUID{Property:Sync_GUID parent; Property:Name} Sync_from{Width}", API_ObjectID, {},
                      Links(parent, O2)));
    ASSERT_EQ(writes.GetSize(), 2u);
    EXPECT_EQ(writes[0].guidFrom, linked);
    EXPECT_EQ(writes[0].paramFrom.fromGuid, linked);
    EXPECT_EQ(writes[1].guidFrom, element);
    // The other direction: the target moves to the linked element and the source stays with the
    // element that carries the rule.
    ASSERT_TRUE(Parse("Sync_to_GUID{Property:Sync_GUID parent; Property:Name}", API_ObjectID, {}, Links(parent, O2)));
    EXPECT_EQ(writes[0].guidTo, linked);
    EXPECT_EQ(writes[0].paramTo.fromGuid, linked);
    EXPECT_EQ(writes[0].paramFrom.fromGuid, element);
}

TEST_F(SyncRuleParserTest, ShortKeys)
{
    struct Case {
        const char* text;
        const char* key;  // nullptr: nothing usable
    };
    // Braces are stripped, the text ends at the first semicolon and a format such as ".1mm" is cut
    // off, so the second case comes down to "group/name", with its escaped slash made plain.
    // Without a known prefix the whole text becomes a GDL parameter name, as with "@unknown:x",
    // except for words such as "id" or "symb_pos_x" that have a kind of their own. A prefix with
    // nothing after it is unusable.
    const Case cases[] = {
        {"Property:Sync_GUID parent", "{@property:sync_guid parent}"},
        {"{Property:Group\\/Name.1mm; x}", "{@property:group/name}"},
        {"{@Property:A}", "{@property:a}"},
        {"{@unknown:x}", "{@gdl:@unknown:x}"},
        {"id", "{@id:id}"},
        {"ID", "{@id:id}"},
        {"symb_pos_x", "{@coord:symb_pos_x}"},
        {"Width.1mm", "{@gdl:width}"},
        {"Attribute:Layer", "{@attrib:layer}"},
        {"attrib:Layer", "{@attrib:layer}"},
        {"desc:Wall Width", "{@gdl:wall width}"},
        {"Story:level", "{@story:level}"},
        {"", nullptr},
        {";", nullptr},
        {"Property:", nullptr},
    };
    for (const Case& c : cases) {
        GS::UniString key;
        EXPECT_EQ(GetRawNameFromShortKey(GetValueContext(), c.text, key), c.key != nullptr) << c.text;
        // When nothing usable was found, only the return value counts and the key is not looked
        // at.
        if (c.key != nullptr) {
            EXPECT_EQ(key.ToUtf8(), c.key) << c.text;
        }
    }
}

}  // namespace
