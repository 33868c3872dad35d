// Rule texts of renumbering: names, fields, keys, padding modes and the report rows.
#include <gtest/gtest.h>

#include <string>

#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "ReNum.hpp"

namespace {

// Checks renumbering from its text parsers up to a whole rule set. Most tests pass literal strings
// or hand-made definitions to one function at a time and need no project. The last one loads a
// project, hands an element's definitions to ParseRenumRules and compares the rules, the missing
// keys and the parameter values it fills in. Str turns host strings into UTF-8 for these
// comparisons.
std::string Str(const GS::UniString& s) { return s.ToUtf8(); }

TEST(ReNumTest, RuleTexts)
{
    // The name runs from after Property: to the semicolon or closing brace; blanks around it are
    // trimmed and \/ becomes a plain slash.
    EXPECT_EQ(Str(GetRenumRuleName("x Renum_flag{Property:R\\/Pos; null} y")), "R/Pos");
    EXPECT_EQ(Str(GetRenumRuleName("Renum_flag{ Property:R/Pos }")), "R/Pos");
    EXPECT_EQ(Str(GetRenumRuleName("Renum_flag")), "");
    // Only the first Renum{...} is taken, so Renum{z} is ignored; the quotes stay in the content.
    EXPECT_EQ(Str(GetRenumRuleContent("Renum{\"<%A%>\"; Property:G\\/D} Renum{z}")), "\"<%A%>\"; Property:G/D");
    EXPECT_EQ(Str(GetRenumRuleContent("Renum{open")), "");

    // The semicolons cut this into four pieces. Blanks and line breaks are trimmed, and the two
    // pieces left empty are dropped.
    const GS::Array<GS::UniString> fields = SplitRenumFields(" a ;\n; b\r\n;");
    ASSERT_EQ(fields.GetSize(), 2u);
    EXPECT_EQ(Str(fields[0]), "a");
    EXPECT_EQ(Str(fields[1]), "b");

    // The first two quotes delimit the text and the later pair is ignored; a single quote gives
    // nothing.
    EXPECT_EQ(Str(GetQuotedText("x\" Floor <%N%> \"y\"")), "Floor <%N%>");
    EXPECT_EQ(Str(GetQuotedText("one \" only")), "");
    // The field names become part of the formula key, so their exact spelling matters:
    // renum_delimetr returns in the rules expected further down.
    EXPECT_EQ(Str(MakeRenumFormulaKey(GetRenumFieldName(0), "a")), "{@formula:renum_criteria;a}");
    EXPECT_EQ(Str(GetRenumFieldName(1)), "renum_delimetr");
}

TEST(ReNumTest, KeysAndBareNames)
{
    struct Case {
        const char* input;
        const char* output;
    };
    const Case keys[] = {{"property:r/pos", "{@property:r/pos}"}, {"r/pos", "{@gdl:r/pos}"}};
    for (const Case& c : keys) EXPECT_EQ(Str(MakeRenumKey(c.input)), c.output) << c.input;
    // The braces, the @ and the type up to the colon are removed. {@id:} keeps its id: and a text
    // without braces is returned unchanged.
    const Case bare[] = {
        {"{@property:r/pos}", "r/pos"}, {"{@gdl:r/pos}", "r/pos"},     {"{@formula:renum_criteria;a}", "renum_criteria;a"},
        {"{@material:x}", "x"},         {"{@id:}", "id:"},             {"plain", "plain"},
    };
    for (const Case& c : bare) EXPECT_EQ(Str(GetKeyBareName(c.input)), c.output) << c.input;
}

TEST(ReNumTest, ModeAndWidth)
{
    struct Case {
        const char* field;
        Int32 mode;
        Int32 width;
    };
    // The width is the whole number before the mode word: 4.7_allspace gives mode 4 and width 4,
    // and a leading underscore is skipped. A number after the word is ignored, and without a known
    // mode word both results are 0, as for 7_.
    const Case cases[] = {
        {"", 0, 0},          {"null", 1, 0},        {"allnull", 2, 0},    {"space", 3, 0},
        {"allspace", 4, 0},  {"3_null", 1, 3},      {"4.7_allspace", 4, 4}, {"null_3", 1, 0},
        {"_5_space", 3, 5},  {"7_", 0, 0},          {"wide", 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a result the parser fails to set is caught.
        Int32 mode = -1;
        Int32 width = -1;
        ParseRenumMode(c.field, mode, width);
        EXPECT_EQ(mode, c.mode) << c.field;
        EXPECT_EQ(width, c.width) << c.field;
    }
}

TEST(ReNumTest, ReportRowsAreUniqueByName)
{
    RenumReport report;
    EXPECT_EQ(report.RuleRow("A"), 0u);
    EXPECT_EQ(report.RuleRow("B"), 1u);
    // Writing to the row before asking for A again shows that the lookup finds the old row and
    // does not reset it.
    report.stats[0].changed = 3;
    EXPECT_EQ(report.RuleRow("A"), 0u);
    EXPECT_EQ(report.stats.GetSize(), 2u);
    EXPECT_EQ(report.stats[0].changed, 3);
    report.AddMessage("general");
    ASSERT_EQ(report.messages.GetSize(), 1u);
    EXPECT_TRUE(report.messages[0].ruleName.IsEmpty());
}

TEST(ReNumTest, FlagDefinitions)
{
    GS::Array<API_PropertyDefinition> definitions;
    API_PropertyDefinition definition;
    definition.description = "Sync_flag";
    definitions.Push(definition);
    EXPECT_FALSE(HasRenumFlag(definitions));
    // The flag sits in the second definition, so the search has to go past the first.
    definition.description = "x Renum_flag{Property:A/B}";
    definitions.Push(definition);
    EXPECT_TRUE(HasRenumFlag(definitions));
}

// A suite of its own, because gtest does not let TEST and TEST_F share one suite name.
class ReNumRulesTest : public TestHost::AddOnTest {};

TEST_F(ReNumRulesTest, ParsesRulesOfAnElement)
{
    Load("renum_rules.json");
    const API_Guid elem = Id("E1");
    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(elem, API_PropertyDefinitionFilter_All, definitions), NoError);
    ParamDictByElement read;
    RenumRules rules;
    RenumMissingKeys missing;
    EXPECT_TRUE(ParseRenumRules(elem, read, rules, missing, definitions));

    // name|flag|position|criteria|delimiter|mode|width|element count, filed by whether it is built
    std::string built;
    std::string unbuilt;
    // Walking the definitions, not the rules, puts the rows in the order of the definitions.
    for (const API_PropertyDefinition& d : definitions) {
        const RenumRule* r = rules.GetPtr(d.guid);
        if (r == nullptr) continue;
        const std::string row = Str(r->name) + "|" + Str(r->flagKey) + "|" + Str(r->positionKey) + "|" +
                                Str(r->criteriaKey) + "|" + Str(r->delimiterKey) + "|" + std::to_string(r->mode) +
                                "|" + std::to_string(r->width) + "|" + std::to_string(r->elements.GetSize()) + "\n";
        (r->active && !r->unbuilt ? built : unbuilt) += row;
    }
    // Rules are kept by definition guid, so two definitions that name R/Pos stay two rules. They
    // share position, criteria and delimiter, while mode and width differ: 1 and 3 for the flag, 0
    // and 0 for the twin.
    EXPECT_EQ(built,
              "R/Pos|{@property:r/flag}|{@property:r/pos}|{@property:r/crit}|{@formula:renum_delimetr;<%R/Floor%>}|1|3|1\n"
              "R/Pos|{@property:r/twin}|{@property:r/pos}|{@property:r/crit}|{@formula:renum_delimetr;<%R/Floor%>}|0|0|1\n");
    // Unbuilt rules still collect their elements; the unclosed one is no rule at all.
    EXPECT_EQ(unbuilt, "R/Nowhere|||||0|0|1\nR/Pos|||||0|0|1\n");
    ASSERT_TRUE(missing.ContainsKey("R/Nowhere"));
    EXPECT_EQ(Str(missing.Get("R/Nowhere")[0]), "{@property:r/nowhere}");
    // Missing keys are filed by rule name, so R/Pos can be listed here although built rules carry
    // that name too.
    ASSERT_TRUE(missing.ContainsKey("R/Pos"));
    EXPECT_EQ(Str(missing.Get("R/Pos")[0]), "{@gdl:r/pos}");

    const ParamDict& values = read.Get(elem);
    for (const char* key : {"{@property:r/flag}", "{@property:r/twin}", "{@property:r/pos}", "{@property:r/crit}"})
        EXPECT_TRUE(values.ContainsKey(key)) << key;
    // The delimiter is entered among the element's values as a formula that carries the element's
    // guid.
    const ParamValue* formula = values.GetPtr("{@formula:renum_delimetr;<%R/Floor%>}");
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(formula->val.hasFormula);
    EXPECT_EQ(formula->fromGuid, elem);
}

}  // namespace
