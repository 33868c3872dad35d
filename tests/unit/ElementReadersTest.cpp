// The property, link, ID, element-switch, story and morph readers, and the choice of a layer's
// quantity by its unit word.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementRecords.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "ElementReaders.hpp"
#include "FormatStrings.hpp"
#include "Host.hpp"
#include "ParamConvertHost.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"

namespace {

using TestHost::Dict;
using TestHost::Request;

// A well-formed GUID that belongs to no element of the loaded project, used to make the host's
// read calls fail.
const API_Guid kMissing = APIGuidFromString("79000000-0000-4000-8000-000000000009");

// Most tests load a project, build a ParamDict holding the keys being asked for, run one reader
// and look at the entries. An entry's isValid flag shows whether the reader filled it, and a
// reader's return value shows whether it read anything.
class ElementReadersTest : public TestHost::AddOnTest {
protected:
    // Searches the whole report text gathered so far, not just the last message.
    static bool ReportHas(const std::string& text) { return Host::GetReportText().find(text) != std::string::npos; }

    static GS::Array<API_PropertyDefinition> Definitions(const API_Guid& elem)
    {
        GS::Array<API_PropertyDefinition> definitions;
        EXPECT_EQ(ACAPI_Element_GetPropertyDefinitions(elem, API_PropertyDefinitionFilter_All, definitions), NoError);
        return definitions;
    }

    // The first definition with this name wins. A missing name records a failure without stopping
    // the test, which goes on with a default definition.
    static API_PropertyDefinition Definition(const API_Guid& elem, const char* name)
    {
        // The loop keeps the returned temporary array alive until it ends, and the match is
        // returned by value, so nothing refers to the array afterwards.
        for (const API_PropertyDefinition& definition : Definitions(elem))
            if (definition.name == name) return definition;
        ADD_FAILURE() << "no definition " << name;
        return {};
    }

    // The GUID alone is enough for the host to find the element and fill in the rest of the
    // record.
    static API_Element Record(const char* id)
    {
        API_Element element;
        element.header.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError) << id;
        return element;
    }
};

TEST_F(ElementReadersTest, PropertyValuesKeepTheRequestedFormatAndFillOnlyAskedKeys)
{
    Load("element_readers.json");
    UpdatePropertyCache();
    const API_Guid elem = Id("0012");
    const API_PropertyDefinition width = Definition(elem, "Width");

    // Keys are in lower case although the definition is named "Width".
    ParamDict dict = Dict({"{@property:g/width}"});
    // The format is set on the request before the read and has to survive it, while the value
    // itself is filled in.
    dict.Get("{@property:g/width}").val.formatstring = ParseFormatString(GetValueContext(), "1mm");
    // Two definitions are passed but only one key is asked for, so the value of Mark has to be
    // dropped.
    ASSERT_TRUE(ParamDictGetPropertyValues(elem, dict, {width, Definition(elem, "Mark")}));
    const ParamValue& read = dict["{@property:g/width}"];
    EXPECT_TRUE(read.isValid);
    // The raw value keeps all its decimals. The "1mm" format does not round it.
    EXPECT_NEAR(read.val.rawDoubleValue, 1.23456, 1e-9);
    EXPECT_FALSE(read.val.formatstring.isEmpty);
    EXPECT_EQ(read.val.formatstring.formatText, "1mm");
    EXPECT_EQ(read.fromGuid, APINULLGuid) << "the requested entry's element, not the argument";
    EXPECT_FALSE(dict.ContainsKey("{@property:g/mark}")) << "not asked for";

    // Without a format of its own the entry takes the converted value's.
    GS::Array<API_Property> properties;
    // The same value is converted directly to learn which format the conversion gives, so the
    // expectation is not tied to a fixed format text.
    ASSERT_EQ(ACAPI_Element_GetPropertyValues(elem, {width}, properties), NoError);
    ParamValue converted;
    ASSERT_TRUE(ConvertToParamValue(GetPropertyValueContext(), converted, properties[0]));
    ParamDict plain = Dict({"{@property:g/width}"});
    ASSERT_TRUE(ParamDictGetPropertyValues(elem, plain, {width}));
    EXPECT_EQ(plain["{@property:g/width}"].val.formatstring.formatText, converted.val.formatstring.formatText);
    EXPECT_EQ(plain["{@property:g/width}"].val.formatstring.isEmpty, converted.val.formatstring.isEmpty);
}

TEST_F(ElementReadersTest, PropertyUnderARequestedBaseKeyIsAddedForTheElement)
{
    Load("element_readers.json");
    UpdatePropertyCache();
    const API_Guid elem = Id("0012");
    GS::Array<API_Property> properties;
    ASSERT_EQ(ACAPI_Element_GetPropertyValues(elem, {Definition(elem, "Mark")}, properties), NoError);
    // The building-material reader names one value per material this way.
    properties[0].definition.name += GS::UniString(1, GS::UniChar(3)) + "2";

    // Only the base key is asked for, while the property's name now carries a suffix of the
    // character with code 3 and "2". The reader has to recognise the base name in front of that
    // suffix.
    ParamDict dict = Dict({"{@property:g/mark}"});
    ASSERT_TRUE(AddPropertyValuesToParamDict(dict, properties, elem));
    // The suffix stands inside the closing brace of the key, directly after the lower-case
    // property name.
    const GS::UniString perMaterial = "{@property:g/mark" + GS::UniString(1, GS::UniChar(3)) + "2}";
    ASSERT_TRUE(dict.ContainsKey(perMaterial));
    EXPECT_EQ(dict[perMaterial].val.uniStringValue, "M-7");
    // An entry added by the reader carries the element's GUID. An entry that was already requested
    // keeps its own, as the test above shows.
    EXPECT_EQ(dict[perMaterial].fromGuid, elem);
    EXPECT_FALSE(dict["{@property:g/mark}"].isValid) << "the base entry itself is not read";

    // Neither the base key nor the suffixed one is requested here, so nothing is added and the
    // result is false.
    ParamDict unrelated = Dict({"{@property:g/width}"});
    EXPECT_FALSE(AddPropertyValuesToParamDict(unrelated, properties, elem));
    EXPECT_EQ(unrelated.GetSize(), 1u);
}

TEST_F(ElementReadersTest, PropertyReadFailureIsReported)
{
    Load("element_readers.json");
    UpdatePropertyCache();
    const API_Guid elem = Id("0012");
    ParamDict dict = Dict({"{@property:g/width}"});
    // The definition comes from an existing element, so the unknown GUID is the only reason for
    // the failure.
    EXPECT_FALSE(ParamDictGetPropertyValues(kMissing, dict, {Definition(elem, "Width")}));
    EXPECT_TRUE(ReportHas("ParamDictGetPropertyValues: ACAPI_Element_GetPropertyValues"));
    EXPECT_FALSE(dict["{@property:g/width}"].isValid);
    // An empty definition list reads nothing, which also counts as false.
    EXPECT_FALSE(ParamDictGetPropertyValues(elem, dict, {}));
}

TEST_F(ElementReadersTest, SyncGuidDefinitionsAreThoseWhoseDescriptionHoldsTheExactWord)
{
    struct Case {
        const char* description;
        bool kept;
    };
    // The word may stand anywhere in the description, but its case has to match: "sync_guid" is
    // rejected. Other sync rules alone, such as "Sync_from{...}", do not count.
    const Case cases[] = {
        {"", false}, {"Sync_GUID", true}, {"Sync_from{Property:G/Mark} Sync_GUID zone", true},
        {"sync_guid", false}, {"Sync_from{Property:G/Mark}", false},
    };
    for (const Case& c : cases) {
        API_PropertyDefinition definition;
        definition.description = c.description;
        GS::Array<API_PropertyDefinition> out;
        // The return value says whether any definition was kept, so it has to agree with the size
        // of the output.
        EXPECT_EQ(FilterSyncGuidDefinitions({definition}, out), c.kept) << c.description;
        EXPECT_EQ(out.GetSize(), c.kept ? 1u : 0u) << c.description;
    }
}

TEST_F(ElementReadersTest, LinkValuesAreReadWithoutReplacingKnownEntries)
{
    Load("element_readers.json");
    // Groups known, definitions not yet: the reader fills them in.
    ReadAllPropertyGroups(PropertyCache::Instance());
    const API_Guid elem = Id("0012");
    ParamDict linked;
    // This entry is given a text of its own, so replacing it with the project's value would show.
    ParamValue known = Request("{@property:g/link}");
    known.val.uniStringValue = "kept";
    linked.Add(known.rawName, known);

    // All definitions of the element are passed in. The reader itself picks out the link
    // properties, so Mark and Lower link are left out.
    ASSERT_TRUE(SubGuid_GetParamValue(elem, Definitions(elem), linked));
    EXPECT_EQ(linked["{@property:g/link}"].val.uniStringValue, "kept");
    ASSERT_TRUE(linked.ContainsKey("{@property:g/zone link}"));
    EXPECT_EQ(linked["{@property:g/zone link}"].val.uniStringValue, "linked-z");
    EXPECT_EQ(linked["{@property:g/zone link}"].fromGuid, elem);
    EXPECT_FALSE(linked.ContainsKey("{@property:g/lower link}"));
    EXPECT_FALSE(linked.ContainsKey("{@property:g/mark}"));
    // The two entries are the one known beforehand and the zone link just read.
    EXPECT_EQ(linked.GetSize(), 2u);
    // Reading links also stores their definitions in the property cache and marks it as touched.
    // Definitions that are not links, such as Mark, stay out.
    EXPECT_TRUE(PropertyCache::Instance().propertyTouched);
    EXPECT_TRUE(PropertyCache::Instance().propertyDict.ContainsKey("{@property:g/zone link}"));
    EXPECT_FALSE(PropertyCache::Instance().propertyDict.ContainsKey("{@property:g/mark}"));

    // A value that is already there still counts as read.
    ParamDict onlyKnown;
    onlyKnown.Add(known.rawName, known);
    EXPECT_TRUE(SubGuid_GetParamValue(elem, {Definition(elem, "Link")}, onlyKnown));
    EXPECT_EQ(onlyKnown["{@property:g/link}"].val.uniStringValue, "kept");

    // Shared by both failing calls. It has to stay empty after a list without links and after a
    // failed host read.
    ParamDict none;
    EXPECT_FALSE(SubGuid_GetParamValue(elem, {Definition(elem, "Mark"), Definition(elem, "Lower link")}, none));
    EXPECT_FALSE(SubGuid_GetParamValue(kMissing, {Definition(elem, "Link")}, none));
    EXPECT_TRUE(ReportHas("SubGuid_GetParamValue: ACAPI_Element_GetPropertyValues"));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ElementReadersTest, IdGivesTextAndNumber)
{
    Load("element_readers.json");
    struct Case {
        API_Guid elem;
        const char* text;
        Int32 integer;
        double real;
        bool numeric;
    };
    // "0012" keeps its zeros as text and gives 12 as a number. "A-1" gives 1, not -1, and is not
    // numeric because of its other characters. An element with an empty ID still gives a valid
    // entry, with number 0.
    const Case cases[] = {
        {Id("0012"), "0012", 12, 12.0, true},
        {Id("A-1"), "A-1", 1, 1.0, false},
        {Id("71000000-0000-4000-8000-000000000003"), "", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        ParamDict dict = Dict({"{@id:id}"});
        API_Elem_Head head;
        head.guid = c.elem;
        ASSERT_TRUE(ReadID(head, dict)) << c.text;
        const ParamValue& id = dict["{@id:id}"];
        EXPECT_TRUE(id.isValid) << c.text;
        EXPECT_EQ(id.type, API_PropertyStringValueType) << c.text;
        EXPECT_EQ(id.val.type, API_PropertyStringValueType) << c.text;
        EXPECT_EQ(id.val.uniStringValue, c.text);
        EXPECT_EQ(id.val.intValue, c.integer) << c.text;
        EXPECT_DOUBLE_EQ(id.val.doubleValue, c.real) << c.text;
        EXPECT_DOUBLE_EQ(id.val.rawDoubleValue, c.real) << c.text;
        // The raw number is marked as present even when the text is not numeric, so isNumeric is
        // the flag that tells the two apart.
        EXPECT_TRUE(id.val.hasRawDouble) << c.text;
        EXPECT_EQ(id.val.isNumeric, c.numeric) << c.text;
        // The boolean is true for any text that is not empty, whatever number it holds.
        EXPECT_EQ(id.val.boolValue, *c.text != '\0') << c.text;
    }

    // The ID key is not requested, so the reader returns false and adds nothing, although the
    // element exists.
    ParamDict other = Dict({"{@gdl:a}"});
    API_Elem_Head head;
    head.guid = Id("0012");
    EXPECT_FALSE(ReadID(head, other));
    EXPECT_EQ(other.GetSize(), 1u);

    ParamDict dict = Dict({"{@id:id}"});
    head.guid = kMissing;
    EXPECT_FALSE(ReadID(head, dict));
    EXPECT_FALSE(dict["{@id:id}"].isValid);
    EXPECT_TRUE(ReportHas("ReadID - ID: ACAPI_Database(APIDb_GetElementInfoStringID"));
}

TEST_F(ElementReadersTest, ElementSwitchesByType)
{
    Load("element_readers.json");
    const char* overridden = "{@element:material overridden}";
    struct Case {
        const char* id;
        bool valid;
        bool value;
    };
    // "valid" says whether this kind of element has the switch at all, "value" whether it is on.
    // DO and A-1 have it switched off, which is still a successful read, while WA has no such
    // switch.
    const Case cases[] = {
        {"WI", true, true}, {"DO", true, false}, {"LA", true, true},
        {"A-1", true, false}, {"ZO", true, true}, {"WA", false, false},
    };
    for (const Case& c : cases) {
        ParamDict dict = Dict({overridden});
        EXPECT_EQ(ReadElementFlags(Record(c.id), dict), c.valid) << c.id;
        EXPECT_EQ(dict[overridden].isValid, c.valid) << c.id;
        // The value means something only when the entry was filled.
        if (c.valid) {
            EXPECT_EQ(dict[overridden].val.boolValue, c.value) << c.id;
        }
    }

    // Both switches are read in one call, and one is off while the other is on, so mixing them up
    // would show.
    ParamDict zone = Dict({"{@element:zone manual poly}", "{@element:zone by ref line}"});
    EXPECT_TRUE(ReadElementFlags(Record("ZO"), zone));
    EXPECT_TRUE(zone["{@element:zone manual poly}"].isValid);
    EXPECT_FALSE(zone["{@element:zone manual poly}"].val.boolValue);
    EXPECT_TRUE(zone["{@element:zone by ref line}"].val.boolValue);

    // The zone keys mean nothing on other elements.
    ParamDict wall = Dict({"{@element:zone manual poly}"});
    EXPECT_FALSE(ReadElementFlags(Record("WA"), wall));
    EXPECT_FALSE(wall["{@element:zone manual poly}"].isValid);
}

TEST_F(ElementReadersTest, StoryNamedByAnotherEntryIsLookedUpByDisplayedNumber)
{
    // Stories -1, 0, 1, 2 are shown as -1, 1, 2, 3 at levels -3, 0, 3, 6.5.
    Load("element_readers.json");
    const char* source = "{@property:g/story}";
    // Says how the source entry is built. Invalid and ListProperty hold a usable integer and
    // differ from Integer only in what disqualifies them.
    enum Kind { Integer, Real, Text, Invalid, ListProperty };
    struct Case {
        const char* what;
        Kind kind;
        double number;
        const char* text;
        bool valid;
        double level;
    };
    // The source holds the displayed number, not the index: 2 is the story with index 1 at level
    // 3.0, and 3 is index 2 at 6.5. A real has to be whole and fit a short, so 2.5 and 40000
    // (above 32767) find nothing.
    const Case cases[] = {
        {"integer 2", Integer, 2, "", true, 3.0},
        {"real 3.0", Real, 3.0, "", true, 6.5},
        {"real 2.5 is not whole", Real, 2.5, "", false, 0},
        {"real out of short range", Real, 40000, "", false, 0},
        {"text -1", Text, 0, "-1", true, -3.0},
        {"text that is no number", Text, 0, "two", false, 0},
        {"number of no story", Integer, 7, "", false, 0},
        {"invalid source", Invalid, 2, "", false, 0},
        {"list property", ListProperty, 2, "", false, 0},
    };
    for (const Case& c : cases) {
        ParamValue src;
        src.rawName = source;
        src.isValid = c.kind != Invalid;
        // Invalid and ListProperty fall through to the integer type. Their number 2 would name a
        // real story, so only the flag or the collection type can make them fail.
        src.val.type = c.kind == Real ? API_PropertyRealValueType
                       : c.kind == Text ? API_PropertyStringValueType
                                        : API_PropertyIntegerValueType;
        src.type = src.val.type;
        // The cast turns 2.5 into 2, a story that exists. A reader taking the integer from a real
        // entry would wrongly accept it. For text entries the number is 0, so the result has to
        // come from the text.
        src.val.intValue = static_cast<Int32>(c.number);
        src.val.doubleValue = c.number;
        src.val.uniStringValue = c.text;
        if (c.kind == ListProperty) {
            src.fromPropertyDefinition = true;
            API_PropertyDefinition definition;
            definition.collectionType = API_PropertyListCollectionType;
            SetDefinition(src, definition);
        }
        // The story entry holds the key of the source entry as its text, and that is how the
        // reader finds the number. Both entries have to be in the same dictionary.
        ParamValue story = Request("{@story:level}", "level");
        story.val.uniStringValue = source;
        ParamDict dict;
        dict.Add(src.rawName, src);
        dict.Add(story.rawName, story);
        API_Elem_Head head;
        EXPECT_EQ(ReadStory(head, dict), c.valid) << c.what;
        EXPECT_EQ(dict["{@story:level}"].isValid, c.valid) << c.what;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(dict["{@story:level}"].val.doubleValue, c.level) << c.what;
        }
    }
}

TEST_F(ElementReadersTest, StoryByRuleNumberOrOwnIndex)
{
    Load("element_readers.json");
    struct Case {
        const char* what;
        const char* name;
        bool hasRuleNumber;
        Int32 ruleNumber;
        short floorInd;
        bool valid;
        double value;
    };
    // A rule number is a displayed number, whereas floorInd is an index: rule number 3 and
    // floorInd 2 reach the same story at 6.5. Rule number 1 is the story at level 0, and the next
    // one at 3 gives height 3. The name decides between level and height, and "Story height" shows
    // that the word need not stand alone.
    const Case cases[] = {
        {"rule number 3 is story index 2", "level", true, 3, 0, true, 6.5},
        {"rule number 1 is story index 0", "Story height", true, 1, 0, true, 3.0},
        {"topmost story has no height", "height", true, 3, 0, true, 0.0},
        {"rule number 0 is shown by no story", "level", true, 0, 0, false, 0},
        {"own story by index", "level", false, 0, 2, true, 6.5},
        {"own story below zero", "height", false, 0, -1, true, 3.0},
        {"own story missing", "level", false, 0, 7, false, 0},
        {"neither level nor height", "name", true, 2, 0, false, 0},
    };
    for (const Case& c : cases) {
        ParamValue story = Request("{@story:x}", c.name);
        // This flag selects between the rule number and the element's own story. Rule number 0
        // therefore fails outright instead of falling back to story index 0, which exists.
        story.hasRuleNumber = c.hasRuleNumber;
        story.ruleNumber = c.ruleNumber;
        // The entry starts out valid, so a failed lookup has to clear the flag.
        story.isValid = true;
        ParamDict dict;
        dict.Add(story.rawName, story);
        API_Elem_Head head;
        head.floorInd = c.floorInd;
        EXPECT_EQ(ReadStory(head, dict), c.valid) << c.what;
        EXPECT_EQ(dict["{@story:x}"].isValid, c.valid) << c.what;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(dict["{@story:x}"].val.doubleValue, c.value) << c.what;
        }
    }
}

TEST_F(ElementReadersTest, WireMorphLengthsAndExtremes)
{
    // Edges (-3,1,0)-(-1,1,0) and (-1,1,0)-(-1,2,1.5): wholly at negative x.
    Load("element_records.json");
    struct Case {
        const char* key;
        double value;
    };
    // The edges measure 2 and sqrt(1 + 2.25) = 1.803, together 3.803. The lx, ly and lz values are
    // lengths projected on the xy, xz and yz planes: 2 + 1 = 3, 2 + 1.5 = 3.5 and 0 + 1.803. The
    // a, b and zzyzx values are the extents along x, y and z. With max_x at -1, a maximum that
    // started from 0 would be wrong.
    const Case cases[] = {
        {"{@morph:l}", 3.803},    {"{@morph:lx}", 3.0},     {"{@morph:ly}", 3.5},     {"{@morph:lz}", 1.803},
        {"{@morph:max_x}", -1.0}, {"{@morph:min_x}", -3.0}, {"{@morph:max_y}", 2.0},  {"{@morph:min_y}", 1.0},
        {"{@morph:max_z}", 1.5},  {"{@morph:min_z}", 0.0},  {"{@morph:a}", 2.0},      {"{@morph:b}", 1.0},
        {"{@morph:zzyzx}", 1.5},
    };
    ParamDict dict;
    for (const Case& c : cases) dict.Add(c.key, Request(c.key));
    ASSERT_TRUE(ReadMorphBoundingBox(Id("M-1"), dict));
    for (const Case& c : cases) {
        EXPECT_TRUE(dict[c.key].isValid) << c.key;
        // The tolerance is far finer than the third decimal, so the lengths have to arrive already
        // rounded: 1.803, not 1.80278.
        EXPECT_NEAR(dict[c.key].val.doubleValue, c.value, 1e-9) << c.key;
    }

    ParamDict some = Dict({"{@morph:max_x}"});
    ASSERT_TRUE(ReadMorphBoundingBox(Id("M-1"), some));
    EXPECT_EQ(some.GetSize(), 1u) << "only asked keys change";

    // Neither element gives a wire length, so the call returns false and the requested entry stays
    // invalid.
    for (const char* id : {"M-2", "W-1"}) {
        ParamDict none = Dict({"{@morph:l}"});
        EXPECT_FALSE(ReadMorphBoundingBox(Id(id), none)) << id;
        EXPECT_FALSE(none["{@morph:l}"].isValid) << id;
    }
}

TEST_F(ElementReadersTest, LayerQuantityChosenByUnitWord)
{
    // Differs from 0 and from all three products below (20, 6 and 10), so an untouched quantity
    // cannot be taken for a computed one.
    const double unchanged = 7.0;
    const double area = 2.0 * 10.0, volume = 2.0 * 3.0, length = 2.0 * 5.0;
    struct Case {
        const char* unit;
        double quantity;
    };
    // The order of the checks matters, because "square meters" and "cubic meters" also contain the
    // "m" that means length. An empty unit and the "do not specify" words set the quantity to 0,
    // while a piece unit such as "pcs" leaves it as it was.
    const Case cases[] = {
        {"", 0.0},
        {"шт.", unchanged},
        {"pcs", unchanged},
        {"м²", area},
        {"Кв.м.", area},
        {"куб.м.", volume},
        {"м³", volume},
        {"п.м.", length},
        {"не специфицировать", 0.0},
        {"Do not specify", 0.0},
        {"square meters", area},
        {"m²", area},
        {"cubic meters", volume},
        {"m³", volume},
        {"m", length},
        // Any Latin "m" that no earlier word claimed means length.
        {"mm", length},
        {"items", length},
    };
    for (const Case& c : cases) {
        ParamValueComposite layer;
        layer.area = 10.0;
        layer.volume = 3.0;
        layer.length = 5.0;
        layer.factor = 2.0;
        layer.quantity = unchanged;
        layer.unit = c.unit;
        SelectLayerQuantityByUnit(layer);
        EXPECT_DOUBLE_EQ(layer.quantity, c.quantity) << c.unit;
    }
}

}  // namespace
