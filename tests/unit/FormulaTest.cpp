// Expressions between "<" and ">" in texts.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "Formula.hpp"
#include "Host.hpp"
#include "PropertyCache.hpp"

namespace {

class FormulaTest : public TestHost::AddOnTest {};

TEST_F(FormulaTest, SegmentsAreReplacedByTheirValues)
{
    struct Case {
        const char* text;
        bool result;
        const char* evaluated;
    };
    const Case cases[] = {
        {"<1+2>", true, "3"},
        {"<1.25+1>", true, "2,25"},
        {"a<1/3>b", true, "a0,333b"},
        {"<1+2>.0m", true, "3"},
        {"<1.25+1>.0m rest", true, "2,25 rest"},
        {"<1.2345+1>.2cmp", true, "223.45"},
        {"<1,5*2>", true, "3"},
        {"<max(1,5)>", true, "1,5"},
        {"<max(1, 5)>", true, "5"},
        // The first ">" ends the expression.
        {"<2>1>", true, "21>"},
        {"<if (2 > 1) 10; else 20;>", true, " 1) 10; else 20;>"},
        {"<1 == 1 and 2 < 3>", true, "1"},
        {"<x+1>rest", true, "rest"},
        {"<x+1>", false, ""},
        {"<1/0>", true, "inf"},
        {"<0/0>", false, ""},
        {"<>", false, ""},
        {"a<>b", true, "ab"},
        {"a>b", true, "a>b"},
        {"<<5>>", true, ">"},
        {"a<1+2", true, "a<1+2"},
        {"<1+2>, <3*3>", true, "3, 9"},
        {"<'ab' == 'ab'>", true, "1"},
        {"<var s := 0; for (var i := 1; i <= 10; i += 1) { s += i; }; s>", true, "55"},
        {"<var v[3] := {1, 2, 3}; var i := 1; v[i]>", true, "2"},
        // A format never reaches across the next expression; a quoted one goes with its quotes.
        {"<2>abcdef<2>.1mm", true, "2abcdef2000"},
        {"<1+2>\".2mm\" x", true, "3000 x"},
        {"<1+2>\".2mm x", true, "3000 x"},
        // A format is looked for behind its own segment only.
        {"<1> > <1>.1mm", true, "1 > 1000"},
        {"a1>.2mm <1>", true, "a1>.2mm 1"},
        // The format is read where it stands, not where its letters first occur.
        {"<x.2mmm>.2m<1>", true, "1"},
    };
    for (const Case& c : cases) {
        GS::UniString text = c.text;
        EXPECT_EQ(EvalExpression(GetValueContext(), text), c.result) << c.text;
        EXPECT_EQ(text, c.evaluated) << c.text;
    }
}

TEST_F(FormulaTest, TextsWithoutBracketsAreLeftAlone)
{
    for (const char* t : {"", "abc", "1+2"}) {
        GS::UniString text = t;
        EXPECT_FALSE(EvalExpression(GetValueContext(), text)) << t;
        EXPECT_EQ(text, t);
    }
}

TEST_F(FormulaTest, RunawayFormulasFail)
{
    const char* const formulas[] = {
        "a<while (true) { 1 }>b",
        "a<repeat 1 until (false)>b",
        "a<for (var i := 0; i < 1e12; i += 1) { i }>b",
        // Nested loops share one budget.
        "a<for (var i := 0; i < 90000; i += 1) { for (var j := 0; j < 90000; j += 1) { j } }>b",
        // Out-of-range vector access and oversized vectors.
        "a<var v[3] := {1, 2, 3}; var i := 10; v[i]>b",
        "a<var v[1000000000]; 1>b",
        // Work and memory are bounded, not only iterations: vectors of at most 1,000 elements
        // in all, loops charged for the vector work they may do, no string variables.
        "a<var v[100000] := {0}; for (var i := 0; i < 100000; i += 1) { v += 1; }; v[0]>b",
        "a<var v[1000] := {0}; for (var i := 0; i < 100000; i += 1) { v += 1; }; v[0]>b",
        "a<var v[600]; var w[600]; 1>b",
        // A vector's size is a plain number within the bound.
        "a<var v[100000000000000]>b",
        "a<var v[2 * 3] := {1}; v[0]>b",
        "a<var s := 'ab'; for (var i := 0; i < 40; i += 1) { s := s + s; }; 1>b",
        "a<var s := 'ab'; var t := s + s; 1>b",
    };
    for (const char* formula : formulas) {
        GS::UniString text = formula;
        EXPECT_TRUE(EvalExpression(GetValueContext(), text)) << formula;
        EXPECT_EQ(text, "ab") << formula;
    }
    // No formula is longer than 64 KiB, so no string of one is either.
    GS::UniString longText = GS::UniString("a<'") + std::string(64 * 1024, 'x') + "' == 'x'>b";
    EXPECT_TRUE(EvalExpression(GetValueContext(), longText));
    EXPECT_EQ(longText, "ab");

    // Within the bounds loops and vectors work, and the budget starts afresh for every formula.
    const char* const bounded[][2] = {
        {"<var s := 0; for (var i := 0; i < 10000; i += 1) { s += 1 }; s>", "10000"},
        {"<var s := 0; for (var i := 0; i < 10000; i += 1) { s += 2 }; s>", "20000"},
        {"<var v[500] := {1}; var w[500] := {2}; for (var i := 0; i < 10; i += 1) { v += w; }; v[0]>", "21"},
        // Small vectors are charged for what they hold, not for the bound.
        {"<var v[3] := {1, 2, 3}; for (var i := 0; i < 2000; i += 1) { v += 1; }; v[2]>", "2003"},
    };
    for (const auto& c : bounded) {
        GS::UniString text = c[0];
        EXPECT_TRUE(EvalExpression(GetValueContext(), text)) << c[0];
        EXPECT_EQ(text, c[1]) << c[0];
    }
}

TEST_F(FormulaTest, RepeatedTextsComeFromTheCache)
{
    GS::UniString first = "cached <7*6>";
    EvalExpression(GetValueContext(), first);
    const std::size_t results = FormulaResultCacheSize();
    const std::size_t expressions = FormulaExpressionCacheSize();
    GS::UniString again = "cached <7*6>";
    EXPECT_TRUE(EvalExpression(GetValueContext(), again));
    EXPECT_EQ(again, "cached 42");
    EXPECT_EQ(FormulaResultCacheSize(), results);
    EXPECT_EQ(FormulaExpressionCacheSize(), expressions);
    // The same expression in another text is compiled once.
    GS::UniString other = "other <7*6>";
    EvalExpression(GetValueContext(), other);
    EXPECT_EQ(other, "other 42");
    EXPECT_EQ(FormulaResultCacheSize(), results + 1);
    EXPECT_EQ(FormulaExpressionCacheSize(), expressions);
}

TEST_F(FormulaTest, CachesAreEmptiedPastTheirBound)
{
    int n = 0;
    while (FormulaResultCacheSize() < 4097) {
        GS::UniString text = GS::UniString("<") + std::to_string(n++) + "+0.5>";
        EvalExpression(GetValueContext(), text);
    }
    EXPECT_EQ(FormulaResultCacheSize(), 4097u);
    EXPECT_GE(FormulaExpressionCacheSize(), 1u);
    GS::UniString next = "<1+0.25> after the bound";
    EXPECT_TRUE(EvalExpression(GetValueContext(), next));
    EXPECT_EQ(next, "1,25 after the bound");
    EXPECT_EQ(FormulaResultCacheSize(), 1u);

    while (FormulaExpressionCacheSize() < 4097) {
        GS::UniString text = GS::UniString("<") + std::to_string(n++) + "*2>";
        EvalExpression(GetValueContext(), text);
    }
    GS::UniString last = "<3*0.5>";
    EvalExpression(GetValueContext(), last);
    EXPECT_EQ(last, "1,5");
    EXPECT_EQ(FormulaExpressionCacheSize(), 1u);
}

}  // namespace
