// Dimension texts rounded by the project's rules, on the dimensions of one fixture project.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "DimRound.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "SyncSettings.hpp"

namespace {

class DimRoundTest : public TestHost::AddOnTest {
protected:
    // Loads the fixture with the rule text as the project's dimension rules.
    void LoadRules(const char* rules)
    {
        Load("dim_rounding.json");
        Host::GetProject().autoTexts[0].value = rules;
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // The segments after the first point: pen, then '=' for the measured value or the custom
    // text quoted, then " f" when the note's flag is set.
    static std::string Segments(const char* id)
    {
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(Id(id), &memo, APIMemoMask_DimElems), NoError);
        std::string text;
        for (UIndex i = 1; i < memo.dimElems.GetSize(); ++i) {
            const API_NoteType& note = memo.dimElems[i].note;
            if (!text.empty()) text += "; ";
            text += std::to_string(note.notePen);
            text += note.contentType == API_NoteContent_Custom ? " '" + note.contentUStr.ToUtf8() + "'" : " =";
            if (note.noteFlag != 0) text += " f";
        }
        return text;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    SyncSettings settings;
};

TEST_F(DimRoundTest, RulesRewriteTheSegmentsOfTheirDimensions)
{
    struct Case {
        const char* rules;
        const char* dimension;
        const char* segments;
    };
    const Case cases[] = {
        {"5-10,20,1", "D-ROUND", "20 '1240' f"},
        {"5-10,20,1", "D-EXACT", "5 ="},  // on the step: back to the measured value in the dimension's pen
        {"5-classic,10,20,1", "D-ROUND", "20 '1230' f"},
        {"5-10,20", "D-ROUND", "20 = f"},  // no number written, only the pen
        {"5-10,20", "D-CUSTOM", "20 'abc'"},
        {"5-10", "D-ROUND", "5 ="},
        {"5 10,20,1", "D-ROUND", "5 ="},
        {"x-10,20,1", "D-ROUND", "5 ="},
        {"5-10,20,1; 5-100,30,1", "D-ROUND", "20 '1240' f"},  // the first rule of a key
        {"x-10,30,1; 5-100,20,1", "D-ROUND", "20 '1300' f"},  // a rejected rule leaves the others
        // Layer rules match a part of the layer name, whatever the pen.
        {"\"Dim\"-10,20,1", "D-LAYER", "20 '1240'"},
        {"\"Dim\"-10,20,1", "D-ROUND", "5 ="},
        // The number rule of the pen runs first, so the layer rule has the last word.
        {"\"Dim\"-10,20,1; 7-classic,10,30,1", "D-LAYER", "20 '1240'"},
        {"7-classic,10,30,1", "D-LAYER", "30 '1230'"},
        {"\"Dim\"-10,20,1; 5-classic,10,30,1", "D-LAYER", "20 '1240'"},  // "5" is in "Dim 1:50" but no layer rule
        // Between two points on one wall the text is blanked, only with more than two points.
        {"5-deletewall", "D-WALL3", "5 ''; 5 ="},
        {"5-deletewall", "D-WALL2", "5 ="},
        {"5-resettext", "D-CUSTOM", "5 ="},
        {"5-resettext", "D-ROUND", "5 ="},
        // An opening, or a column point of zero length, anywhere in the chain: nothing changes.
        {"5-10,20,1", "D-OPENING", "5 =; 5 ="},
        {"5-10,20,1", "D-COLUMN", "5 =; 5 ="},
        // Formula texts are written without the third number.
        {"5-10,20,{MeasuredValue} mm", "D-ROUND", "20 '1240 mm' f"},
        {"5-10,20,<{MeasuredValue}*2>", "D-ROUND", "20 '2480' f"},
        // Values of the measured element only when both ends of the segment lie on it.
        {"5-10,20,{MeasuredValue} {Property:S/Mark}", "D-WALL2", "20 '300 m1'"},
        {"5-10,20,{MeasuredValue} {Property:S/Mark}", "D-ROUND", "20 '1240 ' f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rules) + " on " + c.dimension);
        LoadRules(c.rules);
        DimRoundAll(settings, false);
        EXPECT_EQ(Segments(c.dimension), c.segments);
        EXPECT_EQ(Host::GetReportText(), "");
    }
}

TEST_F(DimRoundTest, EachChangedDimensionIsOneUndoStepAndASecondRunChangesNothing)
{
    LoadRules("5-10,20,1");
    DimRoundAll(settings, false);
    // D-ROUND, D-EXACT, D-CUSTOM and the last segment of D-WALL3.
    const std::vector<std::string> four(4, "Change dimension text");
    EXPECT_EQ(Host::GetUndoSteps(), four);
    const std::string rounded = Host::SaveProjectText();
    DimRoundAll(settings, false);
    EXPECT_EQ(Host::GetUndoSteps(), four);
    EXPECT_EQ(Host::SaveProjectText(), rounded);

    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Segments("D-WALL3"), "5 = f; 5 =");
}

TEST_F(DimRoundTest, WithoutRulesNothingIsReadAndDirectWritesTakeNoStepOfTheirOwn)
{
    LoadRules("");
    DimRoundAll(settings, false);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), 0);
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    LoadRules("5-10,20,1");
    ACAPI_CallUndoableCommand("Outer", [&]() -> GSErrCode {
        DimRoundAll(settings, true);
        return NoError;
    });
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Outer"});
    EXPECT_EQ(Segments("D-ROUND"), "20 '1240' f");
}

TEST_F(DimRoundTest, HostFailuresAreReportedAndTheRunGoesOn)
{
    struct Case {
        const char* call;
        Int32 after;  // calls that still succeed
        const char* line;
        bool perDimension;
        int texts1240;  // D-EXACT keeps its own while it is not rounded
    };
    const Case cases[] = {
        {"ACAPI_Element_GetElemList", 0, "DimAutoRound: ACAPI_Element_GetElemList", false, 1},
        {"ACAPI_Element_GetMemo", 1, "DimAutoRound: ACAPI_Element_GetMemo", true, 2},
        {"ACAPI_Element_Change", 1, "DimAutoRound: ACAPI_Element_Change", true, 2},
        {"", 0, "", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Failures last until the host is reset.
        TearDown();
        SetUp();
        LoadRules("5-10,20,1");
        if (c.call[0] != '\0') Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        DimRoundAll(settings, false);
        const std::string report = Host::GetReportText();
        EXPECT_TRUE(Has(report, c.line)) << report;
        EXPECT_EQ(Has(report, "DimAutoRound: DimAutoRound"), c.perDimension) << report;
        const std::string project = Host::SaveProjectText();
        int texts = 0;
        for (size_t at = project.find("\"text\": \"1240\""); at != std::string::npos;
             at = project.find("\"text\": \"1240\"", at + 1))
            ++texts;
        EXPECT_EQ(texts, c.texts1240);
    }
}

TEST_F(DimRoundTest, ParseDecidesTextAndPenActions)
{
    struct Case {
        const char* rules;
        double measured;
        Int32 contentType;
        const char* current;
        bool result;
        short text, pen;
        const char* newText;
    };
    const Case cases[] = {
        {"5-10,20,1", 1.234, 0, "1234", true, DimText_Rounded, DimPen_Mark, "1240"},
        {"5-10,20,1", 1.24, 0, "1240", true, DimText_None, DimPen_Dimension, "1240"},
        {"5-10,20,1", 1.234, 1, "1240", false, DimText_None, DimPen_None, "1240"},
        {"5-10,20,1", 1.24, 1, "x", true, DimText_Measured, DimPen_Dimension, "1240"},
        {"5-10,20,1", 1.234, 2, "x", false, DimText_None, DimPen_None, "1240"},
        {"5-10,20,{MeasuredValue} mm", 1.24, 0, "1240", true, DimText_Formula, DimPen_Mark, "1240 mm"},
        {"5-deletewall", 1.234, 1, "x", true, DimText_Measured, DimPen_Dimension, "1234"},
        {"5-deletewall", 1.234, 0, "1234", true, DimText_None, DimPen_Dimension, "1234"},
        {"5-10,20,1", -1.234, 0, "-1234", true, DimText_Rounded, DimPen_Mark, "-1230"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rules) + " " + std::to_string(c.measured));
        DimRule rule;
        bool references = false;
        bool layer = false;
        ASSERT_TRUE(ParseDimRule(GetValueContext(), c.rules, rule, references, layer));
        GS::UniString text;
        short a = -1;
        short p = -1;
        EXPECT_EQ(DimParse(GetValueContext(), c.measured, APINULLGuid, c.contentType, c.current, text, a, p, rule,
                           nullptr),
                  c.result);
        EXPECT_EQ(a, c.text);
        EXPECT_EQ(p, c.pen);
        EXPECT_EQ(text.ToUtf8(), c.newText);
    }
}

}  // namespace
