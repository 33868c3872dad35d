// Commands in property descriptions: what is found, what remains, how a Sync rule is shown,
// and the per-definition rule cache with its filing by command kind.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "PropertyCache.hpp"
#include "SyncRules.hpp"

namespace {

// Feeds property descriptions to the command parser, the rule builder and the per-definition rule
// cache, and compares the results with literal text. Tables of cases drive most tests, and
// Describe and FiledUnder flatten a result into one string, so a mismatch shows the whole result
// next to the description that caused it. The cache tests work on the shared PropertyCache
// instance, which GetPropertyRuleFlag fills, so their filings and entry count rely on nothing
// being left there by an earlier test. The last part loads the sample project and holds its rules
// and its library table to fixed counts.
class SyncRulesTest : public TestHost::AddOnTest {};

std::string Str(const GS::UniString& s) { return s.ToUtf8(); }

// kind|full|parameters|valid|error, one per command, joined by " / ".
std::string Describe(const GS::Array<ParsedPropertyCommand>& commands)
{
    std::string out;
    for (const ParsedPropertyCommand& c : commands) {
        // The separator goes in front of a command once the text has content. An empty text
        // reliably means the first command, because even an empty command adds its four bars.
        if (!out.empty()) out += " / ";
        out += Str(c.commandType) + "|" + Str(c.fullCommand) + "|" + Str(c.parameters) + "|" +
               (c.isValid ? "1" : "0") + "|" + Str(c.errorMessage);
    }
    return out;
}

// The remaining text follows one pattern in these cases: the non-empty pieces between cut
// commands, joined by one space. "a Sum{x}b renum{ y }" leaves the pieces "a " and "b ", which
// give "a  b " with two spaces in the middle.
TEST_F(SyncRulesTest, CommandsAndRemainingText)
{
    struct Case {
        const char* description;
        // True as soon as a command is recognised, even if it is invalid: an unclosed
        // "Sync_to{Property:A" still counts as found.
        bool found;
        const char* commands;
        // A closed command is cut out even when it is invalid, so "Sync_from{Foo:Bar}" leaves
        // "Sync_"; an unclosed one stays in the text whole. The "Sync_" survives because the full
        // command of a Sync rule starts at "from" or "to".
        const char* remaining;
    };
    // The kind is given in one fixed spelling while the full command keeps what was written:
    // "renum{ y }" has kind "Renum", and "Spec_rule_v3{q}" has kind "Spec_rule". Parameters are
    // not trimmed, hence " y ". "Sync_flag" is valid without braces, but the GUID forms need two
    // properties between them, a link and a source or target.
    const Case cases[] = {
        {"", false, "", ""},
        {"just a note", false, "", "just a note"},
        {"Sync_from{Property:Name}", true, "Sync|from{Property:Name}|Property:Name|1|", "Sync_"},
        {"Sync_flag", true, "Sync_flag|Sync_flag||1|", ""},
        {"Sync_flag{x}", true, "Sync_flag|Sync_flag{x}|x|1|", ""},
        {"Sync_to{Property:A", true, "Sync|to{Property:A||0|braceend }", "Sync_to{Property:A"},
        {"Sync_from{Property:A}Sync_to{Property:B}", true,
         "Sync|from{Property:A}|Property:A|1| / Sync|to{Property:B}|Property:B|1|", "Sync_ Sync_"},
        {"Sync_from{Foo:Bar}", true, "Sync|from{Foo:Bar}|Foo:Bar|0|SyncString error", "Sync_"},
        {"a Sum{x}b renum{ y }", true, "Sum|Sum{x}|x|1| / Renum|renum{ y }| y |1|", "a  b "},
        {"Spec_rule_v3{q} Renum_flag{n}", true, "Spec_rule|Spec_rule_v3{q}|q|1| / Renum_flag|Renum_flag{n}|n|1|", " "},
        // A command inside another's parameters is a command of its own; the outer one ends at
        // the first "}".
        {"Renum_flag{from{A}}", true, "Renum_flag|Renum_flag{from{A}|from{A|1| / Sync|from{A}|A|1|", "}"},
        // The first "}" closes every command opened before it.
        {"x Sum{a Sync_to{B}", true, "Sum|Sum{a Sync_to{B}|a Sync_to{B|1| / Sync|to{B}|B|1|", "x "},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", true,
         "Sync|from_GUID{Property:Sync_GUID parent; Property:Name}|Property:Sync_GUID parent; Property:Name|1|",
         "Sync_"},
        {"Sync_to_GUID{Property:Link}", true, "Sync|to_GUID{Property:Link}|Property:Link|0|SyncString error",
         "Sync_"},
        {"Sync_from_GUID{Property:L; Property:A; empty}", true,
         "Sync|from_GUID{Property:L; Property:A; empty}|Property:L; Property:A; empty|0|SyncString error", "Sync_"},
    };
    for (const Case& c : cases) {
        GS::Array<ParsedPropertyCommand> commands;
        commands.Push(ParsedPropertyCommand());  // emptied first
        // The description "" returns false and still expects "", so the output has to be
        // overwritten on that path too.
        GS::UniString remaining = "stale";
        EXPECT_EQ(ParsePropertyCommands(c.description, commands, remaining), c.found) << c.description;
        EXPECT_EQ(Describe(commands), c.commands) << c.description;
        EXPECT_EQ(Str(remaining), c.remaining) << c.description;
    }
}

// Source names are shown in lower case while target names keep their spelling:
// "Sync_to{Property:Mark; ...}" reads from "Property:mark" and writes to "Property:Mark". The
// plain "from" rules have no target, with the exception of "Attribute:Layer", which shows one in
// spite of its direction.
TEST_F(SyncRulesTest, SyncRulesShown)
{
    struct Case {
        const char* description;
        const char* source;  // kind:name
        // A lone ":" means that both kind and name are empty. That is expected for the _sub rules
        // and for "Sync_to{IFC:GlobalId}" although they are written with a direction.
        const char* target;
        const char* format;
        // The flag words come first in a fixed order, then the listed values in lower case. "def;
        // trim_empty; N" is therefore shown as "trim_empty,def,n".
        const char* ignore;  // joined by ","
        bool hasSub;
        bool hasGUID;
        const char* guidSource;
    };
    const Case cases[] = {
        {"Sync_from{Property:Group/Area.2m; empty; \"0\"}", "Property:group/area", ":", "2m", "empty,0", false, false,
         ""},
        {"Sync_to{Property:Mark; def; trim_empty; N}", "Property:mark", "Property:Mark", "", "trim_empty,def,n", false,
         false, ""},
        {"Sync_to_sub{Width}", "GDL:width", ":", "", "", true, false, ""},
        {"Sync_from_sub{Width}", "GDL:width", ":", "", "", true, false, ""},
        {"Sync_from{ID}", "ID:id", ":", "", "", false, false, ""},
        {"Sync_to{id}", "ID:id", "ID:id", "", "", false, false, ""},
        {"Sync_to{Class:System; Item}", "Classification:system;item", "Classification:System", "", "", false, false,
         ""},
        {"Sync_to{Coord:symb_pos_x}", "Coord:symb_pos_x", "Coord:symb_pos_x", "", "", false, false, ""},
        {"Sync_from{Attribute:Layer}", "Attrib:layer", "Attrib:Layer", "", "", false, false, ""},
        {"Sync_from{Name; <2*3>.1mm}", "Formula:<2*3>", ":", "1mm", "", false, false, ""},
        {"Sync_from{Story:level; self}", ":", ":", "", "", false, false, ""},
        {"Sync_to{IFC:GlobalId}", "IFC:globalid", ":", "", "", false, false, ""},
        {"Sync_from_GUID{Property:Sync_GUID parent; Property:Name}", "Property:name", ":", "", "", false, true,
         "Property:Sync_GUID parent"},
        // The target of a GUID rule is its plain rule's, not the link property.
        {"Sync_to_GUID{ Property:Link ; Property:Mark}", "Property:mark", "Property:Mark", "", "", false, true,
         "Property:Link"},
    };
    for (const Case& c : cases) {
        const ParsedPropertyRules rules = ParsePropertyRules(c.description);
        ASSERT_TRUE(rules.hasSyncRules) << c.description;
        // Has to be fatal, because the checks below read element 0.
        ASSERT_EQ(rules.syncRules.GetSize(), 1u) << c.description;
        EXPECT_FALSE(rules.hasOtherCommands) << c.description;
        const SyncRuleInfo& r = rules.syncRules[0];
        EXPECT_EQ(Str(r.commandType), "Sync");
        EXPECT_TRUE(r.isValid);
        EXPECT_EQ(Str(r.sourceType) + ":" + Str(r.sourceName), c.source) << c.description;
        EXPECT_EQ(Str(r.targetType) + ":" + Str(r.targetName), c.target) << c.description;
        EXPECT_EQ(Str(r.formatString), c.format) << c.description;
        std::string ignore;
        // The parentheses matter: without them the conditional would take "," + Str(v) as its
        // second branch, and the text, empty at the start, would stay empty.
        for (const GS::UniString& v : r.ignoreVals) ignore += (ignore.empty() ? "" : ",") + Str(v);
        EXPECT_EQ(ignore, c.ignore) << c.description;
        EXPECT_EQ(r.hasSub, c.hasSub) << c.description;
        EXPECT_EQ(r.hasGUID, c.hasGUID) << c.description;
        EXPECT_EQ(Str(r.guidSourceProperty), c.guidSource) << c.description;
    }
}

// Of the four commands only the valid Sync rule lands in syncRules. The other kind, the Sync rule
// with an unknown source and the unclosed Sum go to otherCommands in the order of the text.
TEST_F(SyncRulesTest, OtherAndInvalidCommandsAreKeptApart)
{
    const ParsedPropertyRules rules = ParsePropertyRules("Renum_flag{x} Sync_to{Foo:Bar} Sync_from{A} Sum{y");
    EXPECT_TRUE(rules.hasSyncRules);
    EXPECT_TRUE(rules.hasOtherCommands);
    ASSERT_EQ(rules.syncRules.GetSize(), 1u);
    EXPECT_EQ(Str(rules.syncRules[0].fullCommand), "from{A}");
    EXPECT_EQ(Describe(rules.otherCommands),
              "Renum_flag|Renum_flag{x}|x|1| / Sync|to{Foo:Bar}|Foo:Bar|0|SyncString error / Sum|Sum{y||0|braceend }");
    // The cuts leave " Sync_", " Sync_" and the unclosed " Sum{y". The joining space plus each
    // piece's own leading space make the double spaces.
    EXPECT_EQ(Str(rules.remainingText), " Sync_  Sync_  Sum{y");

    const ParsedPropertyRules empty = ParsePropertyRules("");
    EXPECT_FALSE(empty.hasSyncRules || empty.hasOtherCommands);
    EXPECT_TRUE(empty.remainingText.IsEmpty());
}

// The first function reads keys of the form "{@kind:name}", the second reads a command as written
// from "to{" on. Both answer with two empty strings when no kind is recognised.
TEST_F(SyncRulesTest, SourceAndTargetWords)
{
    struct Case {
        const char* text;
        const char* kind;
        const char* name;
    };
    const Case sources[] = {
        {"{@property:group/name}", "Property", "group/name"},
        {"{@gdl:a@arr_1_2_0_0_2___}", "GDL", "a@arr_1_2_0_0_2___"},
        {"{@story:level;self.}", "Story", "level;self."},
        {"{@mep:length}", "MEP", "length"},
        {"{@unknown:x}", "", ""},
        {"property:x", "", ""},
    };
    for (const Case& c : sources) {
        // Fresh strings in each pass, so the result of an earlier case cannot stand in for an
        // output left untouched.
        GS::UniString kind, name;
        GetSourceTypeFromRawName(c.text, kind, name);
        EXPECT_EQ(Str(kind), c.kind) << c.text;
        EXPECT_EQ(Str(name), c.name) << c.text;
    }
    // The prefixes are matched by case: "Property:" is a target and "property:" is not. A key
    // inside the braces, as in "{@gdl:width}", is accepted as well and is the way a GDL name gets
    // a target kind here.
    const Case targets[] = {
        {"to{Property:Group/Mark; empty}", "Property", "Group/Mark"},
        {"to{ {@gdl:width}", "GDL", "width"},
        {"to{Coord:symb_pos_y}", "Coord", "symb_pos_y"},
        {"to{Class:System}", "Classification", "System"},
        {"to{Attribute:Layer}", "Attrib", "Layer"},
        {"to{ID}", "ID", "id"},
        // A bare GDL name names no target kind.
        {"to{Width}", "", ""},
        {"to{property:x}", "", ""},
        {"to{Property:A", "", ""},
        {"to{;}", "", ""},
    };
    for (const Case& c : targets) {
        GS::UniString kind, name;
        GetTargetFromSyncCommand(c.text, kind, name);
        EXPECT_EQ(Str(kind), c.kind) << c.text;
        EXPECT_EQ(Str(name), c.name) << c.text;
    }
}

API_PropertyDefinition Definition(const char* guid, const char* description)
{
    API_PropertyDefinition definition;
    definition.guid = APIGuidFromString(guid);
    // The name is fixed because the rules come from the description; a test that cares about the
    // name sets it afterwards.
    definition.name = "Mark";
    definition.description = description;
    return definition;
}

// The kinds the definition is filed under, joined by ",".
std::string FiledUnder(const API_Guid& guid)
{
    std::string kinds;
    // The kinds appear in the table's own iteration order, and expected texts such as
    // "Sum,Spec_rule,Renum" depend on it.
    for (const auto& kind : PropertyCache::Instance().definitionsByKind) {
        // A kind can stay in the table with nothing filed under it, so membership of the guid
        // decides, not the presence of the kind.
        if (!kind.value.ContainsKey(guid)) continue;
        kinds += (kinds.empty() ? "" : ",") + Str(kind.key);
    }
    return kinds;
}

TEST_F(SyncRulesTest, RuleFlagFilesDefinitionsByKind)
{
    struct Case {
        const char* description;
        // One valid command of whatever kind is enough. A description holding only invalid
        // commands counts as having no rule and is not filed.
        bool hasRule;
        const char* kinds;
    };
    const Case cases[] = {
        {"Sync_from{Property:A}", true, "Sync"},
        {"Renum_flag{x}", true, "Renum_flag"},
        {"Sum{a} Spec_rule{b} Renum{c}", true, "Sum,Spec_rule,Renum"},
        {"Sync_flag", true, "Sync_flag"},
        {"Sync_from{Foo:Bar} Sum{x", false, ""},
        {"a note", false, ""},
        {"", false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Counting from 10 keeps the suffix at two digits, so the last group has its twelve
        // digits: the first case ends in 10 and the seventh in 16. Separate guids keep the filings
        // of the cases apart in the shared cache.
        const std::string guid = "60000000-0000-4000-8000-0000000000" + std::to_string(10 + n++);
        const API_PropertyDefinition definition = Definition(guid.c_str(), c.description);
        EXPECT_EQ(GetPropertyRuleFlag(definition), c.hasRule) << c.description;
        EXPECT_EQ(FiledUnder(definition.guid), c.kinds) << c.description;
        // Descriptions without a rule get an entry too, which is what spares them a second parse.
        ASSERT_TRUE(PropertyCache::Instance().propertyRuleFlags.ContainsKey(definition.guid));
        EXPECT_EQ(Str(PropertyCache::Instance().propertyRuleFlags.Get(definition.guid).text), c.description);
    }
}

TEST_F(SyncRulesTest, RuleFlagParsesOncePerTextAndRefilesOnChange)
{
    PropertyCache& cache = PropertyCache::Instance();
    API_PropertyDefinition definition = Definition("60000000-0000-4000-8000-000000000001", "Sync_from{A} Sum{x}");
    ASSERT_TRUE(GetPropertyRuleFlag(definition));
    EXPECT_EQ(FiledUnder(definition.guid), "Sync,Sum");

    // The same text is not parsed again: a planted entry answers.
    cache.propertyRuleFlags.Get(definition.guid).rules = ParsedPropertyRules();
    // The planted entry holds no rules. A new parse of the unchanged text would have answered
    // true.
    EXPECT_FALSE(GetPropertyRuleFlag(definition));

    // The filed copy follows the definition on every call.
    definition.name = "Renamed";
    definition.description = "Sync_from{A}";
    ASSERT_TRUE(GetPropertyRuleFlag(definition));
    EXPECT_EQ(FiledUnder(definition.guid), "Sync");
    EXPECT_EQ(Str(cache.definitionsByKind.Get("Sync").Get(definition.guid).name), "Renamed");
    // Refiling takes the definition out of the kind's table but leaves the empty table in place.
    EXPECT_TRUE(cache.definitionsByKind.Get("Sum").IsEmpty());

    definition.description = "Renum_flag{n}";
    EXPECT_TRUE(GetPropertyRuleFlag(definition));
    EXPECT_EQ(FiledUnder(definition.guid), "Renum_flag");
    // The entry is replaced under the same guid: after three different texts there is still one.
    EXPECT_EQ(cache.propertyRuleFlags.GetSize(), 1u);

    definition.description = "no rule";
    EXPECT_FALSE(GetPropertyRuleFlag(definition));
    EXPECT_EQ(FiledUnder(definition.guid), "");
}

}  // namespace

namespace {

class SampleRulesTest : public TestHost::AddOnTest {};

// The sample project shows users the rule forms; every rule written there must parse.
TEST_F(SampleRulesTest, EveryRuleOfTheSampleProjectIsValid)
{
    LoadFile(TestHost::SamplePath());
    int rules = 0;
    for (const auto& entry : Host::GetProject().propertyDefinitions) {
        const GS::UniString& description = entry.value.description;
        if (!description.Contains("Sync_from") && !description.Contains("Sync_to")) continue;
        const ParsedPropertyRules parsed = ParsePropertyRules(description);
        // A Sync rule that fails is kept in otherCommands, so a description whose only rule is
        // broken is caught here.
        EXPECT_TRUE(parsed.hasSyncRules) << description.ToUtf8();
        for (const SyncRuleInfo& rule : parsed.syncRules) {
            EXPECT_TRUE(rule.isValid) << description.ToUtf8() << ": " << rule.errorMessage.ToUtf8();
            ++rules;
        }
    }
    // Catches a broken rule that shares its description with a valid one, since such a rule never
    // reaches the loop above. Adding or removing a rule in the sample project means changing this
    // number.
    EXPECT_EQ(rules, 13);

    // Its table file is found in its library and read with the refresh.
    UpdatePropertyCache();
    const LibraryTable* table = PropertyCache::Instance().libraryTables.GetPtr("finishes.txt");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetSize(), 3u);
}

}  // namespace
