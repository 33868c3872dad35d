// Value conversions: simple values, GDL parameters and array slices, IFC values, host
// properties and their definitions, and writing values back into host properties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/IFC.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "Host.hpp"
#include "ParamConvert.hpp"
#include "ParamConvertHost.hpp"
#include "ParamKeys.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "TestHost.hpp"

namespace {

// Angle properties are stored in radians and shown in degrees; the expected values below are
// worked out with this.
constexpr double Pi = 3.14159265358979323846;
// A one-character string that separates a key or name from the number after it, as in the
// per-material keys below.
const GS::UniString Sub = GS::UniString(1, SubKeyMark);

// Values made by the plain converters, as a rule's source would give them.
ParamValue text(const char* t)
{
    // The value starts empty, so the name v also gives it the key {@gdl:v} and the Gdl kind.
    ParamValue v;
    ConvertStringToParamValue(v, "v", t);
    return v;
}

ParamValue real(double x)
{
    ParamValue v;
    ConvertDoubleToParamValue(v, "v", x);
    return v;
}

ParamValue integer(Int32 n)
{
    ParamValue v;
    ConvertIntToParamValue(GetValueContext(), v, "v", n);
    return v;
}

ParamValue boolean(bool b)
{
    ParamValue v;
    ConvertBoolToParamValue(GetValueContext(), v, "v", b);
    return v;
}

// The helpers read from the loaded project, so a test calls Load before using them. They are
// static and keep nothing themselves; what lasts between calls is the host project and the
// PropertyCache singleton.
class ParamConvertTest : public TestHost::AddOnTest {
protected:
    // What the group reading of a refresh leaves in the cache.
    static void CacheAllGroups()
    {
        GS::Array<API_PropertyGroup> groups;
        // An ASSERT leaves only this helper, not the test that called it. After a failure here the
        // test goes on with an unfilled cache.
        ASSERT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
        PropertyCache& cache = PropertyCache::Instance();
        for (const API_PropertyGroup& group : groups) cache.propertyGroups.Add(group.guid, group);
        cache.groupsRead = true;
        cache.groupsComplete = true;
        // A read that succeeds but finds no group counts as done, yet not as ok.
        // FullNamesOfDefinitions relies on that difference.
        cache.groupsOk = !groups.IsEmpty();
    }

    static API_PropertyDefinition Definition(const char* name)
    {
        // Goes through the groups and returns the first definition with this name, so the names in
        // the test project must be unique across groups.
        GS::Array<API_PropertyGroup> groups;
        EXPECT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
        for (const API_PropertyGroup& group : groups) {
            GS::Array<API_PropertyDefinition> definitions;
            EXPECT_EQ(ACAPI_Property_GetPropertyDefinitions(group.guid, definitions), NoError);
            for (const API_PropertyDefinition& definition : definitions)
                if (definition.name == name) return definition;
        }
        // The failure is recorded without stopping the test, and an empty definition is returned
        // so that the caller can go on.
        ADD_FAILURE() << "no property " << name;
        return {};
    }

    // The property of element W-1 of convert_properties.json.
    static API_Property Property(const char* name)
    {
        // Each call reads the property from the host again. Tests can change its status, default
        // or value without the next call seeing the change.
        API_Property property;
        EXPECT_EQ(ACAPI_Element_GetPropertyValue(Id("W-1"), Definition(name).guid, property), NoError);
        return property;
    }

    static ParamValue FromProperty(const API_Property& property)
    {
        // The result of the conversion is dropped here; tests that care about success look at
        // isValid or call the converter themselves.
        ParamValue value;
        ConvertToParamValue(GetPropertyValueContext(), value, property);
        return value;
    }

    static API_AddParType GdlParameter(const char* name)
    {
        // Reads the parameters of element OBJ, so convert_gdl.json has to be loaded first.
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(Id("OBJ"), &memo, APIMemoMask_AddPars), NoError);
        for (const API_AddParType& param : memo.params)
            if (param.name == name) return param;
        ADD_FAILURE() << "no GDL parameter " << name;
        return {};
    }
};

// ---- simple values ----

TEST_F(ParamConvertTest, SimpleValues)
{
    // The type codes follow from the cases: 1 is an integer, 2 a real, 3 a text and 4 a boolean.
    struct Case {
        const char* what;
        ParamValue value;
        ParamValueType type;
        const char* text;
        Int32 intValue;
        double doubleValue;
        bool boolValue;
        bool numeric;
    };
    // Fractions go up to the next integer, so 1.5 gives 2, -1.7 gives -1 and -2.5 gives -2, but
    // the tiny excess in 2.0000004 is ignored. A text that is no number counts as 1 and true, an
    // empty one as 0 and false. A negative integer is false while a negative real is true.
    const Case cases[] = {
        {"text 1,5", text("1,5"), 3, "1,5", 2, 1.5, true, true},
        {"text abc", text("abc"), 3, "abc", 1, 1.0, true, false},
        {"empty text", text(""), 3, "", 0, 0.0, false, false},
        {"negative text", text("-2,5"), 3, "-2,5", -2, -2.5, true, true},
        {"double", real(2.0000004), 2, "2.000", 2, 2.0000004, true, true},
        {"double -1.7", real(-1.7), 2, "-1.700", -1, -1.7, true, true},
        {"zero", real(0.0), 2, "0.000", 0, 0.0, false, true},
        {"int", integer(-3), 1, "-3", -3, -3.0, false, true},
        {"bool", boolean(true), 4, "TRUE", 1, 1.0, true, true},
        {"bool false", boolean(false), 4, "FALSE", 0, 0.0, false, true},
    };
    for (const Case& c : cases) {
        const ParamValue& v = c.value;
        EXPECT_TRUE(v.isValid) << c.what;
        EXPECT_EQ(v.type, c.type) << c.what;
        // The type is held twice, on the value and on its data, and both must agree.
        EXPECT_EQ(v.val.type, c.type) << c.what;
        EXPECT_EQ(v.val.uniStringValue, c.text) << c.what;
        EXPECT_EQ(v.val.intValue, c.intValue) << c.what;
        EXPECT_DOUBLE_EQ(v.val.doubleValue, c.doubleValue) << c.what;
        // Without formatting, the raw number and the working number are the same. They part only
        // when a format rounds the working one.
        EXPECT_DOUBLE_EQ(v.val.rawDoubleValue, c.doubleValue) << c.what;
        EXPECT_TRUE(v.val.hasRawDouble) << c.what;
        EXPECT_EQ(v.val.boolValue, c.boolValue) << c.what;
        EXPECT_EQ(v.val.isNumeric, c.numeric) << c.what;
        EXPECT_EQ(v.fromType, ParamKind::Gdl) << c.what;
    }
    // Integers and booleans without a format get whole numbers; reals and texts keep none.
    EXPECT_EQ(integer(1).val.formatstring.formatText, "0m");
    EXPECT_EQ(boolean(true).val.formatstring.formatText, "0m");
    EXPECT_TRUE(real(1.0).val.formatstring.isEmpty);
    EXPECT_TRUE(text("1").val.formatstring.isEmpty);
}

TEST_F(ParamConvertTest, KeysAndNamesAreFilledOnlyWhenEmpty)
{
    ParamValue fresh;
    // The key is built from the name in lower case, while the name itself keeps its spelling.
    ConvertDoubleToParamValue(fresh, "Width", 1.0);
    EXPECT_EQ(fresh.rawName, "{@gdl:width}");
    EXPECT_EQ(fresh.name, "Width");
    EXPECT_EQ(fresh.fromType, ParamKind::Gdl);

    // Everything the converter could fill in is set beforehand, including a format, which would
    // otherwise become 0m for an integer. All of it has to survive the call.
    ParamValue keyed;
    keyed.rawName = "{@morph:l}";
    keyed.name = "L";
    keyed.fromType = ParamKind::Morph;
    keyed.val.formatstring = ParseFormatString(GetValueContext(), "2cm");
    ConvertIntToParamValue(GetValueContext(), keyed, "", 5);
    EXPECT_EQ(keyed.rawName, "{@morph:l}");
    EXPECT_EQ(keyed.name, "L");
    EXPECT_EQ(keyed.fromType, ParamKind::Morph);
    EXPECT_EQ(keyed.val.formatstring.formatText, "2cm");

    // An attribute gives its name as the text and its index as the number. The value is still not
    // numeric, since an index is no quantity to calculate with.
    API_Attr_Head head;
    head.index = 3;
    head.name = "Concrete";
    ParamValue attribute;
    ConvertAttributeToParamValue(attribute, "Material", head);
    EXPECT_EQ(attribute.rawName, "{@attrib:material}");
    // Unlike the other converters, this one sets no kind; the fromAttribElement flag tells where
    // the value came from.
    EXPECT_EQ(attribute.fromType, 0);
    EXPECT_TRUE(attribute.fromAttribElement);
    EXPECT_EQ(attribute.val.type, API_PropertyStringValueType);
    EXPECT_EQ(attribute.val.uniStringValue, "Concrete");
    EXPECT_EQ(attribute.val.intValue, 3);
    EXPECT_DOUBLE_EQ(attribute.val.rawDoubleValue, 3.0);
    EXPECT_TRUE(attribute.val.boolValue);
    EXPECT_FALSE(attribute.val.isNumeric);
}

TEST_F(ParamConvertTest, BooleanTextsFollowTheLanguage)
{
    // The boolean texts are taken from the application language at conversion time, so it is set
    // before the first call.
    Host::SetApplicationLanguage("RUS");
    ParamValue v;
    ConvertBoolToParamValue(GetValueContext(), v, "b", true);
    EXPECT_EQ(v.val.uniStringValue, "ИСТИНА");
    // Reusing v is intended: the key and name stay from the first call, but the text must be
    // replaced.
    ConvertBoolToParamValue(GetValueContext(), v, "b", false);
    EXPECT_EQ(v.val.uniStringValue, "ЛОЖЬ");
}

TEST_F(ParamConvertTest, ConvertByFormatString)
{
    ParamValue v;
    // The format is set before the number, and ConvertByFormatString then applies it. 1.23456 m is
    // 1234.56 mm, which one decimal turns into 1234,6.
    v.val.formatstring = ParseFormatString(GetValueContext(), "1mm");
    ConvertDoubleToParamValue(v, "L", 1.23456);
    ConvertByFormatString(v);
    EXPECT_EQ(v.val.uniStringValue, "1234,6");
    // Rounded to the millimetre's tenth, in metres.
    EXPECT_DOUBLE_EQ(v.val.doubleValue, 1.2346);
    // Rounding changes the working number only. The raw one stays exact so that a later format can
    // start from it again.
    EXPECT_DOUBLE_EQ(v.val.rawDoubleValue, 1.23456);
    // The integer is taken anew from the rounded number and is 1 here, although the GDL parameter
    // Len with the same number converts to 2.
    EXPECT_EQ(v.val.intValue, 1);

    // A value filled by hand has no raw number yet. The formatter must save 0.0004 as the raw one
    // before two decimals reduce the working number to 0, which also makes the boolean false.
    ParamValue raw;
    raw.val.type = API_PropertyRealValueType;
    raw.val.doubleValue = 0.0004;
    raw.val.formatstring = ParseFormatString(GetValueContext(), "2m");
    ConvertByFormatString(raw);
    EXPECT_TRUE(raw.val.hasRawDouble);
    EXPECT_DOUBLE_EQ(raw.val.rawDoubleValue, 0.0004);
    EXPECT_DOUBLE_EQ(raw.val.doubleValue, 0.0);
    EXPECT_FALSE(raw.val.boolValue);

    // A text keeps its characters even when it reads as a number and has a format; the number is
    // not rounded either.
    ParamValue text;
    ConvertStringToParamValue(text, "t", "1,23456");
    text.val.formatstring = ParseFormatString(GetValueContext(), "1m");
    ConvertByFormatString(text);
    EXPECT_EQ(text.val.uniStringValue, "1,23456");
    EXPECT_DOUBLE_EQ(text.val.doubleValue, 1.23456);
}

// ---- GDL parameters ----

TEST_F(ParamConvertTest, GdlScalars)
{
    Load("convert_gdl.json");
    // The number is compared with both the working and the raw field, so a scalar must come
    // through unrounded whatever its text shows.
    struct Case {
        const char* name;
        ParamValueType type;
        const char* text;
        double number;
        Int32 integer;
        bool boolean;
        bool numeric;
        const char* format;  // "" for none
    };
    // The text is not yet the one its format would give: Len shows 1235, while
    // ConvertByFormatString with 1mm makes 1234,6 of the same number. Surf is an attribute, so it
    // shows a name, has its index 2 as the number and is not numeric.
    const Case cases[] = {
        {"Len", 2, "1235", 1.23456, 2, true, true, "1mm"},
        {"Ang", 2, "90.0", 90.0, 90, true, true, "2m"},
        {"Flag", 4, "FALSE", 0.0, 0, false, true, "0m"},
        {"Count", 1, "7", 7.0, 7, true, true, "0m"},
        {"Pen", 1, "3", 3.0, 3, true, true, "0m"},
        {"Ratio", 2, "0.123", 0.12346, 1, true, true, "3m"},
        {"Label", 3, "1,5", 1.5, 2, true, true, ""},
        {"Note", 3, "abc", 1.0, 1, true, false, ""},
        {"Surf", 3, "Paint", 2.0, 2, true, false, "0m"},
        // The host has no name for index 0: the number stays, no type is given.
        {"NoMat", 0, "", 0.0, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        ParamValue v;
        ASSERT_TRUE(ConvertToParamValue(GetValueContext(), v, GdlParameter(c.name))) << c.name;
        EXPECT_TRUE(v.isValid) << c.name;
        // Keys are in lower case so that rules find a parameter however it is spelled; the name
        // keeps the parameter's own spelling.
        EXPECT_EQ(v.rawName, "{@gdl:" + GS::UniString(c.name).ToLowerCase() + "}") << c.name;
        EXPECT_EQ(v.name, c.name);
        EXPECT_TRUE(v.fromGDLparam) << c.name;
        EXPECT_EQ(v.fromType, ParamKind::Gdl) << c.name;
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(v.val.type, c.type) << c.name;
        EXPECT_EQ(v.val.uniStringValue, c.text) << c.name;
        EXPECT_DOUBLE_EQ(v.val.doubleValue, c.number) << c.name;
        EXPECT_DOUBLE_EQ(v.val.rawDoubleValue, c.number) << c.name;
        EXPECT_EQ(v.val.intValue, c.integer) << c.name;
        EXPECT_EQ(v.val.boolValue, c.boolean) << c.name;
        EXPECT_EQ(v.val.isNumeric, c.numeric) << c.name;
        EXPECT_EQ(v.val.formatstring.formatText, c.format) << c.name;
    }

    // An index without an attribute and a type without a value fail and change nothing.
    for (const char* name : {"Line", "Head"}) {
        ParamValue v;
        // With the key set beforehand, only the fields that a conversion would write are left to
        // check.
        v.rawName = "{@gdl:x}";
        EXPECT_FALSE(ConvertToParamValue(GetValueContext(), v, GdlParameter(name))) << name;
        EXPECT_FALSE(v.isValid) << name;
        EXPECT_FALSE(v.fromGDLparam) << name;
        EXPECT_EQ(v.val.type, 0) << name;
    }
}

TEST_F(ParamConvertTest, GdlFormatIsKeptWhenAsked)
{
    Load("convert_gdl.json");
    ParamValue v;
    v.rawName = "{@gdl:len}";
    // The format already in the value must win over the parameter's own, which is 1mm.
    v.val.formatstring = ParseFormatString(GetValueContext(), "2cm");
    EXPECT_TRUE(ConvertToParamValueKeepFormat(GetValueContext(), &v, GdlParameter("Len")));
    EXPECT_EQ(v.val.formatstring.formatText, "2cm");
    EXPECT_DOUBLE_EQ(v.val.doubleValue, 1.23456);

    // With no format to keep, the parameter's own one is taken, as in the plain conversion.
    ParamValue plain;
    EXPECT_TRUE(ConvertToParamValueKeepFormat(GetValueContext(), &plain, GdlParameter("Len")));
    EXPECT_EQ(plain.val.formatstring.formatText, "1mm");

    // A null target is refused with false instead of being written to.
    EXPECT_FALSE(ConvertToParamValueKeepFormat(GetValueContext(), nullptr, GdlParameter("Len")));
}

TEST_F(ParamConvertTest, GdlArraySlicesCollapse)
{
    Load("convert_gdl.json");
    // The suffix holds the first and last row, the first and last column and the mode, counted
    // from 1. Zeros take the full range: 2_2_2_3_2 is row 2, columns 2 to 3, in mode 2, which
    // gives 5 and 6.
    struct Case {
        const char* key;  // with the slice suffix the rule wrote
        const char* parameter;
        ParamValueType type;
        const char* text;
        double number;
        Int32 integer;
        bool numeric;
    };
    // Mode 1 joins the distinct texts in order, mode 2 joins all cells as they come, mode 3 takes
    // the largest and mode 4 the smallest. Digits inside texts are compared as numbers, so A9
    // comes before A10. Joined numbers are also added up, as in 1 to 6 giving 21, whereas joined
    // texts that are no numbers give 0. An unknown mode such as 5 leaves the value blank.
    const Case cases[] = {
        // Cells A2 A10 / A9 A10.
        {"{@gdl:codes@arr_0_0_0_0_1}", "Codes", 3, "A2;A9;A10", 0.0, 0, false},
        {"{@gdl:codes@arr_0_0_0_0_2}", "Codes", 3, "A2;A10;A9;A10", 0.0, 0, false},
        {"{@gdl:codes@arr_0_0_0_0_3}", "Codes", 3, "A10", 1.0, 1, false},
        {"{@gdl:codes@arr_0_0_0_0_4}", "Codes", 3, "A2", 1.0, 1, false},
        {"{@gdl:codes@arr_2_2_0_0_2}", "Codes", 3, "A9;A10", 0.0, 0, false},
        {"{@gdl:codes@arr_0_0_2_2_1}", "Codes", 3, "A10", 0.0, 0, false},
        {"{@gdl:codes@arr_0_0_0_0_5}", "Codes", 3, "", 0.0, 0, false},
        // Cells 1 2 3 / 4 5 6.
        {"{@gdl:qty@arr_0_0_0_0_1}", "Qty", 2, "1.000;2.000;3.000;4.000;5.000;6.000", 21.0, 21, true},
        {"{@gdl:qty@arr_2_2_2_3_2}", "Qty", 2, "5.000;6.000", 11.0, 11, true},
        {"{@gdl:qty@arr_0_0_0_0_3}", "Qty", 2, "6.000", 6.0, 6, true},
        {"{@gdl:qty@arr_0_0_0_0_4}", "Qty", 2, "1.000", 1.0, 1, true},
        // No mode blanks the value but tells whether any cell was a number.
        {"{@gdl:qty}", "Qty", 2, "", 0.0, 0, true},
        // Cells 3 x 4: numbers add up, every text is joined.
        {"{@gdl:mixed@arr_0_0_0_0_1}", "Mixed", 3, "3;4;x", 7.0, 7, true},
        {"{@gdl:mixed@arr_0_0_0_0_4}", "Mixed", 3, "3", 3.0, 3, true},
        // Attribute cells show their names.
        {"{@gdl:mats@arr_0_0_0_0_2}", "Mats", 3, "Concrete;Air", 0.0, 0, false},
    };
    for (const Case& c : cases) {
        ParamValue v;
        v.rawName = c.key;
        // Reads the slice out of the key into the value's array fields. Without this step the
        // converter would see no range and no mode.
        SetParamValueSourceFromKey(v);
        // Copied before the conversion, because the conversion rewrites the data and the slice has
        // to be compared afterwards.
        const ParamValueData slice = v.val;
        ASSERT_TRUE(ConvertToParamValue(GetValueContext(), v, GdlParameter(c.parameter))) << c.key;
        EXPECT_EQ(v.rawName, c.key);
        EXPECT_EQ(v.type, c.type) << c.key;
        EXPECT_EQ(v.val.uniStringValue, c.text) << c.key;
        EXPECT_DOUBLE_EQ(v.val.doubleValue, c.number) << c.key;
        EXPECT_DOUBLE_EQ(v.val.rawDoubleValue, c.number) << c.key;
        EXPECT_EQ(v.val.intValue, c.integer) << c.key;
        EXPECT_EQ(v.val.isNumeric, c.numeric) << c.key;
        // The slice the rule asked for survives the collapse.
        EXPECT_EQ(v.val.arrayRowStart, slice.arrayRowStart) << c.key;
        EXPECT_EQ(v.val.arrayRowEnd, slice.arrayRowEnd) << c.key;
        EXPECT_EQ(v.val.arrayColumnStart, slice.arrayColumnStart) << c.key;
        EXPECT_EQ(v.val.arrayColumnEnd, slice.arrayColumnEnd) << c.key;
        EXPECT_EQ(v.val.arrayMode, slice.arrayMode) << c.key;
    }

    // A slice outside the array fails and leaves the value alone.
    ParamValue outside;
    // The array has two rows, so row 3 does not exist.
    outside.rawName = "{@gdl:codes@arr_3_3_0_0_1}";
    SetParamValueSourceFromKey(outside);
    // A marker text: if the failing call cleared the value before checking the range, this would
    // be lost.
    outside.val.uniStringValue = "before";
    EXPECT_FALSE(ConvertToParamValue(GetValueContext(), outside, GdlParameter("Codes")));
    EXPECT_EQ(outside.val.uniStringValue, "before");
    EXPECT_FALSE(outside.isValid);
}

TEST_F(ParamConvertTest, CollapseOfRepeatedTexts)
{
    // The cells are converted one by one with the overload that takes a parameter type, a text and
    // a number, which is enough to test the collapse without an array parameter.
    GS::Array<ParamValueData> cells;
    for (const char* text : {"b", "a", "b"}) {
        ParamValueData cell;
        ASSERT_TRUE(ConvertToParamValue(GetValueContext(), cell, APIParT_CString, text, 0.0));
        cells.Push(cell);
    }
    // Mode 1 drops the second b and sorts, while mode 2 keeps both and their order. The boolean is
    // false for joined texts and true for a single picked one, since a non-empty text counts as
    // true.
    const struct {
        Int32 mode;
        const char* text;
        bool boolean;
    } cases[] = {{1, "a;b", false}, {2, "b;a;b", false}, {3, "b", true}, {4, "a", true}, {0, "", false}};
    for (const auto& c : cases) {
        // Fresh data for each mode, with only the mode set, so that nothing is carried over from
        // the case before.
        ParamValueData data;
        data.arrayMode = c.mode;
        CollapseArrayValues(cells, data);
        EXPECT_EQ(data.uniStringValue, c.text) << c.mode;
        EXPECT_EQ(data.boolValue, c.boolean) << c.mode;
        EXPECT_EQ(data.type, API_PropertyStringValueType) << c.mode;
    }
    // With no cells the function must return before touching the data; even blanking the text
    // would be wrong here.
    ParamValueData untouched;
    untouched.uniStringValue = "keep";
    untouched.arrayMode = 1;
    CollapseArrayValues({}, untouched);
    EXPECT_EQ(untouched.uniStringValue, "keep");
}

// ---- IFC values ----

TEST_F(ParamConvertTest, IfcValues)
{
    Load("convert_properties.json");
    GS::Array<API_IFCProperty> properties;
    ASSERT_EQ(ACAPI_Element_GetIFCProperties(Id("W-1"), false, &properties), NoError);
    struct Case {
        const char* key;
        bool valid;
        ParamValueType type;
        const char* text;
        double number;
        Int32 integer;
        bool boolean;
        bool numeric;
    };
    // The cases stand in the order in which the host lists the properties, since they are matched
    // by index. A boolean such as isexternal is numeric, but the logical values approved and
    // rejected are not. The unknown one is read as FALSE and is not valid.
    const Case cases[] = {
        {"{@ifc:pset_wallcommon/isexternal}", true, 4, "TRUE", 1.0, 1, true, true},
        {"{@ifc:pset_wallcommon/firerating}", true, 3, "REI 60", 1.0, 1, true, false},
        {"{@ifc:custom/count}", true, 1, "4", 4.0, 4, true, true},
        {"{@ifc:custom/height}", true, 2, "2.718", 2.718, 3, true, true},
        {"{@ifc:custom/code}", true, 3, "1,5", 1.5, 2, true, true},
        {"{@ifc:custom/unknown}", false, 4, "FALSE", 0.0, 0, false, false},
        {"{@ifc:custom/approved}", true, 4, "TRUE", 1.0, 1, true, false},
        {"{@ifc:custom/rejected}", true, 4, "FALSE", 0.0, 0, false, false},
    };
    // The loop below uses one index for both lists, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(properties.GetSize(), sizeof(cases) / sizeof(cases[0]));
    for (UIndex i = 0; i < properties.GetSize(); ++i) {
        const Case& c = cases[i];
        ParamValue v;
        // The result tells whether a valid value was read. The unknown logical returns false but
        // still gets its key, name and kind, which the next checks confirm.
        EXPECT_EQ(ConvertToParamValue(GetValueContext(), v, properties[i]), c.valid) << c.key;
        EXPECT_EQ(v.rawName, c.key);
        EXPECT_EQ(v.name, properties[i].head.propertySetName + "/" + properties[i].head.propertyName);
        EXPECT_EQ(v.isValid, c.valid) << c.key;
        EXPECT_EQ(v.fromType, ParamKind::Ifc) << c.key;
        EXPECT_EQ(v.type, c.type) << c.key;
        EXPECT_EQ(v.val.uniStringValue, c.text) << c.key;
        EXPECT_DOUBLE_EQ(v.val.doubleValue, c.number) << c.key;
        EXPECT_DOUBLE_EQ(v.val.rawDoubleValue, c.number) << c.key;
        EXPECT_TRUE(v.val.hasRawDouble) << c.key;
        EXPECT_EQ(v.val.intValue, c.integer) << c.key;
        EXPECT_EQ(v.val.boolValue, c.boolean) << c.key;
        EXPECT_EQ(v.val.isNumeric, c.numeric) << c.key;
    }

    // An integer beyond the Int32 range keeps its number; only the integer field is clamped.
    API_IFCProperty big;
    // The property type is left at its default, which the converter reads as a single value; the
    // list further down has to set its type.
    big.head.propertySetName = "S";
    big.head.propertyName = "Big";
    big.singleValue.nominalValue.value.primitiveType = API_IFCPropertyAnyValueIntegerType;
    // 3000000000 is above 2147483647, the largest Int32, but a double holds it exactly.
    big.singleValue.nominalValue.value.intValue = 3000000000;
    ParamValue b;
    EXPECT_TRUE(ConvertToParamValue(GetValueContext(), b, big));
    EXPECT_DOUBLE_EQ(b.val.doubleValue, 3e9);
    EXPECT_DOUBLE_EQ(b.val.rawDoubleValue, 3e9);
    EXPECT_EQ(b.val.intValue, 2147483647);
    EXPECT_TRUE(b.val.boolValue);

    // Only single values are read; other kinds keep the value's fields.
    API_IFCProperty list;
    list.head.propertyType = API_IFCPropertyListValueType;
    list.head.propertySetName = "S";
    list.head.propertyName = "L";
    ParamValue v;
    // The call returns true although no value is read, so a caller cannot take true to mean that
    // the text was replaced.
    v.val.uniStringValue = "kept";
    EXPECT_TRUE(ConvertToParamValue(GetValueContext(), v, list));
    EXPECT_EQ(v.rawName, "{@ifc:s/l}");
    EXPECT_EQ(v.val.uniStringValue, "kept");
    EXPECT_EQ(v.fromType, ParamKind::Ifc);
}

// ---- host properties ----

TEST_F(ParamConvertTest, PropertiesOfAnElement)
{
    Load("convert_properties.json");
    // Has to follow Load, since the groups come from the loaded project. The keys need them:
    // common in {@property:common/mark} is the name of the group.
    CacheAllGroups();
    struct Case {
        const char* property;
        const char* key;
        bool valid;
        ParamValueType type;
        const char* text;
        double number;
        Int32 integer;
        bool numeric;
    };
    // An unrounded number gives the next integer up, so 1.2345 becomes 2 and 0.25 becomes 1. A
    // rounded one loses its fraction instead: 12.35 becomes 12 and 28.6 becomes 28. Booleans show
    // 1 here, not TRUE as from the plain converter, and lists are joined with a semicolon and a
    // space.
    const Case cases[] = {
        {"Mark", "{@property:common/mark}", true, 3, "W1", 1.0, 1, false},
        // Defaults read like own values.
        {"Count", "{@property:common/count}", true, 1, "3", 3.0, 3, true},
        // Lengths show the working units' decimals in millimetres, unrounded.
        {"Width", "{@property:common/width}", true, 2, "1234,5", 1.2345, 2, true},
        // Shown numbers are used for calculations: areas and angles are rounded.
        {"Area", "{@property:common/area}", true, 2, "12,35", 12.35, 12, true},
        {"Slope", "{@property:common/slope}", true, 2, "28,6", 28.6, 28, true},
        {"Done", "{@property:common/done}", true, 4, "1", 1.0, 1, true},
        {"Tags", "{@property:common/tags}", true, 3, "x; y", 1.0, 1, false},
        {"Status", "{@property:common/status}", true, 3, "Build", 1.0, 1, false},
        {"Options", "{@property:common/options}", true, 3, "A; C", 1.0, 1, false},
        // The add-on's own thickness holds millimetres and is shown in them.
        {"Thickness", "{@property:buildingmaterialproperties/quill_mark_th}", true, 2, "250", 0.25, 1, true},
        // Not available for the element.
        {"Note", "{@property:common/note}", false, 3, "", 0.0, 0, false},
    };
    for (const Case& c : cases) {
        const API_Property property = Property(c.property);
        ParamValue v;
        // True even for Note, which has no value for this element: its definition still supplies
        // the key and the type. Validity is checked separately.
        EXPECT_TRUE(ConvertToParamValue(GetPropertyValueContext(), v, property)) << c.property;
        EXPECT_EQ(v.rawName, c.key) << c.property;
        EXPECT_EQ(v.isValid, c.valid) << c.property;
        EXPECT_EQ(v.type, c.type) << c.property;
        EXPECT_EQ(v.val.type, c.type) << c.property;
        EXPECT_EQ(v.val.uniStringValue, c.text) << c.property;
        EXPECT_DOUBLE_EQ(v.val.doubleValue, c.number) << c.property;
        EXPECT_EQ(v.val.intValue, c.integer) << c.property;
        EXPECT_EQ(v.val.isNumeric, c.numeric) << c.property;
        EXPECT_TRUE(v.fromProperty) << c.property;
        EXPECT_EQ(v.fromType, ParamKind::Property) << c.property;
        // The value remembers its definition, so that it can later be matched with the property it
        // came from.
        EXPECT_EQ(DefinitionGuid(v), property.definition.guid) << c.property;
        EXPECT_EQ(PropertyOf(v).definition.guid, property.definition.guid) << c.property;
    }

    const ParamValue mark = FromProperty(Property("Mark"));
    EXPECT_EQ(mark.name, "Common/Mark");
    EXPECT_TRUE(mark.fromPropertyDefinition);
    EXPECT_FALSE(mark.fromMaterialProperty);

    const ParamValue slope = FromProperty(Property("Slope"));
    // The slope is stored as 0.5 radians, about 28.6479 degrees. The raw number keeps that
    // precision while the working one is 28.6.
    EXPECT_NEAR(slope.val.rawDoubleValue, 0.5 * 180.0 / Pi, 1e-12);
    EXPECT_EQ(slope.val.formatstring.decimals, 1);
    EXPECT_TRUE(slope.val.formatstring.useRounded);

    // This property is recognised as a material one: its key and name change, and the flag for
    // ordinary definitions gives way to the material flag.
    const ParamValue thickness = FromProperty(Property("Thickness"));
    EXPECT_EQ(thickness.name, "quill_mark_th");
    EXPECT_TRUE(thickness.fromMaterialProperty);
    EXPECT_FALSE(thickness.fromPropertyDefinition);
    EXPECT_EQ(thickness.val.formatstring.formatText, "1mm");
    // The thickness is shown in whole millimetres, but its number must stay exact for
    // calculations.
    EXPECT_FALSE(thickness.val.formatstring.useRounded);

    // A thickness defined as a length already holds metres.
    API_Property lengthThickness = Property("Thickness");
    // With a length measure type the stored 250 is taken as metres and not divided by 1000. The
    // same number without it gave 0.25 above.
    lengthThickness.definition.measureType = API_PropertyLengthMeasureType;
    const ParamValue metres = FromProperty(lengthThickness);
    EXPECT_DOUBLE_EQ(metres.val.doubleValue, 250.0);
    EXPECT_DOUBLE_EQ(metres.val.rawDoubleValue, 250.0);
}

TEST_F(ParamConvertTest, PropertyDefaultsAndMissingValues)
{
    Load("convert_properties.json");
    CacheAllGroups();

    // Not evaluated: the definition's default is read, but the value is not valid.
    API_Property notEvaluated = Property("Mark");
    notEvaluated.status = API_Property_NotEvaluated;
    notEvaluated.isDefault = true;
    // The value is emptied, so the text none can only come from the default in the definition.
    notEvaluated.value = API_PropertyValue();
    ParamValue v;
    EXPECT_TRUE(ConvertToParamValue(GetPropertyValueContext(), v, notEvaluated));
    EXPECT_FALSE(v.isValid);
    EXPECT_EQ(v.val.uniStringValue, "none");

    // A default without a value is no value.
    API_Property undefined = Property("Mark");
    // Marked as a default but with an empty variant: the definition is known, yet the conversion
    // has to return false.
    undefined.isDefault = true;
    undefined.value.singleVariant.variant = API_Variant();
    ParamValue u;
    EXPECT_FALSE(ConvertToParamValue(GetPropertyValueContext(), u, undefined));
    EXPECT_FALSE(u.isValid);

    // Without a value and without a definition there is nothing to keep.
    API_Property nothing;
    // The key and name are given beforehand, so the failure is due to the empty property alone.
    // Note, which has a definition, returns true in the same situation.
    ParamValue n;
    n.rawName = "{@property:x}";
    n.name = "x";
    EXPECT_FALSE(ConvertToParamValue(GetPropertyValueContext(), n, nothing));
    EXPECT_FALSE(n.isValid);
}

TEST_F(ParamConvertTest, UnitFormatsAreReadOncePerRefresh)
{
    Load("convert_properties.json");
    CacheAllGroups();
    EXPECT_EQ(FromProperty(Property("Width")).val.uniStringValue, "1234,5");
    // Changes the host's units behind the cache. The next conversion must still show one decimal,
    // because the units were already read.
    Host::GetProject().units.lengthDecimals = 3;
    EXPECT_EQ(FromProperty(Property("Width")).val.uniStringValue, "1234,5");
    // Clearing the flag stands for the start of a new refresh: the units are read again and 1.2345
    // m shows three decimals, 1234,500.
    PropertyCache::Instance().unitsRead = false;
    EXPECT_EQ(FromProperty(Property("Width")).val.uniStringValue, "1234,500");
    EXPECT_TRUE(PropertyCache::Instance().unitsOk);
}

TEST_F(ParamConvertTest, PropertyDefinitions)
{
    Load("convert_properties.json");
    CacheAllGroups();
    ParamValue v;
    EXPECT_TRUE(ConvertToParamValue(GetPropertyValueContext(), v, Definition("Count")));
    EXPECT_EQ(v.rawName, "{@property:common/count}");
    EXPECT_EQ(v.name, "Common/Count");
    // A definition alone gives a key, a name and a type but no value, so the result is not valid
    // although the call succeeds.
    EXPECT_FALSE(v.isValid);
    EXPECT_EQ(v.type, API_PropertyIntegerValueType);
    EXPECT_EQ(v.val.type, API_PropertyIntegerValueType);
    EXPECT_TRUE(v.fromProperty);
    EXPECT_TRUE(v.fromPropertyDefinition);
    EXPECT_EQ(v.fromType, ParamKind::Property);
    EXPECT_EQ(DefinitionGuid(v), Definition("Count").guid);
}

TEST_F(ParamConvertTest, TagsFromDescriptions)
{
    // The key and name before the call matter as much as the description, since some marks are
    // found in the key itself.
    struct Case {
        const char* description;
        const char* keyBefore;
        const char* keyAfter;
        const char* nameAfter;
        bool material;
        bool classification;
    };
    // Sync_to with a class puts the lower-case class text into the name. Sync_name gives a
    // numbered key, starting at 0, unless the key already is such a one. Three of the quill_mark
    // descriptions move the key to the material group, but quill_mark_layer_onoff only sets the
    // flag. Upper and lower case do not matter, and Sync_from sets no flag at all.
    const Case cases[] = {
        {"Sync_to{Class:Classes; x}", "{@property:g/c}", "{@property:g/c}", "classes; x", false, true},
        {"Sync_name", "{@property:g/n}", "{@property:sync_name0}", "Sync_name0", true, false},
        {"sync_name", "{@property:sync_name4}", "{@property:sync_name4}", "n", true, false},
        {"", "{@property:buildingmaterialproperties/building material id}",
         "{@property:buildingmaterialproperties/building material id}", "n", true, false},
        {"", "{@property:g/component}", "{@property:g/component}", "n", true, false},
        {"x {@property:buildingmaterialproperties}", "{@property:g/n}", "{@property:g/n}", "n", true, false},
        {"quill_mark_units", "{@property:g/n}", "{@property:buildingmaterialproperties/quill_mark_units}",
         "quill_mark_units", true, false},
        {"quill_mark_layer_onoff", "{@property:g/n}", "{@property:g/n}", "n", true, false},
        {"quill_mark_kzap", "{@property:g/n}", "{@property:buildingmaterialproperties/quill_mark_kzap}",
         "quill_mark_kzap", true, false},
        {"Quill_Mark_Th", "{@property:g/n}", "{@property:buildingmaterialproperties/quill_mark_th}", "quill_mark_th",
         true, false},
        {"Sync_from{Property:A}", "{@property:g/n}", "{@property:g/n}", "n", false, false},
    };
    for (const Case& c : cases) {
        // Only the description is filled, so no result can come from the definition's name, type
        // or guid.
        API_PropertyDefinition definition;
        definition.description = c.description;
        ParamValue v;
        v.rawName = c.keyBefore;
        // A name that no description contains, so any change to it is visible.
        v.name = "n";
        TagPropertyByDescription(GetValueContext(), v, definition);
        EXPECT_EQ(v.rawName, c.keyAfter) << c.description;
        EXPECT_EQ(v.name, c.nameAfter) << c.description;
        EXPECT_EQ(v.fromMaterialProperty, c.material) << c.description;
        EXPECT_EQ(v.fromClassification, c.classification) << c.description;
        // The kind is set for each case, including Sync_from, where no mark is found.
        EXPECT_EQ(v.fromType, ParamKind::Property) << c.description;
    }
    // The thickness mark also brings a millimetre format, because the value has to be shown in
    // millimetres.
    API_PropertyDefinition th;
    th.description = "quill_mark_th";
    ParamValue v;
    TagPropertyByDescription(GetValueContext(), v, th);
    EXPECT_EQ(v.val.formatstring.formatText, "1mm");
}

TEST_F(ParamConvertTest, RawNamesFromDefinitions)
{
    Load("convert_properties.json");
    CacheAllGroups();

    API_PropertyDefinition flag = Definition("Mark");
    // The description replaces the key but not the name, which stays the full name with its group.
    flag.description = "Sync_correct_flag";
    ParamValue f;
    SetRawNameFromPropertyDefinition(GetPropertyValueContext(), f, flag);
    EXPECT_EQ(f.rawName, "{@property:sync_correct_flag}");
    EXPECT_EQ(f.name, "Common/Mark");

    // A per-material value of the add-on's thickness keeps its material.
    ParamValue perMaterial;
    // The key already names material 7. When the thickness moves to the material group, the
    // separator and number must move with it, or the values of different materials would share one
    // key.
    perMaterial.rawName = "{@property:common/thickness" + Sub + "7}";
    SetRawNameFromPropertyDefinition(GetPropertyValueContext(), perMaterial, Definition("Thickness"));
    EXPECT_EQ(perMaterial.rawName, "{@property:buildingmaterialproperties/quill_mark_th" + Sub + "7}");
    EXPECT_EQ(perMaterial.name, "quill_mark_th");
    EXPECT_EQ(perMaterial.val.formatstring.formatText, "1mm");

    // Without a mark nothing else changes.
    ParamValue plain;
    // The same definition with an empty key gets the ordinary group key. Only a key with the
    // separator is turned into the material one here.
    SetRawNameFromPropertyDefinition(GetPropertyValueContext(), plain, Definition("Thickness"));
    EXPECT_EQ(plain.rawName, "{@property:common/thickness}");
}

TEST_F(ParamConvertTest, FullNamesOfDefinitions)
{
    // The groups are deliberately not cached here, because the first call below has to read them
    // itself.
    Load("convert_properties.json");
    API_PropertyDefinition mark = Definition("Mark");

    // Groups never read are read on first use.
    PropertyCache& cache = PropertyCache::Instance();
    GS::UniString name = "before";
    EXPECT_EQ(GetPropertyFullName(mark, name), NoError);
    EXPECT_EQ(name, "Common/Mark");
    EXPECT_TRUE(cache.groupsRead);

    // A read that found no group is not repeated before the next refresh.
    cache = PropertyCache();
    // Read and complete but not ok, as after a refresh that found no group. The name comes back
    // empty, with NoError, instead of the groups being read again.
    cache.groupsRead = true;
    cache.groupsComplete = true;
    EXPECT_EQ(GetPropertyFullName(mark, name), NoError);
    EXPECT_EQ(name, "");
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("GetPropertyFullName: ACAPI_Property_GetPropertyGroup err Mark"), std::string::npos);
    // The missing group is reported as a plain line, not as an error.
    EXPECT_EQ(report.find("!! ERROR !!"), std::string::npos);

    // A cache holding other groups reads a missing one.
    cache = PropertyCache();
    API_PropertyGroup other;
    other.guid = APIGuidFromString("60000000-0000-4000-8000-0000000000AA");
    other.name = "Other";
    // The cache holds a group but is not marked complete, so a missing guid does not yet mean that
    // the group does not exist. The function asks the host and adds what it finds.
    cache.propertyGroups.Add(other.guid, other);
    cache.groupsRead = true;
    cache.groupsOk = true;
    EXPECT_EQ(GetPropertyFullName(mark, name), NoError);
    EXPECT_EQ(name, "Common/Mark");
    EXPECT_TRUE(cache.propertyGroups.ContainsKey(mark.groupGuid));

    API_PropertyDefinition noGroup = mark;
    // A null group guid is refused before anything is looked up, and the name passed in is left as
    // it was.
    noGroup.groupGuid = APINULLGuid;
    name = "kept";
    EXPECT_EQ(GetPropertyFullName(noGroup, name), APIERR_BADID);
    EXPECT_EQ(name, "kept");

    API_PropertyDefinition syncName = mark;
    // Names of this kind are returned without a group, even though the definition has one.
    syncName.name = "Sync_name3";
    EXPECT_EQ(GetPropertyFullName(syncName, name), NoError);
    EXPECT_EQ(name, "Sync_name3");

    API_PropertyDefinition builtIn = mark;
    // A built-in property is recognised by its guid. Its own name and group are ignored in favour
    // of the fixed full name, and only the suffix after the separator is carried over.
    builtIn.guid = APIGuidFromString("902756a0-71d1-402b-b639-640ba5837a95");
    builtIn.name = "ID" + Sub + "5";
    EXPECT_EQ(GetPropertyFullName(builtIn, name), NoError);
    EXPECT_EQ(name, "BuildingMaterialProperties/Building Material ID" + Sub + "5");
    // A guid that is not built in gives an empty name, which callers can test for.
    EXPECT_EQ(BuiltInPropertyName(APINULLGuid), "");
}

// ---- writing back ----

TEST_F(ParamConvertTest, UnchangedValuesAreNotWritten)
{
    Load("convert_properties.json");
    CacheAllGroups();
    for (const char* name : {"Mark", "Count", "Width", "Done", "Tags", "Status", "Options"}) {
        API_Property property = Property(name);
        const ParamValue value = FromProperty(property);
        // An invalid value is not written either, so without this check the next line could pass
        // for the wrong reason.
        ASSERT_TRUE(value.isValid) << name;
        // False means that the property already holds this value and need not be sent to the host.
        EXPECT_FALSE(ConvertToProperty(value, property)) << name;
    }
    // What is shown rounded is written rounded.
    API_Property area = Property("Area");
    // The stored area has more decimals than the 12.35 shown, so writing back what was just read
    // does count as a change.
    EXPECT_TRUE(ConvertToProperty(FromProperty(area), area));
    EXPECT_DOUBLE_EQ(area.value.singleVariant.variant.doubleValue, 12.35);
}

TEST_F(ParamConvertTest, WrittenValuesReadBack)
{
    Load("convert_properties.json");
    CacheAllGroups();
    // The written flag is what ConvertToProperty returns. The text is read afterwards through the
    // same converter, so for a refused value it must still show the old content.
    struct Case {
        const char* property;
        ParamValue value;
        bool written;
        const char* readBack;  // the property's text afterwards
    };
    // A backslash followed by n is dropped from a text. List entries are split at the semicolon
    // with or without a space, so x;y equals the stored list. Options are compared as a set and
    // read back in the order of the definition, so B;A gives A; B. One unknown entry, as in A; Z,
    // refuses the whole list, whereas an empty text clears it.
    const Case cases[] = {
        {"Mark", text("W2"), true, "W2"},
        {"Mark", text("a\\nb"), true, "ab"},
        {"Count", integer(3), false, "3"},
        {"Count", integer(4), true, "4"},
        {"Count", text("4"), true, "4"},
        {"Width", real(2.0), true, "2000,0"},
        {"Done", boolean(false), true, "0"},
        {"Tags", text("p; q"), true, "p; q"},
        {"Tags", text("x;y"), false, "x; y"},
        {"Status", text("Design"), true, "Design"},
        {"Status", text("Build"), false, "Build"},
        {"Status", text("Nope"), false, "Build"},
        {"Options", text("B;A"), true, "A; B"},
        {"Options", text("C; A"), false, "A; C"},
        {"Options", text("A; Z"), false, "A; C"},
        {"Options", text(""), true, ""},
        {"Fixed", text("g"), false, "f"},
    };
    for (const Case& c : cases) {
        // Read again for each case, so a value written by one case does not change the starting
        // point of the next.
        API_Property property = Property(c.property);
        EXPECT_EQ(ConvertToProperty(c.value, property), c.written)
            << c.property << " " << c.value.val.uniStringValue.ToUtf8();
        EXPECT_EQ(FromProperty(property).val.uniStringValue, c.readBack) << c.property;
        // A write must also turn a default into an own value. Count starts as a default, so its
        // cases show this.
        if (c.written) {
            EXPECT_FALSE(property.isDefault) << c.property;
            EXPECT_EQ(property.status, API_Property_HasValue) << c.property;
            EXPECT_EQ(property.value.variantStatus, API_VariantStatusNormal) << c.property;
        }
    }

    // Enumerations are written by key.
    API_Property status = Property("Status");
    ASSERT_TRUE(ConvertToProperty(text("Design"), status));
    EXPECT_EQ(status.value.singleVariant.variant.type, API_PropertyGuidValueType);
    // Relies on Design being the first possible value in the test project.
    const API_Guid& design = status.definition.possibleEnumValues[0].keyVariant.guidValue;
    EXPECT_EQ(status.value.singleVariant.variant.guidValue, design);

    // Angles are given in degrees.
    API_Property slope = Property("Slope");
    ASSERT_TRUE(ConvertToProperty(real(90.0), slope));
    // Stored in radians: 90 degrees become Pi / 2.
    EXPECT_DOUBLE_EQ(slope.value.singleVariant.variant.doubleValue, Pi / 2);

    // An invalid value writes nothing.
    ParamValue invalid = text("W9");
    // The text differs from the stored one, so validity is the only reason left to refuse it.
    invalid.isValid = false;
    API_Property mark = Property("Mark");
    EXPECT_FALSE(ConvertToProperty(invalid, mark));
}

TEST_F(ParamConvertTest, UnroundedNumbersAreWrittenWhenAsked)
{
    Load("convert_properties.json");
    CacheAllGroups();
    for (const bool writeRaw : {false, true}) {
        ParamValue v;
        // The two formats differ only in the trailing f, which asks for the raw number to be
        // written.
        v.val.formatstring = ParseFormatString(GetValueContext(), writeRaw ? "3mf" : "3m");
        ConvertDoubleToParamValue(v, "v", 1.23456);
        // Set by hand to what three decimals would give, so that the working number differs from
        // the raw 1.23456 and the result shows which one was written.
        v.val.doubleValue = 1.235;
        API_Property width = Property("Width");
        ASSERT_TRUE(ConvertToProperty(v, width));
        EXPECT_DOUBLE_EQ(width.value.singleVariant.variant.doubleValue, writeRaw ? 1.23456 : 1.235);
    }
}

TEST_F(ParamConvertTest, DefaultsAndPropertiesWithoutValues)
{
    Load("convert_properties.json");
    CacheAllGroups();
    // Three is also what Count reads by default, so the value itself gives no reason to write.
    ParamValue three;
    ConvertIntToParamValue(GetValueContext(), three, "v", 3);

    // A value taken from a default the host did not evaluate is always written.
    API_Property notEvaluated = Property("Count");
    notEvaluated.status = API_Property_NotEvaluated;
    // With the value emptied there is nothing to compare with, and the property must receive both
    // a value and a status.
    notEvaluated.value = API_PropertyValue();
    ASSERT_TRUE(ConvertToProperty(three, notEvaluated));
    EXPECT_FALSE(notEvaluated.isDefault);
    EXPECT_EQ(notEvaluated.status, API_Property_HasValue);
    EXPECT_EQ(notEvaluated.value.singleVariant.variant.intValue, 3);

    // A property without a value gets one of its type.
    API_Property note = Property("Note");
    // Makes sure that the property starts without a value; otherwise the checks below would prove
    // nothing.
    ASSERT_EQ(note.status, API_Property_NotAvailable);
    ParamValue n;
    ConvertStringToParamValue(n, "v", "n");
    ASSERT_TRUE(ConvertToProperty(n, note));
    EXPECT_EQ(note.status, API_Property_HasValue);
    EXPECT_EQ(note.value.variantStatus, API_VariantStatusNormal);
    EXPECT_EQ(note.value.singleVariant.variant.type, API_PropertyStringValueType);
    EXPECT_EQ(note.value.singleVariant.variant.uniStringValue, "n");
}

TEST_F(ParamConvertTest, ResetToDefault)
{
    Load("convert_properties.json");
    CacheAllGroups();
    ParamValue reset;
    ConvertStringToParamValue(reset, "v", "anything");
    // The flag takes precedence over the text, which is valid and would otherwise be written.
    reset.resetToDefault = true;

    API_Property mark = Property("Mark");
    ASSERT_FALSE(mark.isDefault);
    ASSERT_TRUE(ConvertToProperty(reset, mark));
    EXPECT_TRUE(mark.isDefault);
    // Nothing but the mark is written.
    EXPECT_EQ(mark.value.singleVariant.variant.uniStringValue, "W1");

    API_Property count = Property("Count");
    ASSERT_TRUE(count.isDefault);
    // The property already is at its default, so there is nothing to write.
    EXPECT_FALSE(ConvertToProperty(reset, count));

    API_Property note = Property("Note");
    // A property that was not available has no variant yet, so the reset also gives it a status
    // and an empty value of its type.
    ASSERT_TRUE(ConvertToProperty(reset, note));
    EXPECT_TRUE(note.isDefault);
    EXPECT_EQ(note.status, API_Property_HasValue);
    EXPECT_EQ(note.value.variantStatus, API_VariantStatusNormal);
    EXPECT_EQ(note.value.singleVariant.variant.type, API_PropertyStringValueType);

    API_Property fixed = Property("Fixed");
    // Without this the refusal could come from the property already being at its default, as with
    // Count above.
    fixed.isDefault = false;
    EXPECT_FALSE(ConvertToProperty(reset, fixed));
}

TEST_F(ParamConvertTest, LayerStructureTypes)
{
    EXPECT_EQ(GetLayerStructureType(0x2), 2);
    // Both bits are set in 0x22, and 0x2 wins over 0x20. A value with neither of them, such as
    // 0x1, gives 0.
    EXPECT_EQ(GetLayerStructureType(0x22), 2);
    EXPECT_EQ(GetLayerStructureType(0x20), 32);
    EXPECT_EQ(GetLayerStructureType(0x1), 0);
}

}  // namespace
