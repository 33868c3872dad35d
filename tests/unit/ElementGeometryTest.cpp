// Stories and elevations, transformations, view names and polygon memos.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace {

// Written with more digits than a double holds, so it rounds to the nearest double. It gives both
// the expected arc angle and the half-disc area of the Z-ARC polygon.
constexpr double Pi = 3.14159265358979323846;

// The host keeps its project as global state, so it is reset before and after every test and no
// project leaks into the next one. The tests below that use plain TEST work on values alone and
// need no project.
class ElementGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { Host::Reset(); }
    void TearDown() override { Host::Reset(); }

    // A failed ASSERT returns only from this helper, so the calling test runs on with whatever the
    // host then holds. The error text is printed to tell a bad load from a wrong result.
    static void Load(const std::string& json)
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectText(json, "test.json", &error)) << error;
    }
    static void LoadFixture(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(TestHost::FixturePath(name), &error)) << error;
    }
    // ASSERT macros need a void function, so this one uses EXPECT and returns the memo even after
    // a failure. Only the polygon part of the memo is requested.
    static API_ElementMemo PolygonMemo(const char* id)
    {
        API_Guid guid;
        EXPECT_TRUE(Host::FindElement(id, &guid)) << id;
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon), NoError) << id;
        return memo;
    }
};

const char* const ThreeStories =
    R"({"stories": [{"index": 0, "level": 0}, {"index": 1, "level": 3}, {"index": 2, "level": 6}]})";

// ---- stories ----

TEST_F(ElementGeometryTest, StoryListMeasuresHeightsToTheNextStory)
{
    Load(ThreeStories);
    const GS::Array<Story> stories = GetStoryList();
    ASSERT_EQ(stories.GetSize(), 3u);
    const double heights[] = {3.0, 3.0, 0.0};  // nothing above the topmost story
    for (UIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(stories[i].index, static_cast<short>(i));
        EXPECT_EQ(stories[i].number, static_cast<short>(i));
        // Whole-number levels are exact in a double, so plain equality is enough here.
        EXPECT_EQ(stories[i].level, 3.0 * i);
        EXPECT_EQ(stories[i].height, heights[i]);
    }
}

TEST_F(ElementGeometryTest, NumberingWithoutZeroStoryShiftsOnlyStoriesFromZeroUp)
{
    // Index -1 keeps number -1, while indexes 0 and 1 become 1 and 2, so no story is shown as 0.
    Load(R"({"storyNumberingWithoutZero": true,
             "stories": [{"index": -1, "level": -3}, {"index": 0, "level": 0}, {"index": 1, "level": 3}]})");
    const GS::Array<Story> stories = GetStoryList();
    ASSERT_EQ(stories.GetSize(), 3u);
    EXPECT_EQ(stories[0].number, -1);
    EXPECT_EQ(stories[1].number, 1);
    EXPECT_EQ(stories[2].number, 2);
    // Heights come from the levels, not the shown numbers: from -3 to 0 is 3, although the number
    // jumps from -1 to 1.
    EXPECT_EQ(stories[0].height, 3.0);
}

// Nothing is loaded, so this rests on the reset in SetUp.
TEST_F(ElementGeometryTest, ProjectWithoutStoriesHasAnEmptyList) { EXPECT_TRUE(GetStoryList().IsEmpty()); }

TEST_F(ElementGeometryTest, ElevationsRelativeToStories)
{
    Load(ThreeStories);
    const GS::Array<Story> stories = GetStoryList();
    const GS::Array<Story> none;

    // Story 1 lies at 3, and 3 + 1.5 = 4.5.
    EXPECT_DOUBLE_EQ(ElevationToAbsolute(1.5, 1, stories), 4.5);
    // No such story: 0, not the elevation unchanged.
    EXPECT_DOUBLE_EQ(ElevationToAbsolute(1.5, 7, stories), 0.0);
    EXPECT_DOUBLE_EQ(ElevationToAbsolute(1.5, 0, none), 0.0);

    struct Case {
        double elevation;
        short story;
        double offset;
    };
    // The highest story whose level is not above the elevation is chosen, and the offset is
    // measured from it. 4.0 lies between levels 3 and 6, so it gives story 1 with 4 - 3 = 1. Below
    // the lowest level the first story is used and the offset turns negative.
    const Case cases[] = {
        {4.0, 1, 1.0},
        {6.0, 2, 0.0},    // on a level: that story
        {10.0, 2, 4.0},   // above the topmost
        {-2.0, 0, -2.0},  // below all: the first story
    };
    for (const Case& c : cases) {
        const StoryOffset offset = ElevationToStoryOffset(c.elevation, stories);
        EXPECT_EQ(offset.storyIndex, c.story) << c.elevation;
        EXPECT_DOUBLE_EQ(offset.elevation, c.offset) << c.elevation;
    }
    // With no stories the elevation comes back unchanged under story 0, whereas
    // ElevationToAbsolute gives 0 for the same empty list.
    const StoryOffset empty = ElevationToStoryOffset(4.0, none);
    EXPECT_EQ(empty.storyIndex, 0);
    EXPECT_DOUBLE_EQ(empty.elevation, 4.0);
}

// ---- transformations and views ----

TEST(ElementGeometry, TransformationsApplyTheMatrixRows)
{
    // A quarter turn about z, z doubled, moved by (1, 2, 3); the third column adds z to x.
    const API_Tranmat tm = {{0, -1, 1, 1, 1, 0, 0, 2, 0, 0, 2, 3}};
    // Each row holds three factors and then the shift. For (1, 0, 5): x = 0 - 0 + 5 + 1 = 6, y = 1
    // + 0 + 0 + 2 = 3, z = 0 + 0 + 10 + 3 = 13.
    const API_Coord3D p = TransformPoint3D(API_Coord3D{1, 0, 5}, tm);
    EXPECT_EQ(p, (API_Coord3D{6, 3, 13}));
    // In the plane z is 0, so the third column has no say.
    EXPECT_EQ(TransformPoint2D(API_Coord{1, 0}, tm), (API_Coord{1, 3}));
    // A default-constructed matrix acts as the identity.
    EXPECT_EQ(TransformPoint2D(API_Coord{2, 5}, API_Tranmat()), (API_Coord{2, 5}));
}

TEST(ElementGeometry, DatabaseKindNames)
{
    struct Case {
        Int32 type;
        const char* name;
    };
    // Types 13 and 99 have no kind name, yet the separating space stays in front of the plan's own
    // name.
    const Case cases[] = {
        {1, "FloorPlan Plan"},          {2, "Section Plan"},      {3, "Detail Plan"},
        {4, "3DModel Plan"},            {5, "Layout Plan"},       {6, "Drawing Plan"},
        {7, "MyText Plan"},             {8, "MyDraw Plan"},       {9, "MasterLayout Plan"},
        {10, "Elevation Plan"},         {11, "InteriorElevation Plan"},
        {12, "Worksheet Plan"},         {13, " Plan"},            {14, "DocumentFrom3D Plan"},
        {99, " Plan"},
    };
    for (const Case& c : cases) {
        API_DatabaseInfo info;
        info.typeID = static_cast<API_DatabaseTypeID>(c.type);
        info.name = "Plan";
        EXPECT_EQ(GetDatabaseKindName(info), c.name) << c.type;
    }
}

// ---- polygons ----

TEST_F(ElementGeometryTest, MemoToPolygonKeepsTheLargestOfSeparateContours)
{
    LoadFixture("memo_polygons.json");
    // One polygon object receives all three conversions, so each must replace the previous
    // contours. Appending would break the counts of 1, 1 and 2.
    Geometry::Polygon2D polygon;
    ASSERT_EQ(MemoToPolygon(PolygonMemo("SL-TWO"), polygon), NoError);
    ASSERT_EQ(polygon.contours.GetSize(), 1u);
    // The closing point is not repeated in the vertices: the 4 by 3 rectangle has four of them.
    EXPECT_EQ(polygon.contours[0].vertices, (GS::Array<Geometry::Point2D>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    EXPECT_DOUBLE_EQ(Geometry::GetArea(polygon), 12.0);

    // Of two equal ones the first stays.
    ASSERT_EQ(MemoToPolygon(PolygonMemo("SL-TIE"), polygon), NoError);
    ASSERT_EQ(polygon.contours.GetSize(), 1u);
    // The first vertex tells which of the two equal contours was kept.
    EXPECT_EQ(polygon.contours[0].vertices[0], (Geometry::Point2D{0, 0}));

    // A hole stays with its boundary.
    ASSERT_EQ(MemoToPolygon(PolygonMemo("SL-HOLE"), polygon), NoError);
    EXPECT_EQ(polygon.contours.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(Geometry::GetArea(polygon), 24.0 - 2.0);
}

TEST_F(ElementGeometryTest, MemoToPolygonNeedsCoordinatesAndContourEnds)
{
    LoadFixture("memo_polygons.json");
    Geometry::Polygon2D polygon;
    // Reading the memo of this element succeeds, so the error comes from the conversion, which
    // finds no coordinates in it.
    EXPECT_EQ(MemoToPolygon(PolygonMemo("W-NONE"), polygon), APIERR_BADPARS);

    API_ElementMemo memo = PolygonMemo("SL-HOLE");
    // The coordinates stay in place. Without the contour ends they cannot be divided into
    // contours, so the conversion refuses them.
    memo.pends.Clear();
    EXPECT_EQ(MemoToPolygon(memo, polygon), APIERR_BADPARS);
}

TEST_F(ElementGeometryTest, PolygonRoundTripsThroughTheMemo)
{
    LoadFixture("memo_polygons.json");
    const API_ElementMemo original = PolygonMemo("Z-ARC");
    Geometry::Polygon2D polygon;
    ASSERT_EQ(MemoToPolygon(original, polygon), NoError);
    ASSERT_EQ(polygon.contours.GetSize(), 2u);
    EXPECT_EQ(polygon.contours[0].arcs, (GS::Array<Geometry::ContourArc>{{1, Pi}}));
    // A straight-sided part of 8 plus a half disc of radius 1 (Pi / 2) minus a hole of 0.5 is
    // about 9.07.
    EXPECT_NEAR(Geometry::GetArea(polygon), 8.0 + Pi / 2.0 - 0.5, 0.01);

    API_ElementMemo memo;
    memo.coords.Push(API_Coord{9, 9});  // whatever was there is replaced
    API_Polygon counts;
    ASSERT_EQ(PolygonToMemo(polygon, counts, memo), NoError);
    EXPECT_EQ(memo.coords, original.coords);
    EXPECT_EQ(memo.pends, original.pends);
    EXPECT_EQ(memo.parcs, original.parcs);
    EXPECT_EQ(counts.nCoords, 10);
    EXPECT_EQ(counts.nSubPolys, 2);
    EXPECT_EQ(counts.nArcs, 1);
    // The memo arrays are used from index 1, so ten coordinates need eleven entries. Slot 0 holds
    // 10, the same value as the last vertex's ID.
    ASSERT_EQ(memo.vertexIDs.GetSize(), 11u);
    EXPECT_EQ(memo.vertexIDs[0], 10u);
    EXPECT_EQ(memo.vertexIDs[10], 10u);
}

TEST(ElementGeometry, PolygonToMemoOfAnEmptyPolygon)
{
    API_ElementMemo memo;
    API_Polygon counts;
    // A stale count, so that the zero below proves it was overwritten.
    counts.nCoords = 4;
    ASSERT_EQ(PolygonToMemo(Geometry::Polygon2D(), counts, memo), NoError);
    EXPECT_EQ(counts.nCoords, 0);
    EXPECT_EQ(counts.nSubPolys, 0);
    // The unused leading entry is written even when there are no vertices, so each array has size
    // 1 rather than 0.
    EXPECT_EQ(memo.coords.GetSize(), 1u);
    EXPECT_EQ(memo.pends, (GS::Array<Int32>{0}));
    EXPECT_EQ(memo.vertexIDs, (GS::Array<UInt32>{0}));
}

TEST(ElementGeometry, LargestPolygon)
{
    auto square = [](double side) {
        Geometry::Polygon2D polygon;
        polygon.contours.PushNew().vertices = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        return polygon;
    };
    // No polygons at all gives an empty polygon, not an error.
    EXPECT_TRUE(Geometry::IsEmpty(GetLargestPolygon(Geometry::MultiPolygon2D())));
    EXPECT_EQ(GetLargestPolygon({square(1)}), square(1));
    // The areas are 1, 9 and 4. With the largest in the middle, taking simply the first or the
    // last would fail.
    EXPECT_EQ(GetLargestPolygon({square(1), square(3), square(2)}), square(3));
}

}  // namespace
