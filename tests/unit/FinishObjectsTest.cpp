// Finishing pieces drawn as library objects: the parameters the objects learn their geometry
// from, placement, reuse without needless changes, and the failures of an unloaded part.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/draw/FinishObjects.hpp"

namespace {

using namespace Roombook;
using Geometry::Point2D;

class FinishObjectsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("finish_objects.json");
        // Story 1 starts at 3.0, which is what the expected object levels are measured from: z =
        // 3.2 gives 0.2.
        stories = {Story{0, 0, 0.0, 3.0}, Story{1, 1, 3.0, 0.0}};
    }

    // The step itself ends with NoError whatever the body did, so a failed drawing isn't rolled
    // back by it. Callers have to look at the piece's drawError for the outcome of the drawing.
    static GSErrCode InStep(const std::function<void()>& body)
    {
        return ACAPI_CallUndoableCommand("t", [&] {
            body();
            return NoError;
        });
    }

    // A missing parameter records a failure and yields an empty one, so the test goes on and its
    // later comparisons work on defaults.
    static API_AddParType ParamOf(const API_Guid& guid, const char* name)
    {
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars), NoError);
        for (const API_AddParType& p : memo.params)
            if (p.name == name) return p;
        ADD_FAILURE() << "no parameter " << name;
        return {};
    }
    static double Real(const API_Guid& guid, const char* name) { return ParamOf(guid, name).value.real; }
    // Array values come back flat, row after row; the dimensions have to be read through ParamOf.
    static GS::Array<double> Cells(const API_Guid& guid, const char* name)
    {
        return ParamOf(guid, name).value.realArray;
    }

    static API_Element Get(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    // A skirting band on story 1, 4 m along x from (1, 2) to (5, 2), 0.5 m high at z = 3.2.
    OtdWall Band(const char* favorite) const
    {
        OtdWall wall;
        wall.x0 = 1, wall.y0 = 2, wall.z0 = 3.2;
        wall.x1 = 5, wall.y1 = 2, wall.z1 = 3.2;
        wall.height = 0.5;
        // Only the start angle is set. The end angle keeps its default, which appears as π/2 in
        // the second cell of ac_angles.
        wall.angleStart = 1.0;
        wall.story = 1;
        wall.draw.typeOtd = TypeOtd_WallMain;
        wall.draw.favorite.name = favorite;
        wall.draw.material.material = 7;
        wall.draw.baseGuid = Id("BASE");
        return wall;
    }

    // The position is the opening's centre measured along the band from its start, while the
    // bottom is an absolute height, like the band's z.
    static OtdOpening Opening(double position, double width, double bottom, double height)
    {
        OtdOpening opening;
        opening.position = position;
        opening.width = width;
        opening.bottom = bottom;
        opening.height = height;
        return opening;
    }

    // 6 × 4 from (2, 1), with a 1 × 1 hole.
    static Geometry::Polygon2D FloorWithHole()
    {
        Geometry::Polygon2D polygon;
        Geometry::Contour2D outer, hole;
        // The outer contour starts away from the origin, so coordinates that were not made
        // relative to the object's position would show up in the expected cells.
        outer.vertices = {{2, 1}, {8, 1}, {8, 5}, {2, 5}};
        hole.vertices = {{4, 2}, {5, 2}, {5, 3}, {4, 3}};
        polygon.contours = {outer, hole};
        return polygon;
    }

    static OtdDrawData AreaDraw(TypeOtd type, const char* favorite)
    {
        OtdDrawData draw;
        draw.typeOtd = type;
        draw.favorite.name = favorite;
        draw.material.material = 4;
        return draw;
    }

    GS::Array<Story> stories;
};

// Touching doesn't count as meeting. The search for a label diagonal depends on this, since a
// diagonal shares its end points with the edges around them.
TEST(SegmentIntersects, ProperCrossingsAndCollinearOverlapsOnly)
{
    struct Case {
        Point2D a1, a2, b1, b2;
        bool meet;
        const char* what;
    };
    // In the last case the line through the first segment would reach the second at x = 2, but the
    // segment ends at x = 1, so both segments have to be tested for their extent.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "proper crossing"},
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, false, "shared end point"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, false, "end on the other's interior"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, "collinear overlap"},
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, false, "collinear, touching at a point"},
        {{0, 0}, {0, 2}, {0, 1}, {0, 3}, true, "vertical collinear overlap"},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, "parallel"},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, "would cross beyond the end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Segment_Intersects(c.a1, c.a2, c.b1, c.b2), c.meet) << c.what;
        // The result must not depend on which segment is named first; an end lying on the other's
        // interior is the case where a one-sided test would give two answers.
        EXPECT_EQ(Segment_Intersects(c.b1, c.b2, c.a1, c.a2), c.meet) << c.what << " (swapped)";
    }
}

// P is the vertex with the smallest x + y. Candidates for Q lie both above and to the right of P
// and are tried by rising sum, until one gives a diagonal that meets no edge of the outer contour
// or of a hole.
TEST(PolygonFindLabelDiagonal, FirstCandidateThatCrossesNoEdge)
{
    Geometry::Contour2D outer;
    // The sums are 0, 10, 18, 14 and 8. (10, 0) isn't above P and (0, 8) isn't to its right, which
    // leaves (5, 9) with 14 ahead of (10, 8) with 18.
    outer.vertices = {{0, 0}, {10, 0}, {10, 8}, {5, 9}, {0, 8}};
    Geometry::Polygon2D open;
    open.contours = {outer};
    Point2D p, q;
    ASSERT_TRUE(Polygon_FindLabelDiagonal(open, p, q));
    EXPECT_EQ(p, (Point2D{0, 0}));
    EXPECT_EQ(q, (Point2D{5, 9}));  // smallest sum above and right of P

    // A hole across the way to (5, 9) passes it over for (10, 8).
    Geometry::Contour2D hole;
    // The way to (5, 9) rises 1.8 per unit of x and enters this hole at about x = 1.39. The way to
    // (10, 8) rises 0.8 and is at 2.4 when x = 3, just below the hole.
    hole.vertices = {{1, 2.5}, {3, 2.5}, {3, 4}, {1, 4}};
    Geometry::Polygon2D blocked = open;
    blocked.contours.Push(hole);
    ASSERT_TRUE(Polygon_FindLabelDiagonal(blocked, p, q));
    EXPECT_EQ(q, (Point2D{10, 8}));

    // A hole across every diagonal: none.
    Geometry::Contour2D wide;
    // The hole is crossed at height 2 by both ways, at x = 1.11 towards (5, 9) and at x = 2.5
    // towards (10, 8), so no candidate remains.
    wide.vertices = {{0.5, 2}, {9.5, 2}, {9.5, 3}, {0.5, 3}};
    Geometry::Polygon2D closed = open;
    closed.contours.Push(wide);
    EXPECT_FALSE(Polygon_FindLabelDiagonal(closed, p, q));

    // Equal sums: the smaller x is P.
    Geometry::Contour2D tilted;
    // (1, 0) and (0, 1) both sum to 1. From (0, 1) the vertex (4, 1) is level and not above, so
    // (4, 4) is the candidate left on the right.
    tilted.vertices = {{1, 0}, {4, 1}, {4, 4}, {0, 3}, {0, 1}};
    Geometry::Polygon2D tie;
    tie.contours = {tilted};
    ASSERT_TRUE(Polygon_FindLabelDiagonal(tie, p, q));
    EXPECT_EQ(p, (Point2D{0, 1}));
    EXPECT_EQ(q, (Point2D{4, 4}));

    // The only candidate lies along an edge: that edge is met.
    Geometry::Polygon2D triangle;
    // P is (0, 1) by the tie rule and Q can only be (3, 2), but these two are joined by an edge,
    // and a collinear overlap counts as meeting.
    triangle.contours = {Geometry::Contour2D{{{1, 0}, {3, 2}, {0, 1}}, {}}};
    EXPECT_FALSE(Polygon_FindLabelDiagonal(triangle, p, q));

    Geometry::Polygon2D twoPoints;
    twoPoints.contours = {Geometry::Contour2D{{{0, 0}, {1, 1}}, {}}};
    EXPECT_FALSE(Polygon_FindLabelDiagonal(twoPoints, p, q));
}

// The return value says whether the memo needs writing back, which is what lets a redraw leave an
// unchanged object alone. Entries are used up from the table whether they were written, equal or
// unusable.
TEST(GDLParamsApplyToMemo, EqualAndUnwritableValuesLeaveTheTable)
{
    // A simple parameter starts with the number 0; an array one holds the single row {1, 2}.
    auto param = [](const char* name, API_AddParID type, bool array = false) {
        API_AddParType p;
        p.name = name;
        p.typeID = type;
        if (array) {
            p.typeMod = API_ParArray;
            p.dim1 = 1;
            p.dim2 = 2;
            p.value.realArray = {1.0, 2.0};
        }
        return p;
    };
    auto number = [](double v) {
        GDLHelpers::Param p;
        p.number = v;
        return p;
    };
    // The dimensions are given apart from the values, so a case can claim more cells than it
    // supplies.
    auto cells = [](Int32 rows, Int32 cols, GS::Array<double> v) {
        GDLHelpers::Param p;
        p.dim1 = rows;
        p.dim2 = cols;
        p.numbers = v;
        return p;
    };
    struct Case {
        const char* what;
        API_AddParType stored;
        GDLHelpers::Param value;
        bool changed;
    };
    API_AddParType text = param("Txt", APIParT_CString);
    text.value.uStr = GS::UniString(std::string(255, 'a').c_str());
    GDLHelpers::Param longText;
    longText.text = GS::UniString(std::string(300, 'a').c_str());  // compared up to 255 characters
    API_AddParType shortStored = param("Arr", APIParT_RealNum, true);
    // The stored parameter still claims 1 × 2 cells but holds one value. Comparing has to notice
    // the short array instead of reading past its end, and report a change.
    shortStored.value.realArray = {1.0};
    // Where nothing changes there are two different reasons: the value is equal, as with number 0
    // on a stored 0, or it can't be written, as with a light switch, a text array or 2 × 2 cells
    // backed by two values.
    const Case cases[] = {
        {"equal number", param("N", APIParT_Length), number(0), false},
        {"other number", param("N", APIParT_Length), number(0.5), true},
        {"light switch", param("N", APIParT_LightSw), number(1), false},
        {"title", param("N", APIParT_Title), number(1), false},
        {"dictionary", param("N", APIParT_Dictionary), number(1), false},
        {"text within 255", text, longText, false},
        {"text array", param("T", APIParT_CString, true), longText, false},
        {"equal array", param("Arr", APIParT_RealNum, true), cells(1, 2, {1, 2}), false},
        {"other cell", param("Arr", APIParT_RealNum, true), cells(1, 2, {1, 3}), true},
        {"other dimensions", param("Arr", APIParT_RealNum, true), cells(2, 1, {1, 2}), true},
        {"table short of values", param("Arr", APIParT_RealNum, true), cells(2, 2, {1, 2}), false},
        {"no cells", param("Arr", APIParT_RealNum, true), cells(0, 2, {}), false},
        {"stored array short", shortStored, cells(1, 2, {1, 2}), true},
    };
    for (const Case& c : cases) {
        API_ElementMemo memo;
        memo.params.Push(c.stored);
        GdlParamTable table;
        // Table keys carry the parameter's name in lower case, so a stored N is looked up as
        // {@gdl:n}.
        const GS::UniString key = "{@gdl:" + c.stored.name.ToLowerCase() + "}";
        table.Put(key, c.value);
        // A key that matches no parameter of the object must neither count as a change nor disturb
        // the others.
        table.Put("{@gdl:absent}", number(1));
        EXPECT_EQ(GDLParams_ApplyToMemo(memo, table), c.changed) << c.what;
        EXPECT_EQ(table.ContainsKey(key), false) << c.what;  // dropped, or written and taken
        // Array cases hold their result in realArray, so the single number is compared for simple
        // parameters alone.
        if (c.changed && c.stored.typeMod == API_ParSimple) {
            EXPECT_EQ(memo.params[0].value.real, c.value.number) << c.what;
        }
    }
}

// The object is placed at the band's end and turned by π, so its own x axis runs back towards the
// start. Everything measured along the band is therefore mirrored in the parameters.
TEST_F(FinishObjectsTest, LinearObjectLaidFromTheEndWithOpeningRows)
{
    OtdWall band = Band("qlmrk band");
    // Centre 1 m from the start, 0.8 wide, sill 0.1 above the band; the second is too narrow.
    const GS::Array<OtdOpening> openings = {Opening(1.0, 0.8, 3.3, 0.3), Opening(3.0, 0.00005, 3.2, 0.3)};
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, openings); }), NoError);
    // A failed drawing leaves a null GUID, and the reads below would then fail for a reason that
    // has nothing to do with them, so the test stops here.
    ASSERT_EQ(band.draw.drawError, NoError);
    ASSERT_NE(band.draw.otdGuid, APINULLGuid);
    EXPECT_TRUE(band.draw.writeSucceeded);
    EXPECT_TRUE(band.draw.wasCreated);

    const API_Guid guid = band.draw.otdGuid;
    const API_Element object = Get(guid);
    EXPECT_EQ(object.header.floorInd, 1);
    EXPECT_NEAR(object.object.angle, Pi, 1e-12);  // direction 0 + π
    // The position is the band's end (5, 2), not its start (1, 2).
    EXPECT_EQ(object.object.pos.x, 5.0);
    EXPECT_EQ(object.object.pos.y, 2.0);
    EXPECT_NEAR(object.object.level, 0.2, 1e-12);  // relative to story 1
    EXPECT_EQ(object.object.mat, 7);

    EXPECT_EQ(Real(guid, "ac_refside"), 1);
    EXPECT_EQ(Real(guid, "gs_bw_mat"), 7);
    EXPECT_EQ(Real(guid, "matp1"), 7);
    EXPECT_EQ(Real(guid, "ac_wall_height"), 0.5);
    EXPECT_EQ(Real(guid, "ac_wall_length"), 4.0);
    // Both outlines are x, y pairs in the object's own coordinates: 4 m long, at height 0.5 for
    // the top and 0 for the bottom.
    EXPECT_EQ(Cells(guid, "ac_top_poly"), (GS::Array<double>{0, 0.5, 4, 0.5}));
    EXPECT_EQ(Cells(guid, "ac_bot_poly"), (GS::Array<double>{0, 0, 4, 0}));
    EXPECT_EQ(Cells(guid, "ac_angles"), (GS::Array<double>{1.0, Pi / 2}));
    const API_AddParType wd = ParamOf(guid, "ac_wd_poly");
    // One row for two openings: the one 0.00005 wide is left out.
    EXPECT_EQ(wd.dim1, 1);
    EXPECT_EQ(wd.dim2, 9);
    // Distances are taken from the other end because of the mirroring: the centre at 1 becomes 4 −
    // 1 = 3, and half the width on either side gives 2.6 and 3.4.
    const double x1 = 4 - 1 - 0.4, x2 = 4 - 1 + 0.4;
    // After the leading value come the four corners as x, y pairs: up the near side, across the
    // top and down the far side. Heights count from the band: 3.3 − 3.2 = 0.1 for the sill and 0.1
    // + 0.3 = 0.4 for the top.
    const GS::Array<double> row = {0.106, x1, 0.1, x1, 0.4, x2, 0.4, x2, 0.1};
    ASSERT_EQ(wd.value.realArray.GetSize(), row.GetSize());
    for (UIndex i = 0; i < row.GetSize(); ++i) EXPECT_NEAR(wd.value.realArray[i], row[i], 1e-12) << i;
}

TEST_F(FinishObjectsTest, RotationIsTheDirectionPlusPiWithinOneTurn)
{
    struct Case {
        double dx, dy, angle;
    };
    // Direction −x is π, and adding π gives a full turn, which must come out as 0. Direction −y is
    // −π/2 and ends at π/2, and the diagonal's π/4 ends at 1.25π.
    const Case cases[] = {{-1, 0, 0.0}, {0, 1, 1.5 * Pi}, {0, -1, Pi / 2}, {1, 1, 1.25 * Pi}};
    for (const Case& c : cases) {
        OtdWall band = Band("qlmrk band");
        band.x1 = band.x0 + c.dx;
        band.y1 = band.y0 + c.dy;
        ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, {}); }), NoError);
        ASSERT_EQ(band.draw.drawError, NoError);
        const API_Element object = Get(band.draw.otdGuid);
        EXPECT_NEAR(object.object.angle, c.angle, 1e-12) << c.dx << "," << c.dy;
        EXPECT_GE(object.object.angle, 0.0);
        EXPECT_LT(object.object.angle, 2 * Pi);
        EXPECT_EQ(Cells(band.draw.otdGuid, "ac_wd_poly"), (GS::Array<double>{0, 0}));  // no openings
    }
}

// The same band is passed each time and carries the GUID of its object, which makes the second and
// third drawing a reuse.
TEST_F(FinishObjectsTest, RedrawChangesOnlyWhatDiffers)
{
    OtdWall band = Band("qlmrk band");
    const GS::Array<OtdOpening> openings = {Opening(1.0, 0.8, 3.3, 0.3)};
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, openings); }), NoError);
    const API_Guid guid = band.draw.otdGuid;
    // The whole project as text is the strictest comparison: a needless write would show here even
    // if it went through a call that isn't counted.
    const std::string before = Host::SaveProjectText();

    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, openings); }), NoError);
    EXPECT_EQ(band.draw.drawError, NoError);
    EXPECT_EQ(band.draw.otdGuid, guid);
    EXPECT_TRUE(band.draw.writeSucceeded);
    EXPECT_FALSE(band.draw.wasCreated);
    // Call counts add up over the whole test, so the one creation below is that of the first
    // drawing, and the count of 1 further down belongs to the lengthened band.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 0);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Create"), 1);
    EXPECT_EQ(Host::SaveProjectText(), before);

    // The object sits at the band's end, so a longer band moves it from x = 5 to x = 6 and raises
    // its length parameter from 4 to 5.
    band.x1 = 6;  // longer: a parameter and nothing of the placement but the position
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, openings); }), NoError);
    EXPECT_EQ(band.draw.drawError, NoError);
    EXPECT_EQ(band.draw.otdGuid, guid);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 1);
    EXPECT_EQ(Real(guid, "ac_wall_length"), 5.0);
    EXPECT_EQ(Get(guid).object.pos.x, 6.0);
}

TEST_F(FinishObjectsTest, UnloadedLibraryPartGivesTheLongMessage)
{
    OtdWall band = Band("qlmrk unloaded");
    // The step succeeds although nothing could be drawn; the failure is reported through the band
    // and the report text.
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, {}); }), NoError);
    EXPECT_NE(band.draw.drawError, NoError);
    EXPECT_EQ(band.draw.otdGuid, APINULLGuid);
    EXPECT_FALSE(band.draw.writeSucceeded);
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("RoomBook"), std::string::npos) << report;
    EXPECT_NE(report.find("Cannot create or update the wall finish: the GDL object has no valid library part "
                          "(library index is 0). Favorite: 'qlmrk unloaded'. Check that the required library is "
                          "loaded and reselect the GDL object in the Favorite. If no Favorite is used, check the "
                          "Object tool defaults."),
              std::string::npos)
        << report;
}

TEST_F(FinishObjectsTest, FailingCallOfALoadedPartIsNamed)
{
    OtdWall band = Band("qlmrk band");
    // The part itself is loaded here, so the message has to name the drawing function and the host
    // call that failed instead of giving advice about the library.
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL);
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, band, {}); }), NoError);
    EXPECT_EQ(band.draw.drawError, APIERR_GENERAL);
    EXPECT_EQ(band.draw.otdGuid, APINULLGuid);
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("Draw_Object_Linear err: ACAPI_Element_Create"), std::string::npos) << report;
}

// Pieces refused before any host write get APIERR_BADPARS and leave no message, unlike a drawing
// that fails on the way.
TEST_F(FinishObjectsTest, NothingDrawnWithoutAUsablePieceOrObject)
{
    OtdWall tooShort = Band("qlmrk band");
    // A millionth of a metre is too short to draw, though not exactly zero, so the length is held
    // against a tolerance.
    tooShort.x1 = tooShort.x0 + 1e-6;
    OtdWall noHeight = Band("qlmrk band");
    noHeight.height = 0;
    OtdWall notObject = Band("qlmrk band");
    // The GUID to reuse belongs to an element of another type. It is dropped from the piece, and
    // no new object is created in its place either.
    notObject.draw.otdGuid = Id("NOT-OBJECT");
    ASSERT_EQ(InStep([&] {
                  Draw_Object_Linear(stories, tooShort, {});
                  Draw_Object_Linear(stories, noHeight, {});
                  Draw_Object_Linear(stories, notObject, {});
              }),
              NoError);
    for (const OtdWall* piece : {&tooShort, &noHeight, &notObject}) {
        EXPECT_EQ(piece->draw.drawError, APIERR_BADPARS);
        EXPECT_EQ(piece->draw.otdGuid, APINULLGuid);  // the beam is not taken over
        EXPECT_FALSE(piece->draw.writeSucceeded);
    }
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Create"), 0);
    EXPECT_EQ(Host::GetReportText(), "");
}

// A beam goes through the same linear drawing as a wall band. With no Favorite named, layer and
// library part have to come from the tool's defaults.
TEST_F(FinishObjectsTest, EmptyFavoriteNameDrawsWithTheObjectToolDefaults)
{
    OtdBeam skirting;
    skirting.x0 = 0, skirting.y0 = 0, skirting.x1 = 2, skirting.y1 = 0;
    skirting.z0 = skirting.z1 = 0.0;
    skirting.height = 0.08;
    skirting.draw.typeOtd = TypeOtd_Skirting;
    ASSERT_EQ(InStep([&] { Draw_Object_Linear(stories, skirting, {}); }), NoError);
    ASSERT_EQ(skirting.draw.drawError, NoError);
    const API_Element object = Get(skirting.draw.otdGuid);
    API_Element defaults;
    // The type must be set before the defaults are asked for, since it tells the host which tool
    // is meant.
    defaults.header.type = API_ObjectID;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, nullptr), NoError);
    EXPECT_EQ(object.header.layer, defaults.header.layer);
    EXPECT_EQ(object.object.libInd, defaults.object.libInd);
    EXPECT_EQ(Real(skirting.draw.otdGuid, "ac_wall_height"), 0.08);
}

// The object is placed at the lower left corner of the polygon's box, here (2, 1), and all
// contours are written relative to it.
TEST_F(FinishObjectsTest, FloorWithHoleGivesOneClosingRowPerContour)
{
    OtdDrawData draw = AreaDraw(TypeOtd_Floor, "qlmrk area");
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, FloorWithHole(), 3.05, 1, "P1", draw); }), NoError);
    ASSERT_EQ(draw.drawError, NoError);
    EXPECT_TRUE(draw.wasCreated);
    const API_Guid guid = draw.otdGuid;
    const API_Element object = Get(guid);
    EXPECT_EQ(object.object.pos.x, 2.0);
    EXPECT_EQ(object.object.pos.y, 1.0);
    // The level counts from story 1: 3.05 − 3.0.
    EXPECT_NEAR(object.object.level, 0.05, 1e-12);
    EXPECT_EQ(Real(guid, "ac_ref_height"), 3.05);  // not relative to the story
    EXPECT_EQ(ParamOf(guid, "tip_pol").value.uStr, "P1");
    EXPECT_EQ(Real(guid, "ceil_mat"), 4);
    EXPECT_EQ(Real(guid, "ac_thickness"), 0.02);
    // The outer contour alone, without the hole and without repeating the first point.
    EXPECT_EQ(Cells(guid, "ac_whole_poly"), (GS::Array<double>{0, 0, 6, 0, 6, 4, 0, 4}));
    const API_AddParType coords = ParamOf(guid, "ac_coords");
    // Two contours of four corners each, plus one closing row per contour: 2 × (4 + 1) = 10.
    EXPECT_EQ(coords.dim1, 10);
    EXPECT_EQ(coords.dim2, 3);
    // The closing row repeats the contour's first point and has a different leading value, which
    // is how the rows of the outline and of the hole can be told apart. The hole's corner (4, 2)
    // becomes (2, 1).
    EXPECT_EQ(coords.value.realArray,
              (GS::Array<double>{0.025, 0, 0, 0.025, 6, 0, 0.025, 6, 4, 0.025, 0, 4, 0.051, 0, 0,
                                 0.025, 2, 1, 0.025, 3, 1, 0.025, 3, 2, 0.025, 2, 2, 0.051, 2, 1}));
    EXPECT_EQ(Real(guid, "pos_x1"), 3.0);  // the box's centre
    EXPECT_EQ(Real(guid, "pos_y1"), 2.0);
    EXPECT_EQ(Cells(guid, "fieldorig"), (GS::Array<double>{3, 2}));
}

// Label points are set from the diagonal when the ceiling is made and left out when it is reused,
// so a label moved by hand survives later runs.
TEST_F(FinishObjectsTest, CeilingLabelPointsOnlyWhenCreated)
{
    OtdDrawData draw = AreaDraw(TypeOtd_Ceil, "qlmrk area");
    Geometry::Polygon2D square;
    square.contours = {Geometry::Contour2D{{{2, 1}, {8, 1}, {8, 5}, {2, 5}}, {}}};
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, square, 2.6, 0, "C", draw); }), NoError);
    ASSERT_EQ(draw.drawError, NoError);
    const API_Guid guid = draw.otdGuid;
    // For a ceiling the height parameter stays at 0, while a floor gets its absolute height there.
    EXPECT_EQ(Real(guid, "ac_ref_height"), 0.0);
    EXPECT_EQ(Real(guid, "pos_x1"), 0.0);
    // The diagonal runs from (2, 1) to (8, 5), which is (0, 0) to (6, 4) relative to the object.
    // The text goes to its middle, (3, 2).
    EXPECT_EQ(Real(guid, "pos_x2"), 6.0);
    EXPECT_EQ(Real(guid, "pos_y2"), 4.0);
    EXPECT_EQ(Real(guid, "pos_xtxt"), 3.0);
    EXPECT_EQ(Real(guid, "pos_ytxt"), 2.0);

    // The user moves the label; redrawing the reused ceiling keeps it and changes nothing.
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars), NoError);
    for (API_AddParType& p : memo.params)
        if (p.name == "pos_xtxt") p.value.real = 1.25;
    // The label is moved through the memo call, so the count of ACAPI_Element_Change below still
    // stands for the drawing alone.
    ASSERT_EQ(ACAPI_CallUndoableCommand("t", [&] { return ACAPI_Element_ChangeMemo(guid, APIMemoMask_AddPars, &memo); }),
              NoError);
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, square, 2.6, 0, "C", draw); }), NoError);
    EXPECT_EQ(draw.drawError, NoError);
    EXPECT_EQ(draw.otdGuid, guid);
    EXPECT_FALSE(draw.wasCreated);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), 0);
    EXPECT_EQ(Real(guid, "pos_xtxt"), 1.25);

    // Without a diagonal the label goes by the box.
    Geometry::Polygon2D blocked = square;
    // From (2, 1) to (8, 5) the diagonal is at x = 3.5 when y reaches 2, which lies inside this
    // hole's width, and the square has no other candidate.
    blocked.contours.Push(Geometry::Contour2D{{{2.5, 2}, {7.5, 2}, {7.5, 3}, {2.5, 3}}, {}});
    OtdDrawData other = AreaDraw(TypeOtd_Ceil, "qlmrk area");
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, blocked, 2.6, 0, "C", other); }), NoError);
    // The second point is the box's 6 × 4 less 0.1 each way, and the text again sits at half of
    // that: 5.9 / 2 = 2.95 and 3.9 / 2 = 1.95.
    EXPECT_NEAR(Real(other.otdGuid, "pos_x2"), 5.9, 1e-12);
    EXPECT_NEAR(Real(other.otdGuid, "pos_y2"), 3.9, 1e-12);
    EXPECT_NEAR(Real(other.otdGuid, "pos_xtxt"), 2.95, 1e-12);
    EXPECT_NEAR(Real(other.otdGuid, "pos_ytxt"), 1.95, 1e-12);
}

TEST_F(FinishObjectsTest, FailedAreaObjectIsReportedWithItsFavorite)
{
    OtdDrawData draw = AreaDraw(TypeOtd_Floor, "qlmrk unloaded");
    draw.baseGuid = Id("BASE");
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, FloorWithHole(), 0.0, 0, "", draw); }), NoError);
    EXPECT_NE(draw.drawError, NoError);
    EXPECT_EQ(draw.otdGuid, APINULLGuid);
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("Object_Draw_Poly: qlmrk unloaded"), std::string::npos) << report;

    // A reused element that is not an object: GUID cleared, nothing reported.
    Host::ClearReport();
    OtdDrawData notObject = AreaDraw(TypeOtd_Floor, "qlmrk area");
    notObject.otdGuid = Id("NOT-OBJECT");
    ASSERT_EQ(InStep([&] { Object_Draw_Poly(stories, FloorWithHole(), 0.0, 0, "", notObject); }), NoError);
    EXPECT_EQ(notObject.drawError, APIERR_BADPARS);
    EXPECT_EQ(notObject.otdGuid, APINULLGuid);
    EXPECT_EQ(Host::GetReportText(), "");
}

}  // namespace
