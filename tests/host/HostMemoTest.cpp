// Element memos (polygons, GDL parameters), story settings, fonts and text lengths, and the
// geometry library's polygons, as the host hands them out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Stories.hpp"
#include "API/TextLines.hpp"
#include "Geometry/Polygon2D.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// Arc angles in these tests are in radians, so Pi is a half turn. On a counterclockwise contour a
// positive angle bulges the edge outwards and a negative one bends it inwards.
constexpr double Pi = 3.14159265358979323846;

// Shared by the tests that need a loaded project. Load, LoadText and Id come from the base class.
// The HostGeometry tests further down work on plain values and do without it.
class HostMemoTest : public TestHost::HostTest {
protected:
    // Searches the list from the front and returns a reference into memo.params, so the memo must
    // outlive the result and must not be refilled while it is in use.
    static const API_AddParType& Param(const API_ElementMemo& memo, const char* name)
    {
        for (const API_AddParType& p : memo.params)
            if (p.name == name) return p;
        // ADD_FAILURE marks the test as failed but does not stop it. The first parameter then
        // stands in for the missing one, because a reference has to be returned, so the list must
        // not be empty.
        ADD_FAILURE() << "no parameter " << name;
        return memo.params[0];
    }
};

// The expected lists count coordinates from 1. Slot 0 is a filler in coords, holds 0 in pends, and
// holds 8, the highest vertex number, in vertexIDs.
TEST_F(HostMemoTest, PolygonClosesEachContourAndNumbersItsVertices)
{
    Load("memo_polygons.json");
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("Z-ARC"), &memo, APIMemoMask_Polygon), NoError);

    // The outer contour takes slots 1 to 5 and the hole slots 6 to 10. Both repeat their first
    // point at the end, so four corners fill five slots.
    const GS::Array<API_Coord> coords = {{0, 0},   {0, 0},     {4, 0},     {4, 2},     {0, 2},    {0, 0},
                                         {1, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {1, 1.5}, {1, 0.5}};
    EXPECT_EQ(memo.coords, coords);
    // Contour i runs from pends[i - 1] + 1 to pends[i]: the first from 0 + 1 to 5, the second from
    // 5 + 1 to 10. The leading 0 lets the first contour follow the same rule.
    EXPECT_EQ(memo.pends, (GS::Array<Int32>{0, 5, 10}));
    // The arc joins slots 2 and 3, that is (4, 0) to (4, 2), the right edge of the outer contour,
    // with a half turn.
    EXPECT_EQ(memo.parcs, (GS::Array<API_PolyArc>{{2, 3, Pi}}));
    // A closing coordinate is the same vertex as its contour's first.
    EXPECT_EQ(memo.vertexIDs, (GS::Array<UInt32>{8, 1, 2, 3, 4, 1, 5, 6, 7, 8, 5}));
    // The mask asked for the polygon alone, so the parameter list stays empty.
    EXPECT_TRUE(memo.params.IsEmpty());

    EXPECT_EQ(ACAPI_DisposeElemMemoHdls(&memo), NoError);
    EXPECT_TRUE(memo.coords.IsEmpty() && memo.pends.IsEmpty() && memo.vertexIDs.IsEmpty());
}

// One memo goes through several calls on purpose: what an earlier call or the caller left in it
// must not show up in a later answer.
TEST_F(HostMemoTest, MaskChoosesTheListsAndEmptiesTheRest)
{
    Load("memo_gdl.json");
    API_ElementMemo memo;
    memo.coords.Push(API_Coord{7, 7});  // left over from an earlier call
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("OBJ-1"), &memo, APIMemoMask_AddPars), NoError);
    EXPECT_TRUE(memo.coords.IsEmpty());
    EXPECT_EQ(memo.params.GetSize(), 11u);

    // The memo still holds the 11 parameters of the call before. Asking for the polygon has to
    // remove them, even though this object has no polygon to put in their place.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("OBJ-1"), &memo, APIMemoMask_Polygon), NoError);
    EXPECT_TRUE(memo.params.IsEmpty());
    // An element without an outline has no polygon lists at all.
    EXPECT_TRUE(memo.coords.IsEmpty() && memo.pends.IsEmpty());

    // A guid that names no element and a missing memo are told apart: the first gives
    // APIERR_BADID, the second APIERR_BADPARS.
    EXPECT_EQ(ACAPI_Element_GetMemo(APINULLGuid, &memo), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetMemo(Id("OBJ-1"), nullptr), APIERR_BADPARS);
}

TEST_F(HostMemoTest, GdlParametersAsTheFileGivesThem)
{
    Load("memo_gdl.json");
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("OBJ-1"), &memo, APIMemoMask_AddPars), NoError);

    const API_AddParType& a = Param(memo, "A");
    EXPECT_EQ(a.typeID, APIParT_Length);
    EXPECT_EQ(a.typeMod, API_ParSimple);
    EXPECT_DOUBLE_EQ(a.value.real, 0.6);

    // An array parameter gives its size in dim1 and dim2 and its cells as one flat list, here 2 *
    // 3 = 6 numbers.
    const API_AddParType& matrix = Param(memo, "Matrix");
    EXPECT_EQ(matrix.typeMod, API_ParArray);
    EXPECT_EQ(matrix.dim1, 2);
    EXPECT_EQ(matrix.dim2, 3);
    EXPECT_EQ(matrix.value.realArray, (GS::Array<double>{1, 2, 3, 4, 5, 6}));

    const API_AddParType& labels = Param(memo, "Labels");
    EXPECT_EQ(labels.typeID, APIParT_CString);
    // Text arrays have a list of their own. The number list must stay empty, so a reader has to
    // pick the list by typeID.
    EXPECT_EQ(labels.value.uStrArray, (GS::Array<GS::UniString>{"a", "b"}));
    EXPECT_TRUE(labels.value.realArray.IsEmpty());

    EXPECT_EQ(Param(memo, "Label").value.uStr, "old");
    EXPECT_EQ(Param(memo, "Pen").typeID, APIParT_PenCol);
    // Compared for equality rather than tested bit by bit, so a flag beyond these two would fail
    // the test as well.
    EXPECT_EQ(Param(memo, "Pen").flags, API_ParFlg_Hidden | API_ParFlg_Fixed);
    EXPECT_EQ(Param(memo, "Visible").value.real, 1.0);
    EXPECT_EQ(Param(memo, "Dict").typeID, APIParT_Dictionary);
}

TEST_F(HostMemoTest, PolygonsParametersAndStoryNumberingSurviveWriteAndRead)
{
    for (const char* name : {"memo_polygons.json", "memo_gdl.json"}) {
        Load(name);
        // Set by hand before the copy is taken, so that the round trip also covers a value other
        // than false.
        Host::GetProject().storyNumberingWithoutZero = true;
        // Has to be a copy: the reset below clears the project that GetProject refers to.
        const Host::Model::Project loaded = Host::GetProject();
        const std::string written = Host::SaveProjectText();
        // Emptying the project first makes sure that what is compared afterwards came out of the
        // written text and is not left over from the first load.
        Host::ResetProject();
        LoadText(written);
        EXPECT_TRUE(Host::GetProject() == loaded) << name;
        // Writing again must give the same text, which also catches an unstable order or number
        // format that comparing the two projects would not show.
        EXPECT_EQ(Host::SaveProjectText(), written) << name;
    }
}

// A refused file is reported as the file name, the JSON path of the faulty value and a message.
// The whole string is compared, so a change of wording in the loader must be made here too.
TEST_F(HostMemoTest, FileMistakesNameTheirPlace)
{
    struct Case {
        const char* element;  // members of one element besides its type
        const char* error;
    };
    // Some cases sit right at a limit. A contour of three points has indexes 0 to 2, so an arc
    // from 3 is refused. The name that is too long has 33 characters. 2e308 does not fit in a
    // double and fails as a number, while -1.797e308 fits and fails as an angle. "A" and "a" count
    // as the same name.
    const Case cases[] = {
        {R"("polygon": [{"points": [[0, 0], [1, 0]]}])",
         "$.elements[0].polygon[0].points: a contour needs at least 3 points"},
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1]]}])",
         "$.elements[0].polygon[0].points[2]: expected a point [x, y]"},
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "arc": []}])",
         "$.elements[0].polygon[0].arc: unknown key"},
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "arcs": [{"from": 3, "angle": 1}]}])",
         "$.elements[0].polygon[0].arcs[0].from: expected the index of a point of the contour"},
        // An arc turns at most once; anything else is a broken file, not a drawing.
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "arcs": [{"from": 0, "angle": -1.797e308}]}])",
         "$.elements[0].polygon[0].arcs[0].angle: arc angle past one turn"},
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "arcs": [{"from": 0, "angle": 1e7}]}])",
         "$.elements[0].polygon[0].arcs[0].angle: arc angle past one turn"},
        {R"("polygon": [{"points": [[0, 0], [1, 0], [1, 1]], "arcs": [{"from": 0, "angle": 2e308}]}])",
         "$.elements[0].polygon[0].arcs[0].angle: number out of range"},
        {R"("gdlParameters": [{"name": "A", "type": "lenght"}])",
         "$.elements[0].gdlParameters[0].type: unknown GDL parameter type \"lenght\""},
        {R"("gdlParameters": [{"name": "A", "type": 19}])",
         "$.elements[0].gdlParameters[0].type: unknown GDL parameter type 19"},
        {R"("gdlParameters": [{"name": "A"}])", "$.elements[0].gdlParameters[0]: missing key \"type\""},
        {R"("gdlParameters": [{"name": "A", "type": "real", "value": "1"}])",
         "$.elements[0].gdlParameters[0].value: expected a number"},
        {R"("gdlParameters": [{"name": "A", "type": "real", "array": [[1, 2], [3]]}])",
         "$.elements[0].gdlParameters[0].array[1]: expected 2 cells like the first row"},
        {R"("gdlParameters": [{"name": "A", "type": "real", "value": 1, "array": []}])",
         "$.elements[0].gdlParameters[0]: give either \"value\" or \"array\""},
        {R"("gdlParameters": [{"name": "A", "type": "real"}, {"name": "a", "type": "real"}])",
         "$.elements[0].gdlParameters[1].name: GDL parameter \"a\" given twice"},
        {R"("gdlParameters": [{"name": "A23456789012345678901234567890123", "type": "real"}])",
         "$.elements[0].gdlParameters[0].name: a GDL parameter name has at most 32 characters"},
        {R"("gdlParameters": [{"name": "A", "type": "real", "flags": ["secret"]}])",
         "$.elements[0].gdlParameters[0].flags[0]: unknown GDL parameter flag \"secret\""},
    };
    for (const Case& c : cases) {
        // The case text is spliced in after the type, inside the element's braces, so it must not
        // bring a leading or trailing comma.
        const std::string json = std::string(R"({"elements": [{"type": "Object", )") + c.element + "}]}";
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "test.json", &error)) << c.element;
        EXPECT_EQ(error, std::string("test.json: ") + c.error);
    }
    std::string error;
    // The number 1 does not pass for true. The key is at the top level, so the path has a single
    // step.
    EXPECT_FALSE(Host::LoadProjectText(R"({"storyNumberingWithoutZero": 1})", "test.json", &error));
    EXPECT_EQ(error, "test.json: $.storyNumberingWithoutZero: expected true or false");
}

// The same info goes through all the calls, so each answer must replace the one before it, list
// included.
TEST_F(HostMemoTest, StorySettings)
{
    API_StoryInfo info;
    info.data.Push(API_StoryType());  // left over from an earlier call
    // A project without stories answers with an empty range.
    ASSERT_EQ(ACAPI_ProjectSetting_GetStorySettings(&info), NoError);
    // Last below first is how an empty range shows. A loop from firstStory to lastStory then does
    // not run at all.
    EXPECT_LT(info.lastStory, info.firstStory);
    EXPECT_TRUE(info.data.IsEmpty());

    // The stories are listed out of order, 1, -1, 0, and two of them leave out members, to show
    // that the answer is sorted by index and that those members are optional.
    LoadText(R"({"storyNumberingWithoutZero": true,
             "stories": [{"index": 1, "name": "First", "level": 3}, {"index": -1, "level": -3}, {"index": 0}]})");
    ASSERT_EQ(ACAPI_ProjectSetting_GetStorySettings(&info), NoError);
    EXPECT_EQ(info.firstStory, -1);
    EXPECT_EQ(info.lastStory, 1);
    EXPECT_TRUE(info.skipNullFloor);
    // Fatal on a mismatch, because the lines below read entries 0 and 2.
    ASSERT_EQ(info.data.GetSize(), 3u);
    EXPECT_EQ(info.data[0].index, -1);
    EXPECT_EQ(info.data[0].level, -3.0);
    // With no gaps in the numbering, a story is found at its index minus firstStory: story 1 is at
    // 1 - (-1) = 2.
    EXPECT_EQ(info.data[2].name, "First");
    EXPECT_EQ(info.actStory, -1);  // none shown yet: the first

    // The new text replaces the project loaded before. Here currentStory is given, so it wins over
    // the first story.
    LoadText(R"({"stories": [{"index": 0}, {"index": 1}], "currentStory": 1})");
    ASSERT_EQ(ACAPI_ProjectSetting_GetStorySettings(&info), NoError);
    EXPECT_EQ(info.actStory, 1);

    EXPECT_EQ(ACAPI_ProjectSetting_GetStorySettings(nullptr), APIERR_BADPARS);
}

// Names match whatever their case, and the index found is the one that text line parameters take.
TEST_F(HostMemoTest, FontSearch)
{
    struct Case {
        const char* name;
        short index;
    };
    const Case cases[] = {{"Arial", 1}, {"ARIAL", 1}, {"Times New Roman", 2}, {"courier new", 3}};
    for (const Case& c : cases) {
        short index = 0;
        EXPECT_EQ(ACAPI_Font_SearchFont(c.name, &index), NoError) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // 7 is none of the indexes expected above. Finding it unchanged afterwards shows that a failed
    // search does not write to the result.
    short index = 7;
    EXPECT_EQ(ACAPI_Font_SearchFont("Comic Sans MS", &index), APIERR_BADNAME);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(ACAPI_Font_SearchFont("Arial", nullptr), APIERR_BADPARS);
}

// The length grows with the size: 1933 font units at a size of 2.048 give 1933 * 2.048 / 2048 =
// 1.933.
TEST_F(HostMemoTest, TextLineLengthIsMeasuredFromTheFont)
{
    API_TextLinePars pars;
    pars.index = 1;
    pars.size = 2.048;  // the font's 2048 units per em become thousandths of a millimetre
    pars.lineUniStr = "W";
    double length = 0.0;
    ASSERT_EQ(ACAPI_Element_GetTextLineLength(&pars, &length), NoError);
    EXPECT_NEAR(length, 1.933, 1e-9);  // the advance width the Arial metrics give "W"

    pars.index = 99;
    EXPECT_EQ(ACAPI_Element_GetTextLineLength(&pars, &length), APIERR_BADINDEX);
    // The index is put back before the size is spoilt, so that this error can come from the size
    // alone.
    pars.index = 1;
    pars.size = -1.0;
    EXPECT_EQ(ACAPI_Element_GetTextLineLength(&pars, &length), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_GetTextLineLength(nullptr, &length), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_GetTextLineLength(&pars, nullptr), APIERR_BADPARS);
}

// ---- geometry ----

Geometry::Contour2D Square(double x, double y, double side)
{
    Geometry::Contour2D contour;
    // Counterclockwise, without repeating the first corner. The edge that starts at vertex 1 is
    // therefore the right one, which the arc test relies on.
    contour.vertices = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    return contour;
}

// Puts all contours side by side into one polygon with no word on which is a hole, so that the
// conversion back has to work out the nesting by itself.
Geometry::Polygon2DData DataOf(const GS::Array<Geometry::Contour2D>& contours)
{
    Geometry::Polygon2D all;
    all.contours = contours;
    return Geometry::ConvertPolygon2DToPolygon2DData(all);
}

TEST(HostGeometry, ContoursAreSortedIntoPolygonsByNesting)
{
    // A separate square first, then a boundary with a hole and an island inside the hole.
    const Geometry::Contour2D separate = Square(20, 0, 1);
    const Geometry::Contour2D outer = Square(0, 0, 10);
    const Geometry::Contour2D hole = Square(2, 2, 6);
    const Geometry::Contour2D island = Square(4, 4, 2);
    // The input order is mixed on purpose. A contour inside an even number of others starts a
    // polygon, one inside an odd number is a hole. The outer square lies in none, the hole in one,
    // the island in two, so the island stands alone. The polygons come in the order of their
    // boundaries in the input.
    const Geometry::MultiPolygon2D polygons =
        Geometry::ConvertPolygon2DDataToMultiPolygon(DataOf({separate, island, outer, hole}));

    ASSERT_EQ(polygons.GetSize(), 3u);
    EXPECT_EQ(polygons[0].contours, (GS::Array<Geometry::Contour2D>{separate}));
    EXPECT_EQ(polygons[1].contours, (GS::Array<Geometry::Contour2D>{island}));
    EXPECT_EQ(polygons[2].contours, (GS::Array<Geometry::Contour2D>{outer, hole}));
    // The hole is taken off the area. The island's 4 is not added back here, since it belongs to
    // polygons[1].
    EXPECT_DOUBLE_EQ(Geometry::GetArea(polygons[2]), 100.0 - 36.0);
    EXPECT_DOUBLE_EQ(Geometry::GetArea(polygons[1]), 4.0);
}

TEST(HostGeometry, ArcsBendAreaAndBox)
{
    Geometry::Polygon2D polygon;
    polygon.contours.Push(Square(0, 0, 2));
    // The right edge bulges out into a half circle of radius 1.
    polygon.contours[0].arcs.Push(Geometry::ContourArc{1, Pi});
    // The half circle adds Pi * 1 * 1 / 2, about 1.571, to the square's 4. The tolerance leaves
    // room for an arc worked out in short straight steps.
    EXPECT_NEAR(Geometry::GetArea(polygon), 4.0 + Pi / 2.0, 0.01);
    const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
    // The bulge reaches x = 2 + 1 = 3, while the corners alone would end at 2, so the box must
    // take arcs into account.
    EXPECT_NEAR(box.xMax, 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(box.xMin, 0.0);
    EXPECT_DOUBLE_EQ(box.yMax, 2.0);

    // A clockwise arc bends the edge inwards.
    polygon.contours[0].arcs[0].arcAngle = -Pi;
    EXPECT_NEAR(Geometry::GetArea(polygon), 4.0 - Pi / 2.0, 0.01);

    // There and back again: the arc must keep its edge and its negative sign.
    const Geometry::MultiPolygon2D back = Geometry::ConvertPolygon2DDataToMultiPolygon(
        Geometry::ConvertPolygon2DToPolygon2DData(polygon));
    ASSERT_EQ(back.GetSize(), 1u);
    EXPECT_EQ(back[0], polygon);

    // An angle no file should hold still gives a polygon, in a bounded number of steps.
    for (const double angle : {1e7, -4 * Pi}) {
        polygon.contours[0].arcs[0].arcAngle = angle;
        EXPECT_TRUE(std::isfinite(Geometry::GetArea(polygon))) << angle;
    }
    // Close to the lowest number a double can hold. What counts is that the call returns; the area
    // itself is not checked.
    polygon.contours[0].arcs[0].arcAngle = -1.797e308;
    Geometry::GetArea(polygon);
}

}  // namespace
