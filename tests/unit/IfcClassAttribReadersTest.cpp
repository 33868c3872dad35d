// The IFC, classification, attribute and formula readers, on their own and through a sync.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "AttributeReader.hpp"
#include "ClassificationReader.hpp"
#include "FormatStrings.hpp"
#include "FormulaReader.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "IfcReader.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Sync.hpp"
#include "SyncString.hpp"
#include "SyncSettings.hpp"

namespace {

using TestHost::Dict;
using TestHost::Request;

// Tests the readers that fill a ParamDict from an element's IFC properties, classifications,
// attributes and formulas. A test puts request values under their keys, runs one reader on a
// fixture element and checks which values became valid and what they hold. Formulas are read last,
// as they use other values of the same dictionary. Host call counts and report texts show when a
// reader asks the host and how it reports a failure; the final test runs the readers together
// through a sync.
const char* const kFixture = "readers_ifc_class_attrib.json";
// The item that W-IFC is expected to have in the system "classes"; it must match the fixture.
const API_Guid kWallsExt = APIGuidFromString("C1A55000-0000-4000-8000-000000000012");

std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

class IfcClassAttribReadersTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load(kFixture);
    }

    // Counts occurrences rather than testing for presence, so a test can require that a message
    // appears exactly once or not at all. Advancing by one character would also count overlapping
    // matches.
    static size_t ReportCount(const std::string& text)
    {
        const std::string report = Host::GetReportText();
        size_t count = 0;
        for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) ++count;
        return count;
    }

    static API_Element Record(const char* id)
    {
        API_Element element;
        // The guid is all the host gets to find the element by; the rest of the record comes from
        // the call.
        element.header.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError) << id;
        return element;
    }

    // A class request as the rule parser leaves it: named by the lower-case system name.
    static ParamDict ClassDict(const char* system, std::initializer_list<const char*> keys)
    {
        ParamDict dict;
        for (const char* key : keys) dict.Add(key, Request(key, system));
        return dict;
    }
};

TEST_F(IfcClassAttribReadersTest, IfcKeysTakeTheirPropertyOnceEach)
{
    // W-IFC lists Pset_A/Width 0.2, Pset_B/Width 0.3, Pset_B/Fire EI60, Pset_C/Fire EI90,
    // Pset_C/Count 4, in that order.
    struct Expected {
        const char* key;
        const char* text;  // nullptr: left unread
    };
    struct Case {
        const char* what;
        std::initializer_list<Expected> keys;
    };
    // A short key names a property and takes the first one in the element's list; a long key also
    // names the set. One property may serve both: Pset_A/Width answers its long key and the short
    // one, while {@ifc:pset_b/width} gets 0.300 beside a short key holding 0.200.
    const Case cases[] = {
        {"a short key takes the first property of the name",
         {{"{@ifc:width}", "0.200"}, {"{@ifc:fire}", "EI60"}}},
        {"a long key takes its own set's property",
         {{"{@ifc:pset_b/width}", "0.300"}, {"{@ifc:pset_c/fire}", "EI90"}}},
        {"long and short keys of one name", {{"{@ifc:pset_b/width}", "0.300"}, {"{@ifc:width}", "0.200"}}},
        {"the short key stays with the first property when its long key is also asked",
         {{"{@ifc:pset_a/width}", "0.200"}, {"{@ifc:width}", "0.200"}}},
        // A repeated name must not use up the count of the key after it.
        {"a repeated name does not starve a later key", {{"{@ifc:width}", "0.200"}, {"{@ifc:count}", "4"}}},
        {"a name the element lacks", {{"{@ifc:nothing}", nullptr}, {"{@ifc:count}", "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParamDict dict;
        for (const Expected& e : c.keys) dict.Add(e.key, Request(e.key));
        // One key found is enough for true: the case with {@ifc:nothing} passes because
        // {@ifc:count} is read. Callers must therefore check isValid per value.
        EXPECT_TRUE(ParamDictGetIFCValues(Id("W-IFC"), dict));
        for (const Expected& e : c.keys) {
            const ParamValue& value = dict[e.key];
            if (e.text == nullptr) {
                EXPECT_FALSE(value.isValid) << e.key;
                continue;
            }
            EXPECT_TRUE(value.isValid) << e.key;
            EXPECT_EQ(Str(value.val.uniStringValue), e.text) << e.key;
        }
    }

    ParamDict dict = Dict({"{@ifc:width}"});
    // A format given on the request shows below that the value is replaced as a whole, not merged
    // with the request.
    dict.Get("{@ifc:width}").val.formatstring = ParseFormatString(GetValueContext(), "1mm");
    ASSERT_TRUE(ParamDictGetIFCValues(Id("W-IFC"), dict));
    const ParamValue& width = dict["{@ifc:width}"];
    EXPECT_EQ(Str(width.rawName), "{@ifc:pset_a/width}") << "replaced whole by the converted value";
    EXPECT_EQ(Str(width.name), "Pset_A/Width");
    EXPECT_TRUE(width.val.formatstring.isEmpty) << "the request's format does not survive";
    EXPECT_DOUBLE_EQ(width.val.doubleValue, 0.2);

    ParamDict missing = Dict({"{@ifc:nothing}"});
    EXPECT_FALSE(ParamDictGetIFCValues(Id("W-IFC"), missing));
    // The count so far is kept because earlier reads in this test have already called the host.
    const Int32 calls = Host::GetHostCallCount("ACAPI_Element_GetIFCProperties");
    ParamDict empty;
    EXPECT_FALSE(ParamDictGetIFCValues(Id("W-IFC"), empty));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetIFCProperties"), calls) << "nothing asked, nothing read";
}

TEST_F(IfcClassAttribReadersTest, IfcReadFailureIsReported)
{
    // Makes the host call fail, so the reader must return false, leave the value invalid and
    // report the failure once.
    Host::FailHostCall("ACAPI_Element_GetIFCProperties", APIERR_GENERAL);
    ParamDict dict = Dict({"{@ifc:width}"});
    EXPECT_FALSE(ParamDictGetIFCValues(Id("W-IFC"), dict));
    EXPECT_FALSE(dict["{@ifc:width}"].isValid);
    EXPECT_EQ(ReportCount("ParamDictGetIFCValues: ACAPI_Element_GetIFCProperties"), 1u);
}

TEST_F(IfcClassAttribReadersTest, ClassificationGivesThePathAsTextOrWithTheItemGuid)
{
    // Two requests for one system. The plain key gives the item's guid with the path as its text;
    // the ";fullname" key gives the path as a string.
    ParamDict dict = ClassDict("classes", {"{@class:classes}", "{@class:classes;fullname}"});
    ASSERT_TRUE(ReadClassification(Id("W-IFC"), dict));
    const ParamValue& guid = dict["{@class:classes}"];
    const ParamValue& fullName = dict["{@class:classes;fullname}"];
    EXPECT_TRUE(guid.isValid);
    EXPECT_TRUE(fullName.isValid);
    EXPECT_EQ(Str(guid.val.uniStringValue), "Walls/Walls.Ext");
    EXPECT_EQ(Str(fullName.val.uniStringValue), "Walls/Walls.Ext");
    EXPECT_EQ(guid.val.type, API_PropertyGuidValueType);
    EXPECT_EQ(guid.type, API_PropertyGuidValueType);
    EXPECT_EQ(guid.val.guidValue, kWallsExt);
    EXPECT_EQ(fullName.val.type, API_PropertyStringValueType);
    // Both keys name the same system, so the second is answered from the first one's result.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetClassificationInSystem"), 1) << "one call per system";

    // Without an item in the system both values are still set, to nothing.
    ParamDict bare = ClassDict("classes", {"{@class:classes}", "{@class:classes;fullname}"});
    ASSERT_TRUE(ReadClassification(Id("O-BARE"), bare));
    EXPECT_TRUE(bare["{@class:classes}"].isValid);
    // A null guid in a valid value means "no item", which differs from the invalid value left by a
    // failed read.
    EXPECT_EQ(bare["{@class:classes}"].val.guidValue, APINULLGuid);
    EXPECT_EQ(Str(bare["{@class:classes;fullname}"].val.uniStringValue), "");
}

TEST_F(IfcClassAttribReadersTest, UnknownSystemIsReportedPerValueWithoutAHostCall)
{
    ParamDict dict = ClassDict("nosuch", {"{@class:nosuch}", "{@class:nosuch;fullname}"});
    // Fills the text beforehand to prove that a failed lookup clears it instead of passing it on
    // as a class name.
    dict.Get("{@class:nosuch;fullname}").val.uniStringValue = "FullName";
    EXPECT_FALSE(ReadClassification(Id("W-IFC"), dict));
    // Two requests give two messages although they share the system name.
    EXPECT_EQ(ReportCount("System not found: nosuch"), 2u);
    EXPECT_EQ(ReportCount("!! ERROR !!"), 0u) << "reported with code 0";
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetClassificationInSystem"), 0);
    EXPECT_EQ(Str(dict["{@class:nosuch;fullname}"].val.uniStringValue), "");
    EXPECT_FALSE(dict["{@class:nosuch}"].isValid);
}

TEST_F(IfcClassAttribReadersTest, ClassificationReadFailureIsReported)
{
    Host::FailHostCall("ACAPI_Element_GetClassificationInSystem", APIERR_GENERAL);
    ParamDict dict = ClassDict("classes", {"{@class:classes}"});
    EXPECT_FALSE(ReadClassification(Id("W-IFC"), dict));
    EXPECT_FALSE(dict["{@class:classes}"].isValid);
    // Unlike an unknown system, a failed host call is reported with the error mark.
    EXPECT_EQ(ReportCount("!! ERROR !!ReadClassification: ACAPI_Element_GetClassificationInSystem"), 1u);
}

TEST_F(IfcClassAttribReadersTest, AttributeValuesFollowTheStructureKind)
{
    const char* const composite = "{@attrib:composite}";
    const char* const material = "{@attrib:buildingmaterial}";
    const char* const kind = "{@attrib:compositetype}";
    const char* const layer = "{@attrib:layer}";
    struct Expected {
        const char* key;
        const char* text;  // nullptr: left unread
        Int32 number;
    };
    struct Case {
        const char* id;
        std::initializer_list<Expected> values;
    };
    // What is read depends on how the element is built. W-IFC has a single material, so its
    // composite value is valid but keeps its old text; S-COMPOSITE is the reverse. W-PROFILE and
    // O-BARE leave the structure values invalid. The layer is read for all four. A number of 0
    // means the integer is not compared.
    const Case cases[] = {
        {"W-IFC",
         {{composite, "kept", 0}, {material, "Concrete", 1}, {kind, "строительный материал", 0}, {layer, "Walls", 1}}},
        {"S-COMPOSITE",
         {{composite, "Brick 380", 1}, {material, "kept", 0}, {kind, "многослойка", 0}, {layer, "Slabs", 2}}},
        {"W-PROFILE", {{composite, nullptr, 0}, {material, nullptr, 0}, {kind, nullptr, 0}, {layer, "Walls", 1}}},
        {"O-BARE", {{composite, nullptr, 0}, {kind, nullptr, 0}, {layer, "Slabs", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ParamDict dict;
        for (const Expected& e : c.values) {
            ParamValue request = Request(e.key);
            // "kept" tells a value that was merely marked valid from one whose text was written.
            request.val.uniStringValue = "kept";
            dict.Add(e.key, request);
        }
        // True for all four elements, because the layer is found even where the structure values
        // are not.
        EXPECT_TRUE(ParamHelpers::ReadAttributeValues(Record(c.id), dict));
        for (const Expected& e : c.values) {
            const ParamValue& value = dict[e.key];
            if (e.text == nullptr) {
                EXPECT_FALSE(value.isValid) << e.key;
                continue;
            }
            EXPECT_TRUE(value.isValid) << e.key;
            EXPECT_TRUE(value.fromAttribElement) << e.key;
            EXPECT_EQ(value.val.type, API_PropertyStringValueType) << e.key;
            EXPECT_EQ(Str(value.val.uniStringValue), e.text) << e.key;
            if (e.number != 0) {
                EXPECT_EQ(value.val.intValue, e.number) << e.key;
            }
        }
    }
    EXPECT_EQ(ReportCount("Layer not found"), 0u);
    ParamDict empty;
    // An empty dictionary asks for nothing and yields false.
    EXPECT_FALSE(ParamHelpers::ReadAttributeValues(Record("W-IFC"), empty));
}

TEST_F(IfcClassAttribReadersTest, LayerMissingFromTheCacheIsReadFromTheHost)
{
    PropertyCache& cache = PropertyCache::Instance();
    // Filled now, so that the entry deleted below is really missing and not simply not loaded yet.
    cache.FillAttributes();
    ASSERT_TRUE(cache.attribDict.ContainsKey("{@attrib:layer_inx_1}"));
    cache.attribDict.Delete("{@attrib:layer_inx_1}");

    ParamDict dict = Dict({"{@attrib:layer}"});
    EXPECT_TRUE(ParamHelpers::ReadAttributeValues(Record("W-IFC"), dict));
    // The gap in the cache is reported although the fallback to the host succeeds.
    EXPECT_EQ(ReportCount("ParamHelpers::ReadAttributeValues: Layer not found - {@attrib:layer_inx_1}"), 1u);
    EXPECT_TRUE(dict["{@attrib:layer}"].isValid);
    EXPECT_EQ(Str(dict["{@attrib:layer}"].val.uniStringValue), "Walls");
    EXPECT_EQ(dict["{@attrib:layer}"].val.intValue, 1);

    // A layer the host lacks as well.
    API_Element element = Record("W-IFC");
    // Changes the local record, not the project, to an index found in neither the cache nor the
    // host.
    element.header.layer = 99;
    ParamDict gone = Dict({"{@attrib:layer}"});
    EXPECT_FALSE(ParamHelpers::ReadAttributeValues(element, gone));
    EXPECT_EQ(ReportCount("Layer not found - {@attrib:layer_inx_99}"), 1u);
    // The same count covers the first read too, which must not have reported an error of this
    // kind.
    EXPECT_EQ(ReportCount("!! ERROR !!ParamHelpers::ReadAttributeValues: ACAPI_Attribute_Get"), 1u);
}

TEST_F(IfcClassAttribReadersTest, FormulasEvaluateTheirSegmentsAndTheWholeResult)
{
    struct Case {
        const char* formula;
        const char* format;  // "" for none
        const char* text;
        bool numeric;
        double number;
    };
    // Parts in angle brackets are evaluated and the text around them is kept. 1.5 * 2 gives "3", a
    // number. With format "1m", 10/3 becomes "3,3" and the stored number is 3.3 rather than 3.333,
    // so value and text agree. "Width 6 mm" is valid text but not numeric.
    const Case cases[] = {
        {"<2*3>", "", "6", true, 6.0},
        {"<{@property:a}*2>", "", "3", true, 3.0},
        // The mixed text is no number; the whole of it does not evaluate.
        {"Width <2*3> mm", "", "Width 6 mm", false, 1.0},
        {"<10/3>", "1m", "3,3", true, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        ParamDict dict = Dict({"{@property:a}", "{@formula:x}"});
        ConvertStringToParamValue(dict.Get("{@property:a}"), GS::UniString(), "1.5");
        ParamValue& x = dict.Get("{@formula:x}");
        // Marks the text as a formula still to be evaluated; a successful read clears the flag, as
        // checked below.
        x.val.hasFormula = true;
        x.val.uniStringValue = c.formula;
        if (*c.format != 0) x.val.formatstring = ParseFormatString(GetValueContext(), c.format);

        ASSERT_TRUE(ParamHelpers::ReadFormula(dict, false));
        const ParamValue& read = dict["{@formula:x}"];
        EXPECT_TRUE(read.isValid);
        EXPECT_FALSE(read.val.hasFormula);
        EXPECT_EQ(Str(read.val.uniStringValue), c.text);
        EXPECT_EQ(read.val.isNumeric, c.numeric);
        EXPECT_NEAR(read.val.doubleValue, c.number, 1e-9);
        EXPECT_EQ(Str(read.val.formatstring.formatText), c.format);
    }
}

// A formula as a user writes it in a rule, parsed and read as "Sync all" does: a text template
// keeps its words and gains no format; an expression alone keeps its format or the default.
TEST_F(IfcClassAttribReadersTest, FormulaTemplatesKeepTheirWords)
{
    struct Case {
        const char* rule;
        const char* text;
        bool numeric;
    };
    // With N = 3 and A = 450, N / 7 is 0.42857: ".2m" gives 0,43, ".1m" gives 0,4, and without a
    // format three decimals give 0,429. A format right after a bracket applies to that segment.
    // Words around the brackets make the result text, so the numeric flag is false even where a
    // number was computed.
    const Case cases[] = {
        {R"(Sync_from{"<%N%+1> шт"})", "4 шт", false},
        {R"(Sync_from{"Ширина <%A%> мм"})", "Ширина 450 мм", false},
        {R"(Sync_from{"x<%N%>y"})", "x3y", false},
        {R"(Sync_from{"<%A%/1000>.2m м"})", "0,45 м", false},
        {R"(Sync_from{"<%N%/7>.2m шт"})", "0,43 шт", false},
        {R"(Sync_from{"<%N%/7>"})", "0,429", true},
        {R"(Sync_from{"<%N%/7>".1m})", "0,4", true},
        {R"(Sync_from{Name; <%N%/7>})", "0,429", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        UInt32 direction = 0;
        ParamValue formula;
        SyncIgnoreList ignore;
        FormatString format;
        ASSERT_TRUE(SyncString(GetValueContext(), 6, c.rule, direction, formula, ignore, format, true, true, true,
                               false));
        ParamDict dict;
        GS::UniString text = formula.val.uniStringValue;
        // Collects the parameters named in the formula into the dictionary. The text goes in by a
        // local copy and is put back afterwards, so ReadFormula works on the text this call
        // leaves. It must come before the numbers are filled in, since it creates the entries they
        // go to.
        ASSERT_TRUE(AddParamsFromRuleText(GetValueContext(), text, dict, false));
        formula.val.uniStringValue = text;
        dict.Add(formula.rawName, formula);
        // Rules use N, A or neither of the two in turn, so a number is set just where the rule
        // asked for that parameter.
        for (const auto& [key, number] : {std::pair{"{@gdl:n}", "3"}, std::pair{"{@gdl:a}", "450"}})
            if (dict.ContainsKey(key)) ConvertStringToParamValue(dict.Get(key), GS::UniString(), number);

        ASSERT_TRUE(ParamHelpers::ReadFormula(dict, false));
        const ParamValue& read = dict[formula.rawName];
        EXPECT_EQ(Str(read.val.uniStringValue), c.text);
        EXPECT_EQ(read.val.isNumeric, c.numeric);
    }
}

TEST_F(IfcClassAttribReadersTest, FormulasThatCannotBeEvaluatedOrWaitForListDataAreLeft)
{
    ParamDict dict = Dict({"{@formula:bad}", "{@formula:list}", "{@listdata:elem.qty}"});
    ParamValue& bad = dict.Get("{@formula:bad}");
    bad.val.hasFormula = true;
    // Fails twice over: the property is not in the dictionary and the multiplication lacks its
    // right side.
    bad.val.uniStringValue = "<{@property:missing}*>";
    ParamValue& list = dict.Get("{@formula:list}");
    list.val.hasFormula = true;
    list.val.uniStringValue = "<{@listdata:elem.qty}*2>";
    ParamValue& qty = dict.Get("{@listdata:elem.qty}");
    // The quantity is valid from the start, so it is the false flag below, not a missing value,
    // that holds the list formula back.
    qty.isValid = true;
    qty.val.type = API_PropertyStringValueType;
    qty.val.uniStringValue = "2";

    // Neither formula is read, hence false. Both keep their flag, and the list formula keeps its
    // text, so a later pass can still evaluate it.
    EXPECT_FALSE(ParamHelpers::ReadFormula(dict, false));
    for (const char* key : {"{@formula:bad}", "{@formula:list}"}) {
        EXPECT_FALSE(dict[key].isValid) << key;
        EXPECT_TRUE(dict[key].val.hasFormula) << key;
    }
    EXPECT_EQ(Str(dict["{@formula:list}"].val.uniStringValue), "<{@listdata:elem.qty}*2>");

    // With list data allowed, 2 * 2 gives 4. The result is true although the bad formula is still
    // unread.
    EXPECT_TRUE(ParamHelpers::ReadFormula(dict, true));
    EXPECT_EQ(Str(dict["{@formula:list}"].val.uniStringValue), "4");
    EXPECT_TRUE(dict["{@formula:bad}"].val.hasFormula);
}

TEST_F(IfcClassAttribReadersTest, SyncFromEachSource)
{
    // Caches the loaded project's properties before the sync; clearing the report next limits the
    // error check at the end to the sync itself.
    UpdatePropertyCache();
    Host::ClearReport();
    SyncSettings settings;
    settings.SetSyncMon(false);
    SyncSelected(settings, {Id("W-IFC"), Id("S-COMPOSITE")}, false);

    struct Case {
        const char* id;
        const char* property;
        const char* text;
    };
    // Expected results per source: IFC values, the class path, and formulas that read attributes.
    // "Twice" is a formula result stored as text, while "Width" may be stored as a real number.
    const Case cases[] = {
        {"W-IFC", "Width", "0.2"},
        {"W-IFC", "Fire", "EI60"},
        {"W-IFC", "Class", "Walls/Walls.Ext"},
        // Attribute rules write attributes; a formula reads them.
        {"W-IFC", "Layer", "Walls 2"},
        {"W-IFC", "Kind", "строительный материал 2"},
        {"W-IFC", "Twice", "12"},
        {"S-COMPOSITE", "Kind", "многослойка 2"},
        {"S-COMPOSITE", "Layer", "Slabs 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.property);
        GS::Array<API_PropertyDefinition> definitions;
        ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(Id(c.id), API_PropertyDefinitionFilter_All, definitions),
                  NoError);
        // Without this flag a property missing from the element would skip the checks in the loop
        // and the case would pass.
        bool found = false;
        for (const API_PropertyDefinition& definition : definitions) {
            if (definition.name != c.property) continue;
            found = true;
            API_Property property;
            ASSERT_EQ(ACAPI_Element_GetPropertyValue(Id(c.id), definition.guid, property), NoError);
            // Not default means the sync wrote a value of the element's own.
            EXPECT_FALSE(property.isDefault);
            const API_Variant& v = property.value.singleVariant.variant;
            // Real values are compared as numbers, because their stored form need not match the
            // text "0.2" digit for digit.
            if (v.type == API_PropertyRealValueType)
                EXPECT_NEAR(v.doubleValue, std::stod(c.text), 1e-9);
            else
                EXPECT_EQ(Str(v.uniStringValue), c.text);
        }
        EXPECT_TRUE(found);
    }
    // Right values are not enough: a sync that reported errors along the way fails here and prints
    // the report.
    EXPECT_EQ(ReportCount("!! ERROR !!"), 0u) << Host::GetReportText();
}

}  // namespace
