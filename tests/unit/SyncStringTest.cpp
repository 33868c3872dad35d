// Rule texts read into the parameter they name: source kinds, forced directions, array slices,
// ignore lists, story, QR, material and table-file forms, and the type and switch checks.
#include <gtest/gtest.h>

#include <string>

#include "API/Elements.hpp"
#include "AddOnTest.hpp"
#include "ParamKeys.hpp"
#include "SyncString.hpp"

namespace {

// Runs rule texts through SyncString and checks what it fills in: the direction, the parameter
// with its key in rawName, the ignore list and the number format. Parse supplies the evaluation
// context and the usual switches and gathers the outputs in one Parsed value, so a test states
// only what differs. The tests are grouped by form of rule, and most use a table whose rule text
// labels a failure. A refused text gives false, and where the direction is checked after a refusal
// it must be 0.
class SyncStringTest : public TestHost::AddOnTest {};

struct Parsed {
    bool ok = false;
    // 1 is from, 2 is to, 3 is to_sub and 4 is from_sub; 0 means that no rule was read.
    UInt32 direction = 0;
    ParamValue param;
    SyncIgnoreList ignore;
    FormatString format;
};

// The order of the fields matters, because FlagSwitches fills them by position.
struct Switches {
    bool sync = true;
    bool correction = true;
    bool classification = true;
    bool checkType = true;
};

// The default type is an object because it accepts GDL names, which many of the rule texts use.
Parsed Parse(const GS::UniString& text, Int32 elemType = API_ObjectID, Switches s = {})
{
    Parsed p;
    p.ok = SyncString(GetValueContext(), elemType, text, p.direction, p.param, p.ignore, p.format, s.sync, s.correction,
                      s.classification, s.checkType);
    return p;
}

std::string Str(const GS::UniString& s) { return s.ToUtf8(); }

TEST_F(SyncStringTest, KindsKeysAndDirections)
{
    struct Case {
        const char* text;
        Int32 elemType;
        // The direction can differ from the written one. "Sync_to" from sources such as Morph,
        // Glob, IFC or MEP becomes 1, and "Sync_from{Attribute:Layer}" becomes 2.
        UInt32 direction;
        const char* rawName;
        // Keeps the case as written while the key is lower case: "Width" against "{@gdl:width}". A
        // classification is different, since its system name is in lower case here too.
        const char* name;
        ParamType fromType;
    };
    // Tabs and line breaks are removed even inside a name, so "\tWi\r\ndth" reads as "Width", but
    // the space in "Wall Width" stays. A slash written with a backslash comes out as a plain
    // slash. The bare name "symb_pos_x" is taken as a coordinate and not as a GDL parameter.
    const Case cases[] = {
        {"Sync_from{Property:Area.2m; empty; \"0\"}", API_ObjectID, 1, "{@property:area}", "Area",
         ParamKind::Property},
        {"Sync_from{Width}", API_ObjectID, 1, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"from{Width}", API_ObjectID, 1, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"Sync_to{Width}", API_ObjectID, 2, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"Sync_to_sub{Width}", API_ObjectID, 3, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"Sync_from_sub{Width}", API_ObjectID, 4, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"Sync_from{\tWi\r\ndth}", API_ObjectID, 1, "{@gdl:width}", "Width", ParamKind::Gdl},
        {"Sync_from{ID}", API_ObjectID, 1, "{@id:id}", "ID", ParamKind::Id},
        {"Sync_to{id}", API_ObjectID, 2, "{@id:id}", "id", ParamKind::Id},
        // With a second part the body is no longer "{ID}": a GDL parameter named ID.
        {"Sync_from{ID; empty}", API_ObjectID, 1, "{@gdl:id}", "ID", ParamKind::Gdl},
        {"Sync_from{description:Wall Width}", API_ObjectID, 1, "{@gdl:wall width}", "Wall Width", ParamKind::Gdl},
        {"Sync_from{Property:Group\\/Name}", API_ObjectID, 1, "{@property:group/name}", "Group/Name",
         ParamKind::Property},
        {"Sync_to{symb_pos_x}", API_ObjectID, 2, "{@coord:symb_pos_x}", "symb_pos_x", ParamKind::Coord},
        {"Sync_to{Coord:symb_rotangle}", API_ObjectID, 2, "{@coord:symb_rotangle}", "symb_rotangle",
         ParamKind::Coord},
        {"Sync_to{Coord:north_dir}", API_ObjectID, 1, "{@coord:north_dir}", "north_dir", ParamKind::Coord},
        {"Sync_to{Glob:North}", API_ObjectID, 1, "{@glob:north}", "North", ParamKind::Glob},
        {"Sync_from{Attribute:Layer}", API_ObjectID, 2, "{@attrib:layer}", "Layer", ParamKind::Attrib},
        {"Sync_to{Class:System; Item}", API_ObjectID, 2, "{@class:system;item}", "system", ParamKind::Class},
        {"Sync_to{Morph:Area}", API_MorphID, 1, "{@morph:area}", "Area", ParamKind::Morph},
        {"Sync_to{Info:Project}", API_ObjectID, 2, "{@info:project}", "Project", ParamKind::Info},
        {"Sync_to{IFC:GlobalId}", API_ObjectID, 1, "{@ifc:globalid}", "GlobalId", ParamKind::Ifc},
        {"Sync_to{Element:Type}", API_ObjectID, 1, "{@element:type}", "Type", ParamKind::Element},
        {"Sync_to{MEP:Length}", API_ObjectID, 1, "{@mep:length}", "Length", ParamKind::Mep},
        {"Sync_to{Listdata:elem.code}", API_ObjectID, 1, "{@listdata:elem.code}", "elem.code",
         ParamKind::Listdata},
        // A bare name inside a formula rule: the ignore value's "<" and ">" make it a formula.
        {"Sync_to{Width; \"<x>\"}", API_ObjectID, 1, "{@formula:width;<x>.3m}", "Width", ParamKind::Formula},
        {"Sync_from{Name; <{@property:a}*2>.1mm}", API_ObjectID, 1, "{@formula:name;<{@property:a}*2>.1mm}",
         "Name", ParamKind::Formula},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text, c.elemType);
        // Fatal, because the fields of a refused rule say nothing.
        ASSERT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.direction, c.direction) << c.text;
        EXPECT_EQ(Str(p.param.rawName), c.rawName) << c.text;
        EXPECT_EQ(Str(p.param.name), c.name) << c.text;
        EXPECT_EQ(p.param.fromType, c.fromType) << c.text;
        EXPECT_EQ(p.param.elemType, c.elemType) << c.text;
    }
}

TEST_F(SyncStringTest, FlagsFormatAndIgnoreList)
{
    const Parsed area = Parse("Sync_from{Property:Area.2m; empty; \"0\"}");
    ASSERT_TRUE(area.ok);
    EXPECT_TRUE(area.param.fromProperty);
    // ".2m" asks for two decimals in metres, hence the factor 1. ".1mm" further down gives the
    // factor 1000.
    EXPECT_EQ(area.format.decimals, 2);
    EXPECT_EQ(area.format.factor, 1.0);
    EXPECT_TRUE(area.ignore.ignoreEmpty);
    ASSERT_EQ(area.ignore.values.GetSize(), 1u);
    // The quotes are taken off before the value is stored.
    EXPECT_EQ(Str(area.ignore.values[0]), "0");

    const Parsed flags = Parse("Sync_from{Width.1mm; trim_empty; def; \"N/A\"; X; \"\"}");
    ASSERT_TRUE(flags.ok);
    EXPECT_EQ(flags.format.factor, 1000.0);
    // The quoted empty value at the end of the list is not the word "empty": it does not set this
    // flag.
    EXPECT_FALSE(flags.ignore.ignoreEmpty);
    EXPECT_TRUE(flags.ignore.ignoreTrimEmpty);
    EXPECT_TRUE(flags.ignore.ignoreDefault);
    // Five parts follow the name: two are flag words, the quoted empty one is not stored, and
    // "N/A" and "X" remain in lower case.
    ASSERT_EQ(flags.ignore.values.GetSize(), 2u);
    EXPECT_EQ(Str(flags.ignore.values[0]), "n/a");
    EXPECT_EQ(Str(flags.ignore.values[1]), "x");

    const Parsed plain = Parse("Sync_from{Width}");
    EXPECT_TRUE(plain.param.fromGDLparam);
    EXPECT_FALSE(plain.param.fromGDLdescription);
    // No format was written, and the flag tells that apart from one with the usual values.
    EXPECT_TRUE(plain.format.isEmpty);
    EXPECT_TRUE(Parse("Sync_from{Desc:Width}").param.fromGDLdescription);
    EXPECT_TRUE(Parse("Sync_to{Coord:x_orth}").param.fromGlob);
    // Both names are written under "Coord:", but only "x_orth" also carries the Glob flag.
    EXPECT_FALSE(Parse("Sync_to{Coord:symb_pos_x}").param.fromGlob);

    // A classification's second part is its item, never an ignore value.
    const Parsed cls = Parse("Sync_to{Class:System; Item; empty}");
    ASSERT_TRUE(cls.ok);
    EXPECT_EQ(Str(cls.param.val.uniStringValue), "Item");
    // The third part "empty" sets no flag either.
    EXPECT_FALSE(cls.ignore.ignoreEmpty);
    EXPECT_TRUE(cls.ignore.values.IsEmpty());

    const Parsed formula = Parse("Sync_from{Name; <{@property:a}*2>.1mm}");
    EXPECT_TRUE(formula.param.val.hasFormula);
    EXPECT_EQ(Str(formula.param.val.uniStringValue), "<{@property:a}*2>");
    // In a formula rule the format written after ">" belongs to the parameter's own value, and the
    // stored formula text ends at the ">".
    EXPECT_EQ(formula.param.val.formatstring.factor, 1000.0);
    EXPECT_EQ(formula.param.val.formatstring.decimals, 1);
}

TEST_F(SyncStringTest, RejectedTexts)
{
    const char* texts[] = {
        "Width",                       // no opener
        "Sync_from{Width",             // unclosed
        "Sync_from}Width{",            // closed before it opens
        "Sync_from{Unknown:Name}",     // no kind matches
        "Sync_from{}",                 // no part
        "Sync_from{ ; ; }",            // only empty parts
        "Sync_from{Width; a>b<c}",     // a formula with nothing between its marks
    };
    for (const char* text : texts) EXPECT_FALSE(Parse(text).ok) << text;
    // The direction stays 0 when the text has no opening brace.
    EXPECT_EQ(Parse("Width").direction, 0u);
}

// The key carries the whole slice after "@arr": row start, row end, column start, column end,
// mode, then the four bounds given as text. "sum (1,3)(2)" becomes "@arr_1_3_2_2_2___": rows 1 to
// 3, column 2 to 2, mode 2, and no text bounds.
TEST_F(SyncStringTest, ArraySlices)
{
    struct Case {
        const char* text;
        const char* rawName;
        // A bound of 0 means that no number is set: "(2,)" gives 2 and 0, and the negative bound
        // in "(-2, 4)" becomes 0. A single number fills both ends. The modes are 1 for uniq or
        // unic, 2 for sum, 3 for max and 4 for min.
        Int32 rowStart, rowEnd, columnStart, columnEnd, mode;
        // Holds a bound written as a parameter name, turned into a key, while its number stays 0.
        // "(nrow)" fills both ends with "{@gdl:nrow}".
        const char* rowStartText;
        const char* rowEndText;
        bool boundsFromParams;
    };
    const Case cases[] = {
        {"Sync_from{GDL_arr; sum (1,3)(2)}", "{@gdl:gdl_arr@arr_1_3_2_2_2___}", 1, 3, 2, 2, 2, "", "", false},
        {"Sync_from{GDL_arr; sum (1,nrow)}", "{@gdl:gdl_arr@arr_1_0_0_0_2_{@gdl:nrow}__}", 1, 0, 0, 0, 2, "",
         "{@gdl:nrow}", true},
        {"Sync_from{GDL_arr; max (nrow)}", "{@gdl:gdl_arr@arr_0_0_0_0_3{@gdl:nrow}_{@gdl:nrow}__}", 0, 0, 0, 0, 3,
         "{@gdl:nrow}", "{@gdl:nrow}", true},
        {"Sync_from{GDL_arr; uniq (-2, 4)}", "{@gdl:gdl_arr@arr_0_4_0_0_1___}", 0, 4, 0, 0, 1, "", "", false},
        {"Sync_from{GDL_arr; unic}", "{@gdl:gdl_arr@arr_0_0_0_0_1___}", 0, 0, 0, 0, 1, "", "", false},
        {"Sync_from{GDL_arr; min (2,)}", "{@gdl:gdl_arr@arr_2_0_0_0_4___}", 2, 0, 0, 0, 4, "", "", false},
        // Any second part holding an aggregate word counts, "summary" too.
        {"Sync_from{Width; summary}", "{@gdl:width@arr_0_0_0_0_2___}", 0, 0, 0, 0, 2, "", "", false},
        {"Sync_from{Listdata:elem.code; sum (1)(3,4)}", "{@listdata:elem.code@arr_1_1_3_4_2___}", 1, 1, 3, 4, 2, "",
         "", false},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        ASSERT_TRUE(p.ok) << c.text;
        EXPECT_EQ(Str(p.param.rawName), c.rawName) << c.text;
        EXPECT_EQ(p.param.val.arrayRowStart, c.rowStart) << c.text;
        EXPECT_EQ(p.param.val.arrayRowEnd, c.rowEnd) << c.text;
        EXPECT_EQ(p.param.val.arrayColumnStart, c.columnStart) << c.text;
        EXPECT_EQ(p.param.val.arrayColumnEnd, c.columnEnd) << c.text;
        EXPECT_EQ(p.param.val.arrayMode, c.mode) << c.text;
        EXPECT_EQ(Str(p.param.rowStartText), c.rowStartText) << c.text;
        EXPECT_EQ(Str(p.param.rowEndText), c.rowEndText) << c.text;
        EXPECT_EQ(p.param.arrayBoundsFromParams, c.boundsFromParams) << c.text;
        EXPECT_TRUE(p.param.isArray) << c.text;
        // The part with the aggregate word is used up by the slice and must not turn up as an
        // ignore value.
        EXPECT_TRUE(p.ignore.values.IsEmpty()) << c.text;
    }

    // The key the readers file the slice under is the one the key functions read back.
    ParamValue back;
    back.rawName = Parse("Sync_from{GDL_arr; sum (1,3)(2)}").param.rawName;
    // Only the key is set at this point, so the numbers checked next can only have been read from
    // it.
    SetArraySliceFromKey(back);
    EXPECT_EQ(back.val.arrayRowEnd, 3);
    EXPECT_EQ(back.val.arrayMode, 2);

    // Ignore values follow the slice; without an array kind the second part is one of them.
    const Parsed ignored = Parse("Sync_from{GDL_arr; min; empty}");
    EXPECT_TRUE(ignored.ignore.ignoreEmpty);
    const Parsed property = Parse("Sync_from{Property:A; summary}");
    EXPECT_EQ(Str(property.param.rawName), "{@property:a}");
    // The mode is set from the word all the same, but the property is not marked as an array and
    // its key gets no "@arr" part.
    EXPECT_EQ(property.param.val.arrayMode, 2);
    EXPECT_FALSE(property.param.isArray);
    ASSERT_EQ(property.ignore.values.GetSize(), 1u);
    EXPECT_EQ(Str(property.ignore.values[0]), "summary");
}

TEST_F(SyncStringTest, StoryForms)
{
    struct Case {
        const char* text;
        bool ok;
        const char* rawName;
        Int32 ruleNumber;
        // Needed beside the number, because 0 is also what a rule without a story number leaves
        // there.
        bool hasRuleNumber;
    };
    // In the key the format comes last, after a dot that stays when no format is given: "self."
    // against "self.1mm". A format written after "level" is moved there. The story part may be
    // self, a number or a parameter; "abc", a number as large as 99999 and the name "width" are
    // refused.
    const Case cases[] = {
        {"Sync_from{Story:level; self}", true, "{@story:level;self.}", 0, false},
        {"Sync_to{Story:Level}", true, "{@story:level;self.}", 0, false},
        {"Sync_from{Story:height; 3}", true, "{@story:height;3.}", 3, true},
        {"Sync_from{Story:level; -1}", true, "{@story:level;-1.}", -1, true},
        {"Sync_from{Story:level; Property:Floor}", true, "{@story:level;{@property:floor}.}", 0, false},
        {"Sync_from{Story:level.1mm; self}", true, "{@story:level;self.1mm}", 0, false},
        {"Sync_from{Story:width; self}", false, "", 0, false},
        {"Sync_from{Story:level; abc}", false, "", 0, false},
        {"Sync_from{Story:level; 99999}", false, "", 0, false},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        ASSERT_EQ(p.ok, c.ok) << c.text;
        // The key of a refused rule has no expected value, so the row ends here.
        if (!c.ok) continue;
        // Holds for "Sync_to{Story:Level}" too: a story is only read from.
        EXPECT_EQ(p.direction, 1u) << c.text;
        EXPECT_EQ(p.param.fromType, ParamKind::Story) << c.text;
        EXPECT_TRUE(p.param.fromStory) << c.text;
        EXPECT_EQ(Str(p.param.rawName), c.rawName) << c.text;
        EXPECT_EQ(p.param.ruleNumber, c.ruleNumber) << c.text;
        EXPECT_EQ(p.param.hasRuleNumber, c.hasRuleNumber) << c.text;
    }
    EXPECT_EQ(Parse("Sync_from{Story:level; abc}").direction, 0u);
    // Story rules keep empty parts: the third part is the first ignore value.
    const Parsed kept = Parse("Sync_from{Story:level;;empty}");
    // If the empty part were dropped, "empty" would move into the story's place and no longer be
    // an ignore value.
    ASSERT_TRUE(kept.ok);
    EXPECT_TRUE(kept.ignore.ignoreEmpty);
}

// "QRCode:" only sets a flag and the level; the key is that of the parameter behind it. In
// "QRCode:Property:Code; 4; x" the 4 becomes the level and "x" stays as the one ignore value.
TEST_F(SyncStringTest, QRCodeLevels)
{
    struct Case {
        const char* text;
        const char* rawName;
        // 0 when no usable level was written.
        Int32 level;
        USize ignoreValues;
    };
    const Case cases[] = {
        {"Sync_from{QRCode:Property:Code; 2}", "{@property:code}", 2, 0},
        {"Sync_from{QRCode:Property:Code; 4; x}", "{@property:code}", 4, 1},
        {"Sync_from{QRCode:Property:Code}", "{@property:code}", 0, 0},
        // Not a level: stays in the text as an ignore value.
        {"Sync_from{QRCode:Property:Code; 7}", "{@property:code}", 0, 1},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        ASSERT_TRUE(p.ok) << c.text;
        EXPECT_TRUE(p.param.toQRCode) << c.text;
        EXPECT_EQ(Str(p.param.rawName), c.rawName) << c.text;
        EXPECT_EQ(p.param.ruleNumber, c.level) << c.text;
        EXPECT_EQ(p.ignore.values.GetSize(), c.ignoreValues) << c.text;
    }
}

// The layer count of the rule and those inside its template are separate: "Layers,3" keeps 3 for
// the rule while "{Layers;Name}" in the template gets the default 20.
TEST_F(SyncStringTest, MaterialTemplates)
{
    struct Case {
        const char* text;
        // The key keeps the template's upper and lower case, although the part before it is in
        // lower case.
        const char* rawName;
        const char* templ;
        // Negative values stand for words: -1 for all and -2 for unic. A count that is missing, 0
        // or not a number becomes 20.
        Int16 layerCount;
        bool allLayers;
        // Angle brackets around the template make it a formula; a quoted template is plain text.
        bool hasFormula;
    };
    const Case cases[] = {
        {"Sync_to{Material:Layers,all; \"{Layers;Name} {Layers;Th.1mm}\"}",
         "{@material:layers,all;{Layers,20;Name} {Layers,20;Th.1mm}.}", "{Layers,20;Name} {Layers,20;Th.1mm}", -1,
         true, false},
        {"Sync_from{Material:Layers_inv,unic; \"{Layers_inv;Name}\"}",
         "{@material:layers_inv,unic;{Layers_inv,20;Name}.}", "{Layers_inv,20;Name}", -2, true, false},
        {"Sync_from{Material:Layers,3; \"{Layers;Name}\"}", "{@material:layers,3;{Layers,20;Name}.}",
         "{Layers,20;Name}", 3, false, false},
        {"Sync_from{Material:Layers,0; \"x\"}", "{@material:layers,0;x.}", "x", 20, false, false},
        {"Sync_from{Material:Layers,abc; \"x\"}", "{@material:layers,abc;x.}", "x", 20, false, false},
        // The rule's own "{Layers;" gets the default count too.
        {"Sync_from{Material:Layers; <{Layers;Th}*1000>.1mm}", "{@material:layers,20;<{Layers,20;Th}*1000>.1mm}",
         "<{Layers,20;Th}*1000>", 20, false, true},
    };
    for (const Case& c : cases) {
        // A wall is used because rules with a layer count are refused for objects, as
        // ElementTypeCheck shows.
        const Parsed p = Parse(c.text, API_WallID);
        ASSERT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.direction, 1u) << c.text;
        EXPECT_TRUE(p.param.fromMaterial) << c.text;
        EXPECT_EQ(Str(p.param.rawName), c.rawName) << c.text;
        EXPECT_EQ(Str(p.param.val.uniStringValue), c.templ) << c.text;
        EXPECT_EQ(p.param.layerCount, c.layerCount) << c.text;
        EXPECT_EQ(p.param.allLayers, c.allLayers) << c.text;
        EXPECT_EQ(p.param.val.hasFormula, c.hasFormula) << c.text;
    }
}

// A lookup reuses fields of the parameter that otherwise describe slices and layers. layerCount
// holds the value column, and up to four pairs of key and column are spread over the row and
// column bounds and their texts.
TEST_F(SyncStringTest, TableFileLookups)
{
    const Parsed one = Parse("Sync_to{File:lookup; \"table.csv\", 2, @property:code}");
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.direction, 1u);
    EXPECT_TRUE(one.param.fromFile);
    EXPECT_EQ(one.param.fromType, ParamKind::File);
    EXPECT_EQ(Str(one.param.rawName), "{@file:lookup; \"table.csv\", 2, @property:code}");
    EXPECT_EQ(Str(one.param.name), "lookup; \"table.csv\", 2, @property:code");
    // A quoted file name keeps its quotes, while the unquoted one in the next rule is put in
    // braces.
    EXPECT_EQ(Str(one.param.val.uniStringValue), "\"table.csv\"");
    EXPECT_EQ(one.param.layerCount, 2);
    EXPECT_EQ(Str(one.param.columnEndText), "{@property:code}");
    // The criterion names no column, so the first one is used.
    EXPECT_EQ(one.param.val.arrayColumnEnd, 1);
    EXPECT_EQ(one.param.val.arrayMode, 1);

    // After the file name come the value column 3 and the pairs Code with 2, Kind with 4, an empty
    // pair, and Size with 6. The semicolon ends the lookup, and "empty" behind it is an ordinary
    // ignore value.
    const Parsed many = Parse("Sync_from{File:find; table.csv, 3, Code, 2, Kind, 4, , , Size, 6; empty}");
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(Str(many.param.val.uniStringValue), "{table.csv}");
    EXPECT_EQ(many.param.val.arrayMode, 0);
    EXPECT_EQ(many.param.layerCount, 3);
    EXPECT_EQ(Str(many.param.columnEndText), "{Code}");
    EXPECT_EQ(many.param.val.arrayColumnEnd, 2);
    EXPECT_EQ(Str(many.param.columnStartText), "{Kind}");
    EXPECT_EQ(many.param.val.arrayColumnStart, 4);
    // Criterion 3 has no key and does not count; criterion 4 does.
    EXPECT_TRUE(many.param.rowEndText.IsEmpty());
    // The empty pair still takes up its place, which is why Size lands in the fourth set of fields
    // and not in the third.
    EXPECT_EQ(many.param.val.arrayRowEnd, 0);
    EXPECT_EQ(Str(many.param.rowStartText), "{Size}");
    EXPECT_EQ(many.param.val.arrayRowStart, 6);
    EXPECT_TRUE(many.ignore.ignoreEmpty);
    EXPECT_TRUE(many.ignore.values.IsEmpty());

    // In order: no arguments, no criterion, a value column that is not a number, and the same for
    // the column of the first and of the second criterion.
    const char* rejected[] = {
        "Sync_from{File:lookup}",
        "Sync_from{File:lookup; t.csv, 2}",
        "Sync_from{File:lookup; t.csv, two, Code}",
        "Sync_from{File:lookup; t.csv, 2, Code, x}",
        "Sync_from{File:lookup; t.csv, 2, Code, 1, Kind, y}",
    };
    for (const char* text : rejected) {
        const Parsed p = Parse(text);
        EXPECT_FALSE(p.ok) << text;
        EXPECT_EQ(p.direction, 0u) << text;
    }
}

// Whether a rule fits depends on the element type and on the exact name, not only on the kind. A
// column takes "CompositeType" but not "Composite", and a door takes a GDL name but not one looked
// up by description.
TEST_F(SyncStringTest, ElementTypeCheck)
{
    struct Case {
        const char* text;
        Int32 elemType;
        bool ok;
    };
    // For materials the layer word matters too: an object accepts "Layers,all" but not "Layers"
    // with the default count, which a shell accepts.
    const Case cases[] = {
        {"Sync_from{Width}", API_WallID, false},
        {"Sync_from{Width}", API_MorphID, false},
        {"Sync_from{Width}", API_MeshID, true},
        {"Sync_from{Width}", API_DoorID, true},
        {"Sync_from{description:Width}", API_DoorID, false},
        {"Sync_from{description:Width}", API_ObjectID, true},
        {"Sync_from{Listdata:elem.code}", API_WallID, false},
        {"Sync_from{Morph:Area}", API_WallID, false},
        {"Sync_from{Attribute:Layer}", API_TextID, true},
        {"Sync_from{Attribute:BuildingMaterial}", API_ObjectID, false},
        {"Sync_from{Attribute:BuildingMaterial}", API_MeshID, true},
        {"Sync_from{Attribute:CompositeType}", API_ColumnID, true},
        {"Sync_from{Attribute:Composite}", API_ColumnID, false},
        {"Sync_from{Attribute:Composite}", API_SlabID, true},
        {"Sync_from{Attribute:Profile}", API_SlabID, false},
        {"Sync_from{Attribute:Profile}", API_BeamSegmentID, true},
        {"Sync_from{Material:Layers,all; \"{Layers;Name}\"}", API_ObjectID, true},
        {"Sync_from{Material:Layers; \"{Layers;Name}\"}", API_ObjectID, false},
        {"Sync_from{Material:Layers; \"{Layers;Name}\"}", API_ShellID, true},
        {"Sync_from{Material:Layers; \"{Layers;Name}\"}", API_DoorID, false},
        {"Sync_from{Property:Area}", API_WallID, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.elemType).ok, c.ok) << c.text << " type " << c.elemType;

    Switches unchecked;
    unchecked.checkType = false;
    // The same text and type are refused in the first row of the table, so the switch alone makes
    // the difference.
    EXPECT_TRUE(Parse("Sync_from{Width}", API_WallID, unchecked).ok);
}

// Each of the first three switches closes its own group of rules. Without sync, GDL and property
// rules are refused while coordinates and classifications still pass; without correction,
// "symb_pos_x" is refused.
TEST_F(SyncStringTest, FlagSwitches)
{
    struct Case {
        const char* text;
        Switches switches;
        bool ok;
    };
    // The values stand for sync, correction, classification and checkType. With classification
    // off, writing a class is refused and reading one is still accepted, as the last two rows
    // show.
    const Case cases[] = {
        {"Sync_from{Width}", {false, true, true, true}, false},
        {"Sync_from{Property:Area}", {false, true, true, true}, false},
        {"Sync_to{symb_pos_x}", {false, true, true, true}, true},
        {"Sync_from{Class:System}", {false, true, true, true}, true},
        {"Sync_to{symb_pos_x}", {true, false, true, true}, false},
        {"Sync_from{Width}", {true, false, true, true}, true},
        {"Sync_to{Class:System}", {true, true, false, true}, false},
        {"Sync_from{Class:System}", {true, true, false, true}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text, API_ObjectID, c.switches).ok, c.ok) << c.text;
}

}  // namespace
