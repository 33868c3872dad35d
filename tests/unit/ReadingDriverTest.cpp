// The reading driver: which kinds a dictionary asks for, how much of the element is read for
// them, which readers run, and the formats, layer names and QR texts applied afterwards.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementRecords.hpp"
#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "ReadingDriver.hpp"

namespace {

using TestHost::Dict;
using TestHost::Request;

// The planning tests need only a guid to stamp on the entries, so this one does not have to exist
// in the loaded project.
const API_Guid kElement = APIGuidFromString("70000000-0000-4000-8000-000000000001");
// Serves as the owner of a foreign entry and, in the failure test, as a guid whose header cannot
// be read.
const API_Guid kOther = APIGuidFromString("70000000-0000-4000-8000-000000000002");

class ReadingDriverTest : public TestHost::AddOnTest {
protected:
    // Searches the whole report collected so far, so a test has to clear it first or it may match
    // a message from an earlier step.
    static bool ReportHas(const std::string& text) { return Host::GetReportText().find(text) != std::string::npos; }
};

TEST_F(ReadingDriverTest, KeysAreClassifiedIntoKinds)
{
    Load("reading_driver.json");
    struct Case {
        const char* key;
        ParamType kind;
    };
    const Case cases[] = {
        {"{@id:id}", ParamKind::Id},           {"{@property:g/p}", ParamKind::Property},
        {"{@coord:symb_pos_x}", ParamKind::Coord}, {"{@gdl:a}", ParamKind::Gdl},
        {"{@info:author}", ParamKind::Info},   {"{@ifc:set/name}", ParamKind::Ifc},
        {"{@morph:x}", ParamKind::Morph},      {"{@attrib:layer}", ParamKind::Attrib},
        {"{@listdata:x}", ParamKind::Listdata}, {"{@material:layer thickness}", ParamKind::Material},
        {"{@glob:glob_north_dir}", ParamKind::Glob}, {"{@class:system}", ParamKind::Class},
        {"{@formula:f}", ParamKind::Formula},  {"{@element:x}", ParamKind::Element},
        {"{@mep:length}", ParamKind::Mep},     {"{@file:x}", ParamKind::File},
        {"{@flag:x}", ParamKind::Flag},        {"{@story:x}", ParamKind::Story},
    };
    for (const Case& c : cases) {
        ParamDict dict;
        ParamValue value;
        value.rawName = c.key;  // no kind yet: the driver works it out from the key
        dict.Add(c.key, value);
        // Planning changes the dictionary as well as returning a plan: it stores the kind worked
        // out from the key and the element's guid in the entry, and adds the kind to
        // requestedKinds.
        const ParamReadPlan plan = PlanParamDictRead(kElement, API_ObjectID, dict, false);
        EXPECT_EQ(dict[c.key].fromType, c.kind) << c.key;
        EXPECT_EQ(dict[c.key].fromGuid, kElement) << c.key;
        EXPECT_TRUE(plan.requestedKinds.ContainsKey(c.kind)) << c.key;
    }

    // A stored kind is kept, a formula value asks for formulas whatever its key, and an entry
    // of another element asks for nothing.
    ParamDict dict = Dict({"{@gdl:a}", "{@flag:f}", "{@id:id}"});
    // The three entries each break the normal derivation: a kind that contradicts its key, a flag
    // key carrying a formula, and an entry owned by another element. The last has its kind set to
    // Unknown, so any attempt to classify it would show.
    dict.Get("{@gdl:a}").fromType = ParamKind::Description;
    dict.Get("{@flag:f}").val.hasFormula = true;
    dict.Get("{@id:id}").fromGuid = kOther;
    dict.Get("{@id:id}").fromType = ParamKind::Unknown;
    const ParamReadPlan plan = PlanParamDictRead(kElement, API_ObjectID, dict, false);
    EXPECT_EQ(dict["{@gdl:a}"].fromType, ParamKind::Description);
    EXPECT_TRUE(plan.requestedKinds.ContainsKey(ParamKind::Formula));
    EXPECT_EQ(dict["{@id:id}"].fromType, ParamKind::Unknown);
    EXPECT_EQ(dict["{@id:id}"].fromGuid, kOther);
    EXPECT_FALSE(plan.requestedKinds.ContainsKey(ParamKind::Id));
}

TEST_F(ReadingDriverTest, FullElementOnlyForKeysThatNeedItsFields)
{
    Load("reading_driver.json");
    // Pairs of cases mark the borders. The plain layer key needs no full element but
    // layer_name_walls does; a morph key needs it on a morph only, and a material key on a wall
    // but not on an object. Curtain-wall frames and railing posts need it even for an id.
    struct Case {
        API_ElemTypeID type;
        const char* key;
        bool full;
    };
    const Case cases[] = {
        {API_WallID, "{@attrib:layer}", false},
        {API_WallID, "{@property:g/p}", false},
        {API_WallID, "{@gdl:a}", false},
        {API_ObjectID, "{@coord:symb_pos_x}", true},
        {API_ObjectID, "{@element:x}", true},
        {API_ObjectID, "{@attrib:layer_name_walls}", true},
        {API_MorphID, "{@morph:x}", true},
        {API_WallID, "{@morph:x}", false},
        {API_WallID, "{@material:layer thickness}", true},
        {API_ObjectID, "{@material:layer thickness}", false},
        {API_CurtainWallFrameID, "{@id:id}", true},
        {API_RailingPostID, "{@id:id}", true},
        {API_RailingSegmentID, "{@id:id}", false},
    };
    for (const Case& c : cases) {
        ParamDict dict = Dict({c.key});
        EXPECT_EQ(PlanParamDictRead(kElement, c.type, dict, false).needFullElement, c.full)
            << c.key << " on type " << c.type;
    }
}

TEST_F(ReadingDriverTest, ReadersRunByElementTypeInReadOrder)
{
    using Kinds = std::vector<short>;
    struct Case {
        const char* what;
        API_ElemTypeID type;
        std::initializer_list<const char*> keys;
        bool hasMemo;
        Kinds kinds;
    };
    // The expected order is that of the readers, not of the request: the last case asks for
    // formula, file, story and id, yet they run as id, file, formula, story. An empty list means
    // the kind was asked for but has no reader for that element type, or lacks the memo it needs.
    const Case cases[] = {
        {"GDL on a wall", API_WallID, {"{@gdl:a}"}, true, {}},
        {"GDL on a slab", API_SlabID, {"{@gdl:a}"}, true, {}},
        {"GDL on a morph", API_MorphID, {"{@gdl:a}"}, true, {}},
        {"GDL on a curtain-wall segment", API_CurtainWallSegmentID, {"{@gdl:a}"}, true, {}},
        {"GDL on an object", API_ObjectID, {"{@gdl:a}"}, true, {ParamKind::Gdl}},
        {"morph key on a wall", API_WallID, {"{@morph:x}"}, true, {}},
        {"morph key on a morph", API_MorphID, {"{@morph:x}"}, true, {ParamKind::Morph}},
        {"morph without memo", API_MorphID, {"{@morph:x}"}, false, {}},
        {"material on a wall", API_WallID, {"{@material:x}"}, true, {ParamKind::Material}},
        {"material on an object", API_ObjectID, {"{@material:x}"}, true, {}},
        {"files before formulas", API_WallID, {"{@formula:f}", "{@file:t}", "{@story:s}", "{@id:id}"}, true,
         {ParamKind::Id, ParamKind::File, ParamKind::Formula, ParamKind::Story}},
    };
    for (const Case& c : cases) {
        ParamDict dict;
        for (const char* key : c.keys) dict.Add(key, Request(key));
        // Planning and choosing readers are separate steps, so the effect of a missing memo can be
        // tested without reading an element.
        const GS::Array<short> kinds = KindsToRead(PlanParamDictRead(kElement, c.type, dict, false), c.hasMemo);
        EXPECT_EQ(Kinds(kinds.begin(), kinds.end()), c.kinds) << c.what;
    }
}

TEST_F(ReadingDriverTest, LayerTemplateOnLibraryPartReadsListData)
{
    const GS::UniString thickness = "{@listdata:quill_mark_th}";
    ParamValue layers = Request("{@material:layers}");
    // This flag makes the difference: a material key without it is dropped for an object, as the
    // previous test shows, while the layer template is allowed and brings its own thickness
    // request along.
    layers.allLayers = true;

    ParamDict dict;
    dict.Add(layers.rawName, layers);
    ParamReadPlan plan = PlanParamDictRead(kElement, API_ObjectID, dict, false);
    EXPECT_TRUE(plan.materialAllowed);
    ASSERT_TRUE(dict.ContainsKey(thickness));
    EXPECT_EQ(dict[thickness].fromGuid, kElement);
    // List data must come before material, because the layers of a library part are put together
    // from the list data read for it.
    const GS::Array<short> kinds = KindsToRead(plan);
    EXPECT_EQ(std::vector<short>(kinds.begin(), kinds.end()),
              (std::vector<short>{ParamKind::Listdata, ParamKind::Material}));

    // A list-data key already asked for: nothing is added.
    ParamDict asked;
    asked.Add(layers.rawName, layers);
    asked.Add("{@listdata:x}", Request("{@listdata:x}"));
    PlanParamDictRead(kElement, API_ObjectID, asked, false);
    // The count of two shows that the thickness key was not added beside the existing list-data
    // request.
    EXPECT_EQ(asked.GetSize(), 2u);

    // List data per element on a wall: nothing to read there.
    ParamDict wall = Dict({"{@id:id}"});
    plan = PlanParamDictRead(kElement, API_WallID, wall, true);
    EXPECT_FALSE(plan.requestedKinds.ContainsKey(ParamKind::Listdata));
}

TEST_F(ReadingDriverTest, LayerOfAWallReadsTheHeaderOnly)
{
    Load("reading_driver.json");
    const std::string call = "ACAPI_Element_Get";
    API_Element probe;
    probe.header.guid = Id("W-1");
    const Int32 before = Host::GetHostCallCount(call);
    // A direct call finds out whether the host counts this function at all. If it does not, the
    // equality below would hold whatever the driver did, so the test is skipped.
    ACAPI_Element_Get(&probe);
    if (Host::GetHostCallCount(call) == before) GTEST_SKIP() << "the host does not count " << call;

    ParamDict layer = Dict({"{@attrib:layer}"});
    // The count is taken again here so that the probe's own call is left out.
    const Int32 start = Host::GetHostCallCount(call);
    ParamDictReadSimple(Id("W-1"), layer);
    EXPECT_EQ(Host::GetHostCallCount(call), start);

    ParamDict position = Dict({"{@coord:symb_pos_x}"});
    ParamDictReadSimple(Id("O-1"), position);
    // Exactly one more call than at the start: the layer read added none, and the coordinate key
    // needs the full element once.
    EXPECT_EQ(Host::GetHostCallCount(call), start + 1);
}

TEST_F(ReadingDriverTest, FailuresAreReportedAndStopTheRead)
{
    Load("reading_driver.json");
    struct Case {
        API_Guid guid;
        const char* message;
    };
    const Case cases[] = {
        {APINULLGuid, "elemGuid == APINULLGuid"},
        {kOther, "ACAPI_Element_GetHeader"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a message from the previous one cannot satisfy the check.
        Host::ClearReport();
        ParamDict dict = Dict({"{@id:id}"});
        ParamDictReadSimple(c.guid, dict);
        EXPECT_TRUE(ReportHas(c.message)) << c.message;
        // Planning would have stamped the element's guid on the entry, so a guid that is still
        // null shows that the read stopped before that step.
        EXPECT_EQ(dict["{@id:id}"].fromGuid, APINULLGuid) << c.message;
    }

    Host::ClearReport();
    ParamDict empty;
    // With nothing to read, even a null guid is accepted silently; the empty dictionary ends the
    // call before the guid is complained about.
    ParamDictReadSimple(APINULLGuid, empty);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(ReadingDriverTest, NumbersFollowTheirFormatUnlessFormulas)
{
    Load("reading_driver.json");
    ParamValue number = Request("{@flag:n}");
    ConvertDoubleToParamValue(number, {}, 1.23456);
    number.val.formatstring = ParseFormatString(GetValueContext(), "1mm");
    // Copied after the format is set, so both entries share value and format and differ only in
    // key and formula flag. Any difference in the result is then due to the flag.
    ParamValue formula = number;
    formula.rawName = "{@flag:f}";
    formula.val.hasFormula = true;
    const GS::UniString formulaText = formula.val.uniStringValue;

    ParamDict dict;
    dict.Add(number.rawName, number);
    dict.Add(formula.rawName, formula);
    ParamDictReadSimple(Id("W-1"), dict);
    // 1.23456 is 1234.56 mm, and one decimal gives "1234,6". The stored number is rounded to match
    // the text: 1234.6 mm is 1.2346.
    EXPECT_EQ(dict["{@flag:n}"].val.uniStringValue, "1234,6");
    EXPECT_DOUBLE_EQ(dict["{@flag:n}"].val.doubleValue, 1.2346);
    EXPECT_EQ(dict["{@flag:f}"].val.uniStringValue, formulaText);
}

TEST_F(ReadingDriverTest, PropertySyncedToLayerTakesTheLayer)
{
    Load("reading_driver.json");
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"Furniture", true}, Case{"Nowhere", false}}) {
        ParamValue value = Request("{@property:g/layer}");
        value.fromPropertyDefinition = true;
        API_PropertyDefinition definition;
        // The description is what links the property to the layer; the property's own text then
        // serves as the name of the layer to look up.
        definition.description = "Sync_to{Attribute:Layer}";
        SetDefinition(value, definition);
        ConvertStringToParamValue(value, {}, c.text);
        ParamDict dict;
        dict.Add(value.rawName, value);
        ParamDictReadSimple(Id("W-1"), dict);
        const ParamValue& read = dict["{@property:g/layer}"];
        EXPECT_EQ(read.isValid, c.valid) << c.text;
        // The entry is marked as coming from an attribute even when no layer has that name; only
        // isValid tells the two outcomes apart.
        EXPECT_TRUE(read.fromAttribElement) << c.text;
        if (c.valid) {
            EXPECT_EQ(read.val.uniStringValue, "Furniture");
            EXPECT_EQ(read.val.intValue, 2);
        }
    }
}

TEST_F(ReadingDriverTest, QRTextTooLongForItsLevelGivesTheErrorText)
{
    Load("reading_driver.json");
    ParamValue value = Request("{@flag:qr}");
    // At most 2953 bytes fit into the largest QR symbol at its weakest correction level, so 4000
    // lower-case characters are too long at any level.
    ConvertStringToParamValue(value, {}, GS::UniString(std::string(4000, 'x').c_str()));
    value.toQRCode = true;
    for (const Int32 level : {0, 4}) {
        value.ruleNumber = level;
        // A new dictionary for each level, because the read replaces the entry's text with its
        // result and the second pass needs the long text again.
        ParamDict dict;
        dict.Add(value.rawName, value);
        ParamDictReadSimple(Id("W-1"), dict);
        EXPECT_EQ(dict["{@flag:qr}"].val.uniStringValue, "ERROR: data Too long") << level;
    }

    ParamDict fits;
    // The value still has toQRCode set from above; only its level and text change. Three
    // characters fit the smallest QR symbol, which has 21 modules per side, hence the expected
    // start "21;".
    value.ruleNumber = 1;
    ConvertStringToParamValue(value, {}, "W-1");
    fits.Add(value.rawName, value);
    ParamDictReadSimple(Id("W-1"), fits);
    EXPECT_TRUE(fits["{@flag:qr}"].val.uniStringValue.BeginsWith("21;"));
}

}  // namespace
