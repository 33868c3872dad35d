// Parameter keys: the grammar, source kinds, references in texts and their substitution.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "Host.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"

namespace {

// Follows a parameter reference from the text a user writes to the value that replaces it. A
// reference is first turned into a lower-case key with an optional format suffix, then its prefix
// decides the source kind and an "@arr_" part the array slice. Texts and rules have their
// references rewritten to such keys and collected in a ParamDict, and substitution later looks the
// same keys up to put values in. Most tests run a table of inputs and print the failing input, so
// a new rule usually needs just one more row.
class ParamKeysTest : public TestHost::AddOnTest {};

// A sub-part is the mark character followed by a number, placed just before the closing brace of a
// material key.
const GS::UniString Sub1 = GS::UniString(1, SubKeyMark) + "1";
const GS::UniString Sub2 = GS::UniString(1, SubKeyMark) + "2";

// The suffix goes to the format argument and never into the key, so "length.1mm" and "Length.2cm"
// share "{@gdl:length}".
TEST_F(ParamKeysTest, RawNamesOfUserReferences)
{
    struct Case {
        const char* text;
        const char* key;
        const char* format;  // formatText of the parsed suffix, "" for none
    };
    // A name without a prefix becomes gdl, except "ID", which has its own kind. Of
    // "{@Property:A:B}" only the part up to the second colon counts, spaces around the name are
    // trimmed, and the backslash in "A\/B" is dropped.
    const Case cases[] = {
        {"Property:Name", "{@property:name}", ""},
        {"{Property:Name}", "{@property:name}", ""},
        {"property:name", "{@property:name}", ""},
        {"text {Property:Name} text", "{@property:name}", ""},
        {"length.1mm", "{@gdl:length}", "1mm"},
        {"Length.2cm", "{@gdl:length}", "2cm"},
        {"{gdl:l.1mm}", "{@gdl:l}", "1mm"},
        {"ID", "{@id:id}", ""},
        {"gdl:id", "{@gdl:id}", ""},
        {"{@Property:A:B}", "{@property:a}", ""},
        {"Property: Group/Name ", "{@property:group/name}", ""},
        {"A\\/B", "{@gdl:a/b}", ""},
        {"Glob:North", "{@glob:north}", ""},
        {"{@property:th}", "{@material:layer thickness}", ""},
        {"{@property:Layer_Thickness.1mm}", "{@material:layer thickness}", "1mm"},
        {"{@property:id}", "{@property:buildingmaterialproperties/building material id}", ""},
        {"{@property:unit}", "{@property:buildingmaterialproperties/quill_mark_units}", ""},
        {"{@property:\u0422\u043e\u043b\u0449\u0438\u043d\u0430}", "{@material:layer thickness}", ""},
        {"{@property:\u043d\u0430\u0438\u043c\u0435\u043d\u043e\u0432\u0430\u043d\u0438\u0435}",
         "{@property:buildingmaterialproperties/building material name}", ""},
        // Aliases need the full form with "@".
        {"property:th", "{@property:th}", ""},
        {"{@property:sync_name}", "{@property:sync_name}", ""},
        // Malformed references still give a key.
        {"", "", ""},
        {"{}", "{@gdl:}", ""},
        {"{a", "{@gdl:{a}", ""},
        {":", "{@gdl::}", ""},
        {"}{", "{@gdl:}", ""},
    };
    for (const Case& c : cases) {
        // A fresh format for every row keeps the suffix of one row from passing as the result of
        // the next.
        FormatString format;
        EXPECT_EQ(GetRawParamName(GetValueContext(), c.text, format), c.key) << c.text;
        EXPECT_EQ(format.formatText, c.format) << c.text;
        EXPECT_EQ(format.isEmpty, std::string(c.format).empty()) << c.text;
    }
    FormatString format;
    GetRawParamName(GetValueContext(), "Length.2cm", format);
    // The digits before the unit are the decimals and the unit sets the factor: "2cm" gives 2
    // decimals and 100.
    EXPECT_EQ(format.decimals, 2);
    EXPECT_DOUBLE_EQ(format.factor, 100.0);
}

TEST_F(ParamKeysTest, PrefixesAndKinds)
{
    // The order matters: a word's position plus one is its type number, so "id" is 1 and "story"
    // is 19.
    const char* const words[] = {"id", "property", "coord", "gdl", "description", "info", "ifc",
                                 "morph", "attrib", "listdata", "material", "glob", "class", "formula",
                                 "element", "mep", "file", "flag", "story"};
    for (ParamType type = 1; type <= 19; ++type) {
        const GS::UniString prefix = GetPrefixByParamType(type);
        EXPECT_EQ(prefix, GS::UniString("{@") + words[type - 1] + ":") << type;
        // Anything after the colon is ignored when the type is looked up, so a whole key can be
        // passed in place of a bare prefix.
        EXPECT_EQ(GetParamTypeByPrefix(prefix + "x}"), type) << type;
    }
    // 0 and 20 lie just outside the range and give an empty prefix.
    EXPECT_EQ(GetPrefixByParamType(0), "");
    EXPECT_EQ(GetPrefixByParamType(20), "");
    // The lookup compares case and needs the colon, so keys have to be in lower case before their
    // type is asked for.
    EXPECT_EQ(GetParamTypeByPrefix("{@PROPERTY:x}"), 0);
    EXPECT_EQ(GetParamTypeByPrefix("{@gdlx}"), 0);
    EXPECT_EQ(GetParamTypeByPrefix(""), 0);
}

// Sets the key alone, so whatever flags appear later were derived from it or set by the test on
// purpose.
ParamValue Keyed(const GS::UniString& key)
{
    ParamValue v;
    v.rawName = key;
    return v;
}

TEST_F(ParamKeysTest, MarkingValuesByKey)
{
    struct Case {
        ParamValue value;
        ParamType type;
        // Each source kind raises different flags, so every row brings its own check.
        std::function<bool(const ParamValue&)> marked;
    };
    ParamValue glob = Keyed("{@gdl:a}");
    glob.fromGlob = true;
    // A value already marked fromProperty keeps its kind: type stays 0 and fromGDLparam stays
    // false, although the key says gdl.
    ParamValue alreadyProperty = Keyed("{@gdl:a}");
    alreadyProperty.fromProperty = true;
    // A row bound given as text that refers to another parameter makes the marking set
    // arrayBoundsFromParams.
    ParamValue bounded = Keyed("{@gdl:a}");
    bounded.rowStartText = "{@gdl:n}";
    const Case cases[] = {
        {Keyed("{@id:id}"), 1, [](const ParamValue& v) { return v.fromID; }},
        {Keyed("{@property:a/b}"), 2,
         [](const ParamValue& v) { return v.fromPropertyDefinition && !v.fromMaterialProperty; }},
        {Keyed("{@property:buildingmaterialproperties/quill_mark_th}"), 2,
         [](const ParamValue& v) { return v.fromPropertyDefinition && v.fromMaterialProperty; }},
        {Keyed("{@description:x}"), 5, [](const ParamValue& v) { return v.fromGDLparam && v.fromGDLdescription; }},
        {Keyed("{@formula:x}"), 14, [](const ParamValue& v) { return v.val.hasFormula; }},
        {Keyed("{@story:x}"), 19, [](const ParamValue& v) { return v.fromStory; }},
        {Keyed("{@flag:x}"), 18, [](const ParamValue& v) { return !v.fromGDLparam && !v.fromID; }},
        {Keyed("{x}"), 0, [](const ParamValue& v) { return !v.fromGDLparam; }},
        // Only some flags protect a value's kind; fromGlob does not.
        {glob, 4, [](const ParamValue& v) { return v.fromGDLparam && v.fromGlob; }},
        {alreadyProperty, 0, [](const ParamValue& v) { return !v.fromGDLparam; }},
        {Keyed("{@gdl:a@arr_2_3}"), 4,
         [](const ParamValue& v) {
             // Missing trailing fields count as 0, so "2_3" sets the rows and leaves columns and
             // mode at zero. Slices are read for gdl and listdata keys, while the coord row below
             // keeps isArray false.
             return v.isArray && v.val.arrayRowStart == 2 && v.val.arrayRowEnd == 3 && v.val.arrayColumnStart == 0 &&
                    v.val.arrayMode == 0;
         }},
        {Keyed("{@listdata:elem.a@arr_0_0_0_0_3}"), 10,
         [](const ParamValue& v) {
             // Zero bounds still make an array, because the "@arr_" part itself decides that and
             // the fifth field gives mode 3.
             return v.fromListData && v.isArray && v.val.arrayRowStart == 0 && v.val.arrayRowEnd == 0 &&
                    v.val.arrayMode == 3;
         }},
        {Keyed("{@coord:a@arr_2_3}"), 3, [](const ParamValue& v) { return v.fromCoord && !v.isArray; }},
        {bounded, 4, [](const ParamValue& v) { return v.arrayBoundsFromParams; }},
    };
    for (const Case& c : cases) {
        // Marking changes the value in place, so each row works on a copy of the constant table
        // entry.
        ParamValue v = c.value;
        SetParamValueSourceFromKey(v);
        EXPECT_EQ(v.fromType, c.type) << v.rawName.ToUtf8();
        EXPECT_TRUE(c.marked(v)) << v.rawName.ToUtf8();
    }
}

TEST_F(ParamKeysTest, ArraySlices)
{
    struct Case {
        const char* key;
        // Field order is row start, row end, column start, column end, mode, the same order as in
        // the key.
        Int32 fields[5];
        bool isArray;
    };
    // A sixth field is ignored. Fractions are cut, so "0.005_2.7" gives 0 and 2. Text and negative
    // numbers become 0 but keep their place, so in "x_-2_3" the 3 is still the column start.
    const Case cases[] = {
        {"{@gdl:a@arr_1_2_3_4_1}", {1, 2, 3, 4, 1}, true},
        {"{@gdl:a@arr_1_2_3_4_1_9}", {1, 2, 3, 4, 1}, true},
        {"{@gdl:a@arr_0.005_2.7}", {0, 2, 0, 0, 0}, true},
        {"{@gdl:a@arr_x_-2_3}", {0, 0, 3, 0, 0}, true},
        {"{@gdl:a@arr_}", {0, 0, 0, 0, 0}, true},
        {"{@gdl:a}", {0, 0, 0, 0, 0}, false},
        {"@arr_1", {0, 0, 0, 0, 0}, false},  // no part closes with "}"
    };
    for (const Case& c : cases) {
        ParamValue v = Keyed(c.key);
        SetArraySliceFromKey(v);
        const Int32 got[5] = {v.val.arrayRowStart, v.val.arrayRowEnd, v.val.arrayColumnStart, v.val.arrayColumnEnd,
                              v.val.arrayMode};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.fields[i]) << c.key << " field " << i;
        EXPECT_EQ(v.isArray, c.isArray) << c.key;
    }
}

TEST_F(ParamKeysTest, ReferencesInTextsBecomeKeys)
{
    ParamDict dict;
    GS::UniString text = "a{b}c{d";
    // The text is rewritten in place: "{b}" becomes "{@gdl:b}", while "{d" has no closing brace
    // and stays as typed without adding an entry.
    EXPECT_TRUE(AddParamsFromText(GetValueContext(), text, dict));
    EXPECT_EQ(text, "a{@gdl:b}c{d");
    ASSERT_EQ(dict.GetSize(), 1u);
    const ParamValue& b = dict.Get("{@gdl:b}");
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.fromType, 4);
    EXPECT_TRUE(b.fromGDLparam);
    EXPECT_FALSE(b.isValid);

    // The suffix ".2m" stays in the rewritten text, where substitution needs it, but is left out
    // of the dictionary key.
    text = "S={Property:Area.2m} m2, {@property:BuildingMaterialProperties/X}; {story:n}{gdl:b@arr_1}";
    EXPECT_TRUE(AddParamsFromText(GetValueContext(), text, dict));
    EXPECT_EQ(text,
              "S={@property:area.2m} m2, {@property:buildingmaterialproperties/x}; {@story:n}{@gdl:b@arr_1}");
    const ParamValue& area = dict.Get("{@property:area}");
    EXPECT_EQ(area.name, "property:area.2m");
    EXPECT_EQ(area.val.formatstring.decimals, 2);
    EXPECT_TRUE(area.fromPropertyDefinition);
    EXPECT_FALSE(dict.Get("{@property:buildingmaterialproperties/x}").fromMaterialProperty);
    const ParamValue& story = dict.Get("{@story:n}");
    EXPECT_EQ(story.fromType, 19);
    // Collecting sets the type number but not every flag: fromStory and isArray stay false here,
    // though SetParamValueSourceFromKey would set them for such keys.
    EXPECT_FALSE(story.fromStory);
    EXPECT_FALSE(dict.Get("{@gdl:b@arr_1}").isArray);

    // A key already present keeps its value.
    dict.Get("{@gdl:b}").isValid = true;
    // "{B}" folds to the key already present. A new placeholder would be invalid, so isValid
    // serves as the marker that the old entry survived.
    text = "{B}";
    EXPECT_TRUE(AddParamsFromText(GetValueContext(), text, dict));
    EXPECT_TRUE(dict.Get("{@gdl:b}").isValid);

    struct Case {
        const char* text;
        bool result;
        const char* rewritten;
    };
    // The result tells whether the text holds an opening brace, not whether a reference was found,
    // so a lone "{" gives true. An empty pair is removed. In "{{x}}" the first "}" closes the
    // reference, which makes the name "{x" and leaves the last brace as plain text.
    const Case cases[] = {
        {"", false, ""},
        {"no braces}", false, "no braces}"},
        {"{", true, "{"},
        {"}{x}", true, "}{@gdl:x}"},
        {"{}", true, ""},
        {"{{x}}", true, "{@gdl:{x}}"},
    };
    for (const Case& c : cases) {
        ParamDict fresh;
        GS::UniString t = c.text;
        EXPECT_EQ(AddParamsFromText(GetValueContext(), t, fresh), c.result) << c.text;
        EXPECT_EQ(t, c.rewritten) << c.text;
    }
}

TEST_F(ParamKeysTest, PercentReferences)
{
    struct Case {
        const char* text;
        // Decides what a name without a prefix means: true makes it a property, false just puts it
        // in braces.
        bool plainIsProperty;
        const char* rewritten;
    };
    // Names with a colon or "@" keep their own prefix whatever the flag says. A pair with nothing
    // between, as in "100%%", and a single sign without a partner stay as they are.
    const Case cases[] = {
        {"%Name%", true, "{@property:name}"},
        {"%Name%", false, "{name}"},
        {"%gdl:x%", true, "{gdl:x}"},
        {"%@X%", true, "{@x}"},
        {"100%%", true, "100%%"},
        {"a %b% c %d", true, "a {@property:b} c %d"},
        {"%", true, "%"},
        {"no marks", true, "no marks"},
    };
    for (const Case& c : cases) {
        GS::UniString t = c.text;
        ReplacePercentNames(t, c.plainIsProperty);
        EXPECT_EQ(t, c.rewritten) << c.text;
    }

    ParamDict dict;
    GS::UniString rule = "%gdl:x% + %Name%";
    // Two steps run here: percent names become braces, giving "{gdl:x} + {@property:name}", and
    // then the braces become full keys.
    EXPECT_TRUE(AddParamsFromRuleText(GetValueContext(), rule, dict, true));
    EXPECT_EQ(rule.ToUtf8(), "{@gdl:x} + {@property:name}");
    EXPECT_TRUE(dict.ContainsKey("{@gdl:x}"));
    EXPECT_TRUE(dict.ContainsKey("{@property:name}"));
    // Short material names written as properties are material keys.
    rule = "%Area%";
    // The percent step yields "{@property:area}", which has the "@" form that aliases need, so the
    // key step turns it into "{@material:area}".
    EXPECT_TRUE(AddParamsFromRuleText(GetValueContext(), rule, dict, true));
    EXPECT_EQ(rule.ToUtf8(), "{@material:area}");
}

// Fills both the rounded and the raw number and sets the type on the value and on its inner val.
ParamValue RealValue(const GS::UniString& key, double number)
{
    ParamValue v = Keyed(key);
    v.isValid = true;
    v.type = v.val.type = API_PropertyRealValueType;
    v.val.doubleValue = number;
    v.val.rawDoubleValue = number;
    v.val.hasRawDouble = true;
    return v;
}

ParamValue TextValue(const GS::UniString& key, const GS::UniString& text)
{
    ParamValue v = Keyed(key);
    v.isValid = true;
    v.type = v.val.type = API_PropertyStringValueType;
    v.val.uniStringValue = text;
    return v;
}

TEST_F(ParamKeysTest, SubstitutingReferences)
{
    ParamDict dict;
    // Stores each value under its own rawName, so dictionary key and value cannot disagree.
    auto add = [&dict](const ParamValue& v) { dict.Add(v.rawName, v); };
    add(RealValue("{@gdl:a}", 1.5));
    // Has a number but is not valid, so substitution must treat it like a missing key.
    ParamValue invalid = RealValue("{@gdl:bad}", 2.0);
    invalid.isValid = false;
    add(invalid);
    add(TextValue("{@gdl:ref}", "<{@gdl:a}>"));
    // "n" exists both with and without a sub-part, "th" only with sub-part 1. The material rows
    // below depend on that difference.
    add(TextValue("{@material:n" + Sub1 + "}", "first"));
    add(TextValue("{@material:th" + Sub1 + "}", "thick"));
    add(TextValue("{@material:n}", "plain"));

    struct Case {
        GS::UniString text;
        bool result;
        GS::UniString substituted;
    };
    // Numbers are written with a decimal comma, and ".1mm" turns 1.5 into 1500. A reference
    // without a value is cut out. In the two-reference row the first key is missing, yet its
    // sub-part 1 is applied to "{@material:th}", and the result is true. Sub-part 2 of "th" does
    // not fall back to sub-part 1.
    const Case cases[] = {
        {"<{@gdl:a}*2>", true, "<1,5*2>"},
        {"{@gdl:a.1mm}", true, "1500"},
        {"x{@gdl:missing}y", false, "xy"},
        {"x{@gdl:bad}y", false, "xy"},
        {"{}z", false, "z"},
        {"a{b", false, "a{b"},
        {"no references", true, "no references"},
        // A value's text may hold references of its own.
        {"{@gdl:ref}", true, "<1,5>"},
        // The plain key is tried before the per-material key.
        {"{@material:n" + Sub1 + "}", true, "plain"},
        // A reference without a sub-part takes the last one written.
        {"{@material:x" + Sub1 + "}{@material:th}", true, "thick"},
        {"{@material:th" + Sub2 + "}", false, ""},
    };
    for (const Case& c : cases) {
        GS::UniString t = c.text;
        EXPECT_EQ(ReplaceParamInExpression(GetValueContext(), dict, t), c.result) << c.text.ToUtf8();
        EXPECT_EQ(t, c.substituted) << c.text.ToUtf8();
    }

    GS::UniString t = "{@gdl:a}";
    // An empty dictionary leaves the reference in the text, whereas a filled one without the key
    // would remove it.
    EXPECT_FALSE(ReplaceParamInExpression(GetValueContext(), ParamDict(), t));
    EXPECT_EQ(t, "{@gdl:a}");
    t.Clear();
    EXPECT_FALSE(ReplaceParamInExpression(GetValueContext(), dict, t));
}

TEST_F(ParamKeysTest, SubstitutionStopsAfterTenPasses)
{
    ParamDict dict;
    // Every pass puts one "x" in front and brings the reference back, so ten passes leave ten
    // letters and one open reference. The result is still true.
    ParamValue loop = TextValue("{@gdl:loop}", "x{@gdl:loop}");
    dict.Add(loop.rawName, loop);
    GS::UniString t = "{@gdl:loop}";
    EXPECT_TRUE(ReplaceParamInExpression(GetValueContext(), dict, t));
    EXPECT_EQ(t, "xxxxxxxxxx{@gdl:loop}");

    // A value that refers to itself several times would multiply the text with every pass;
    // the passes stop before the text passes its bound.
    ParamValue fan = TextValue("{@gdl:fan}", "{@gdl:fan}{@gdl:fan}{@gdl:fan}{@gdl:fan}{@gdl:fan}{@gdl:fan}{@gdl:fan}");
    dict.Add(fan.rawName, fan);
    t = "{@gdl:fan}";
    EXPECT_TRUE(ReplaceParamInExpression(GetValueContext(), dict, t));
    EXPECT_LE(t.GetLength(), MaxExpandedLength);
    // The lower limit shows that the passes do not stop too early: at a seventh of the bound or
    // less, another pass would still have fitted.
    EXPECT_GT(t.GetLength(), MaxExpandedLength / 7);
}

TEST_F(ParamKeysTest, ListDataKeys)
{
    // The group name before the dot decides, here "elem" or "subpos". The percent form is accepted
    // without the listdata prefix, but a bare "elem.a" with no marks around it is not.
    EXPECT_TRUE(IsListDataKey("{@listdata:elem.a}"));
    EXPECT_TRUE(IsListDataKey("%subpos.x%"));
    EXPECT_FALSE(IsListDataKey("{@listdata:other.a}"));
    EXPECT_FALSE(IsListDataKey("elem.a"));
}

}  // namespace
