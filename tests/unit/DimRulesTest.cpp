// Dimension rule texts: keys, keywords, numbers, formulas, acceptance and filing by key.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "DimRound.hpp"

namespace {

class DimRulesTest : public TestHost::AddOnTest {};

// Converts to std::string so that the checks can compare with the narrow literals of the tables.
std::string Str(const GS::UniString& s) { return s.ToUtf8(); }

TEST_F(DimRulesTest, OneRule)
{
    // dimPen to ruleKey describe the parsed rule and are compared for accepted rows alone.
    struct Case {
        const char* text;
        bool accepted;
        Int16 dimPen, markPen;
        Int32 step;
        bool writeRounded, deleteWall, resetText, checkCustom, classic;
        const char* layerMatch;
        const char* ruleKey;
    };
    // In "5-10,20,1" the key 5 is the pen of the dimension, 10 the step, 20 the marking pen, and
    // the 1 turns on writing the rounded number. After classic or checkcustom the numbers follow
    // in the same order. With deletewall or resettext none are needed: the marking pen falls back
    // to the key's pen and the step is 0. A quoted key is trimmed and matches a layer, leaving
    // dimPen at 0. Pen 70000 is refused, being beyond the 32767 an Int16 can hold.
    const Case cases[] = {
        {"5-10,20,1", true, 5, 20, 10, true, false, false, false, false, "", "5"},
        {" 5 - 10 , 20 ", true, 5, 20, 10, false, false, false, false, false, "", "5"},
        {"5-10,20,0", true, 5, 20, 10, false, false, false, false, false, "", "5"},
        {"5-10,20,1,7", true, 5, 20, 10, true, false, false, false, false, "", "5"},
        {"5-deletewall", true, 5, 5, 0, true, true, false, false, false, "", "5"},
        {"5-ResetText", true, 5, 5, 0, true, false, true, false, false, "", "5"},
        {"5-checkcustom,10,3", true, 5, 3, 10, false, false, false, true, false, "", "5"},
        {"\"Dims\"-classic,5,20,1", true, 0, 20, 5, true, false, false, false, true, "Dims", "Dims"},
        {"\" Dim 1 \"-classicround,10,2", true, 0, 2, 10, false, false, false, false, true, "Dim 1", "Dim 1"},
        // The last number tried decides.
        {"5-x,20", true, 5, 20, 0, false, false, false, false, false, "", "5"},
        {"5-deletewall,10,x", false, 5, 5, 10, true, true, false, false, false, "", "5"},
        {"5-10", false, 5, 0, 0, false, false, false, false, false, "", "5"},
        {"5-10,", false, 5, 0, 0, false, false, false, false, false, "", "5"},
        {"5-classic", false, 5, 0, 0, false, false, false, false, true, "", "5"},
        {"5-10,x", false, 5, 0, 10, false, false, false, false, false, "", "5"},
        {"5-10,20,x", false, 5, 20, 10, false, false, false, false, false, "", "5"},
        {"x-10,20", false, 0, 0, 0, false, false, false, false, false, "", ""},
        {"70000-10,20", false, 0, 0, 0, false, false, false, false, false, "", ""},
        {"\" \"-10,20", false, 0, 0, 0, false, false, false, false, false, "", ""},
        {"-10,20", false, 0, 0, 0, false, false, false, false, false, "", ""},
        {"5-10-20", false, 0, 0, 0, false, false, false, false, false, "", ""},
        {"5", false, 0, 0, 0, false, false, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        DimRule rule;
        // Both flags start as true, so the call itself has to clear them for the checks to pass.
        bool references = true;
        bool layer = true;
        ASSERT_EQ(ParseDimRule(GetValueContext(), c.text, rule, references, layer), c.accepted) << c.text;
        // Checked before the skip below, so a refused rule must clear this flag too.
        EXPECT_FALSE(references) << c.text;
        // What a refused rule leaves in its fields is not compared, so callers should go by the
        // return value.
        if (!c.accepted) continue;
        // The layer flag has to agree with the parsed rule: set exactly when there is a layer text
        // to match.
        EXPECT_EQ(layer, c.layerMatch[0] != '\0') << c.text;
        EXPECT_EQ(rule.dimPen, c.dimPen) << c.text;
        EXPECT_EQ(rule.markPen, c.markPen) << c.text;
        EXPECT_EQ(rule.roundingStep, c.step) << c.text;
        EXPECT_EQ(rule.writeRounded, c.writeRounded) << c.text;
        EXPECT_EQ(rule.deleteWall, c.deleteWall) << c.text;
        EXPECT_EQ(rule.resetText, c.resetText) << c.text;
        EXPECT_EQ(rule.checkCustom, c.checkCustom) << c.text;
        EXPECT_EQ(rule.classicRound, c.classic) << c.text;
        EXPECT_EQ(Str(rule.layerMatch), c.layerMatch) << c.text;
        EXPECT_EQ(Str(rule.ruleKey), c.ruleKey) << c.text;
        // None of these texts holds a reference, so no formula may appear, not even for a refused
        // word such as the x in "5-x,20".
        EXPECT_TRUE(rule.formula.IsEmpty()) << c.text;
    }
}

TEST_F(DimRulesTest, Formulas)
{
    struct Case {
        const char* text;
        bool accepted;
        bool writeRounded;
        const char* formula;
        const char* firstKey;
        USize params;
    };
    // References are rewritten to lower-case keys, {Property:Mark} becoming {@property:mark}, and
    // a bare MeasuredValue gets the gdl prefix in braces and angle brackets alike. The formula may
    // follow the marking pen directly or come after the third number. The last rule is refused
    // because its final number, x, cannot be read.
    const Case cases[] = {
        // A formula does not need the third number: formula texts are written regardless.
        {"5-10,20,{MeasuredValue} mm", true, false, "{@gdl:measuredvalue} mm", "{@gdl:measuredvalue}", 1},
        {"5-10,20,1,<MeasuredValue> {Property:Mark}", true, true, "{@gdl:measuredvalue} {@property:mark}",
         "{@gdl:measuredvalue}", 2},
        {"5-10,x,{MeasuredValue}", false, false, "{@gdl:measuredvalue}", "{@gdl:measuredvalue}", 1},
    };
    for (const Case& c : cases) {
        DimRule rule;
        // Starts as false here, the opposite of OneRule, so finding a reference has to set it.
        bool references = false;
        bool layer = false;
        ASSERT_EQ(ParseDimRule(GetValueContext(), c.text, rule, references, layer), c.accepted) << c.text;
        // There is no skip for refused rules in this loop: the formula and its parameters are
        // filled in even when the numbers then fail.
        EXPECT_TRUE(references) << c.text;
        EXPECT_EQ(rule.writeRounded, c.writeRounded) << c.text;
        EXPECT_EQ(Str(rule.formula), c.formula) << c.text;
        EXPECT_EQ(rule.formulaParams.GetSize(), c.params) << c.text;
        // The parameters are keyed by the rewritten reference, the same text that stands in the
        // formula.
        EXPECT_TRUE(rule.formulaParams.ContainsKey(c.firstKey)) << c.text;
    }
}

TEST_F(DimRulesTest, FilingByKey)
{
    DimRules rules;
    bool layerRules = false;
    // Six non-empty texts lie between the semicolons here, counting the repeat: "5-1,1" loses to
    // the earlier rule for 5, "junk" is refused, and the empty text between two semicolons is
    // passed over. That leaves 5, Dim and 6. The line break before the second 5 does no harm.
    ASSERT_TRUE(ParseDimRules(GetValueContext(), rules, "5-10,20,1; \"Dim\"-10,3;\n5-1,1; junk;; 6-deletewall",
                              layerRules));
    EXPECT_TRUE(layerRules);
    ASSERT_EQ(rules.GetSize(), 3u);
    // The first rule of a key stays.
    EXPECT_EQ(rules["5"].roundingStep, 10);
    // Filed under the layer text without its quotes.
    EXPECT_EQ(Str(rules["Dim"].layerMatch), "Dim");
    EXPECT_TRUE(rules["6"].deleteWall);

    // The same map is used again: the earlier three rules must be gone, and the layer flag must
    // fall back to false.
    ASSERT_TRUE(ParseDimRules(GetValueContext(), rules, "7-10,20", layerRules));
    EXPECT_FALSE(layerRules);
    ASSERT_EQ(rules.GetSize(), 1u);
    EXPECT_TRUE(rules.ContainsKey("7"));

    // A text without one usable rule returns false and still empties the map. The first pass shows
    // it, as the rule for 7 is in the map when it starts. "5-10" fails for want of a marking pen.
    for (const char* text : {"", "; ;", "junk; 5-10", "5-10"}) {
        EXPECT_FALSE(ParseDimRules(GetValueContext(), rules, text, layerRules)) << text;
        EXPECT_TRUE(rules.IsEmpty()) << text;
        EXPECT_FALSE(layerRules) << text;
    }
}

}  // namespace
