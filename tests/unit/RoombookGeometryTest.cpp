// The zone-finishing geometry primitives: vectors, areas, rectangles, sectors, interval order
// and contour cleaning, at the edges of their tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/Tolerances.hpp"

namespace {

using namespace Roombook;
using Geometry::Point2D;
using Geometry::Sector;

constexpr double Inf = std::numeric_limits<double>::infinity();
// A NaN compares unequal even to itself, so the tests never compare against it directly. They pass
// it in and check the bool that comes back.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Used for failure messages only. std::to_string writes six decimals, so a coordinate of 1e-9
// prints as 0.000000 and two points that differ can look the same in the output.
std::string Text(const Vec3& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

std::string Text(const GS::Array<Vec3>& points)
{
    std::string text;
    for (const Vec3& p : points) text += Text(p) + " ";
    return text;
}

// For a positive size the corners run counterclockwise from (x0, y0). The first corner is not
// repeated at the end, and the arcs stay empty.
Geometry::Contour2D Square(double x0, double y0, double size)
{
    Geometry::Contour2D contour;
    contour.vertices = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    return contour;
}

// ---- 3D vectors ----

TEST(RoombookGeometryTest, VectorOperations)
{
    const Vec3 a{1, 2, 3};
    const Vec3 b{4, -5, 6};
    // Small whole numbers are exact in a double, so this test can compare with EXPECT_EQ instead
    // of a tolerance.
    EXPECT_EQ(Vec3_Sub(a, b), (Vec3{-3, 7, -3}));
    EXPECT_EQ(Vec3_Dot(a, b), 4.0 - 10.0 + 18.0);
    // Works out to (27, 6, -13). All three components differ, so a swapped axis or a wrong sign
    // shows up.
    EXPECT_EQ(Vec3_Cross(a, b), (Vec3{2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4}));
    // Right-handed: x cross y is z, and the order matters.
    EXPECT_EQ(Vec3_Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ(Vec3_Cross({0, 1, 0}, {1, 0, 0}), (Vec3{0, 0, -1}));
    EXPECT_EQ(Vec3_Length({3, 4, 12}), 13.0);
    // Squaring would overflow; the nested hypot does not.
    EXPECT_DOUBLE_EQ(Vec3_Length({3e200, 4e200, 0}), 5e200);
}

TEST(RoombookGeometryTest, VectorIsFiniteOnlyWithThreeFiniteComponents)
{
    struct Case {
        Vec3 v;
        bool finite;
    };
    // The row with 1e308 has finite components whose squares overflow, so a check made through the
    // sum of squares would wrongly reject it. Each infinite or NaN row with a single bad component
    // puts it on a different axis, so all three have to be looked at.
    const Case cases[] = {
        {{0, 0, 0}, true},        {{1e308, -1e308, 1e-308}, true}, {{Inf, 0, 0}, false},
        {{0, -Inf, 0}, false},    {{0, 0, NaN}, false},            {{NaN, NaN, NaN}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Vec3_IsFinite(c.v), c.finite) << Text(c.v);
}

TEST(RoombookGeometryTest, PointsExactlyAToleranceApartAreNear)
{
    // The next double above the tolerance. Together with the rows at exactly 1e-6 it pins the
    // comparison as inclusive to the last bit. Those rows sit on the limit only while
    // PointTolerance is 1e-6.
    const double justOver = std::nextafter(PointTolerance, 1.0);
    struct Case {
        Vec3 a;
        Vec3 b;
        bool near;
    };
    // In the row with 8e-7 on two axes the distance is about 1.13e-6, so comparing axis by axis
    // would accept it. The NaN row has to come out as not near.
    const Case cases[] = {
        {{0, 0, 0}, {1e-6, 0, 0}, true},
        {{0, 0, 0}, {0, -1e-6, 0}, true},
        {{0, 0, 0}, {0, 0, 1e-6}, true},
        {{2, 3, 4}, {2, 3, 4}, true},
        {{0, 0, 0}, {justOver, 0, 0}, false},
        {{0, 0, 0}, {0, 0, -justOver}, false},
        // Each axis within the tolerance, the distance not.
        {{0, 0, 0}, {8e-7, 8e-7, 0}, false},
        {{0, 0, 0}, {NaN, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Vec3_IsNear(c.a, c.b), c.near) << Text(c.a) << " " << Text(c.b);
}

// ---- 2D directions ----

TEST(RoombookGeometryTest, ParallelIsStrictlyBelowTheTolerance)
{
    // (c, s) is a unit vector turned by 1e-3 radians from the x axis. Its cross product with (1,
    // 0) is s, just under 1e-3, which lies between the two tolerances of 5e-4 and 2e-3 used below.
    const double s = std::sin(1e-3);
    const double c = std::cos(1e-3);
    struct Case {
        Vec2 a;
        Vec2 b;
        double tolerance;
        bool parallel;
        bool codirectional;
    };
    // Codirectional asks for more than parallel: the vectors must also point the same way. The
    // last row shows the edge: with a tolerance just over 1 the perpendicular pair counts as
    // parallel, but its dot product is 0, and that is not enough to be codirectional.
    const Case cases[] = {
        {{1, 0}, {1, 0}, DefaultAngleTolerance, true, true},
        {{1, 0}, {-1, 0}, DefaultAngleTolerance, true, false},
        {{0, 1}, {1, 0}, DefaultAngleTolerance, false, false},
        {{1, 0}, {c, s}, 2e-3, true, true},
        {{1, 0}, {-c, -s}, 2e-3, true, false},
        {{1, 0}, {c, s}, 5e-4, false, false},
        // The cross product of (1, 0) and (0, 1) is exactly 1: not below 1.
        {{1, 0}, {0, 1}, 1.0, false, false},
        {{1, 0}, {0, 1}, std::nextafter(1.0, 2.0), true, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Vec2_IsParallel(k.a, k.b, k.tolerance), k.parallel) << k.b.x << ", " << k.b.y;
        EXPECT_EQ(Vec2_IsCodirectional(k.a, k.b, k.tolerance), k.codirectional) << k.b.x << ", " << k.b.y;
    }
}

// ---- polygons ----

TEST(RoombookGeometryTest, NegligibleAreasAreZeroUpToAHundredthOfASquareMetre)
{
    struct Case {
        double area;
        bool negligible;
    };
    // Zero is included and 0.01 is not. A negative area is never negligible, however small, so
    // -1e-300 fails while -0.0, which compares equal to zero, passes. NaN is not negligible
    // either.
    const Case cases[] = {
        {0.0, true}, {-0.0, true}, {0.00999, true}, {0.01, false}, {-0.001, false}, {-1e-300, false}, {NaN, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Area_IsNegligible(c.area), c.negligible) << c.area;
}

TEST(RoombookGeometryTest, TotalAreaSumsPolygonsLessTheirHoles)
{
    EXPECT_EQ(Polygons_TotalArea({}), 0.0);

    Geometry::Polygon2D holed;
    // The outer contour comes first and the hole second. Square winds both the same way, so adding
    // up signed areas would give 16 + 1 = 17. The expected 15 needs the second contour to be
    // subtracted because it is a hole.
    holed.contours = {Square(0, 0, 4), Square(1, 1, 1)};
    Geometry::Polygon2D plain;
    plain.contours = {Square(10, 10, 2)};
    EXPECT_DOUBLE_EQ(Polygons_TotalArea({holed}), 15.0);
    // 15 for the polygon with the hole, 4 for the plain one, and nothing for the polygon without
    // contours, which must be accepted.
    EXPECT_DOUBLE_EQ(Polygons_TotalArea({holed, plain, Geometry::Polygon2D{}}), 19.0);
}

TEST(RoombookGeometryTest, RectangleKeepsItsCornerOrder)
{
    struct Case {
        double x0, x1, y0, y1;
    };
    // The second runs clockwise: the corners are taken as given, never reordered.
    const Case cases[] = {{0, 2, 0, 1}, {2, 0, 0, 1}, {-1, -1, 3, 5}};
    for (const Case& c : cases) {
        // The third row has x0 equal to x1, which gives (-1, 3), (-1, 3), (-1, 5), (-1, 5). A
        // rectangle without width still has four vertices, and repeated corners are not merged.
        const GS::Array<Point2D> corners = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
        Geometry::Polygon2D rectangle;
        // Starts with two unrelated contours so that the checks below prove the old content is
        // replaced and not added to.
        rectangle.contours = {Square(9, 9, 9), Square(9, 9, 1)};
        Polygon_Rectangle(rectangle, c.x0, c.x1, c.y0, c.y1);
        // An ASSERT, because the next lines index contours[0].
        ASSERT_EQ(rectangle.contours.GetSize(), 1u);
        EXPECT_EQ(rectangle.contours[0].vertices, corners);
        EXPECT_TRUE(rectangle.contours[0].arcs.IsEmpty());

        Geometry::Polygon2D box;
        Polygon_FromBox(box, c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(box, rectangle);
    }
    Geometry::Polygon2D rectangle;
    Polygon_Rectangle(rectangle, 0, 2, 0, 1);
    EXPECT_DOUBLE_EQ(Geometry::GetArea(rectangle), 2.0);
}

// ---- wall faces ----

TEST(RoombookGeometryTest, WallFacePointLeansAboveTheBase)
{
    // The piece runs from (10, 20) to (14, 23), so it is 5 long with direction (0.8, 0.6). The
    // heights z0 and z1 are those of the base at its two ends, and the slopes are the sideways
    // shift for each unit of height.
    const auto wall = [](double z0, double z1, double slopeX, double slopeY) {
        OtdWall piece;
        piece.x0 = 10;
        piece.y0 = 20;
        piece.x1 = 14;
        piece.y1 = 23;
        piece.z0 = z0;
        piece.z1 = z1;
        piece.slopeX = slopeX;
        piece.slopeY = slopeY;
        return piece;
    };
    struct Case {
        const char* name;
        OtdWall piece;
        Vec2 direction;
        double along, height;
        Vec3 point;
    };
    // The expected point is the start, plus direction times along, plus slope times the height
    // above the base. For "slanted" that is x = 10 + 1 + 0.5 * 2 = 12 and y = 20 - 0.25 * 2 =
    // 19.5. Below the base the lean changes sign: at height 0 the factor is -1, giving (9.5,
    // 20.25). For "uneven base" the mean of 1 and 2 is 1.5, so a height of 2.5 leans by 1.
    const Case cases[] = {
        {"vertical", wall(1, 1, 0, 0), {0.8, 0.6}, 5, 3, {14, 23, 3}},
        {"at the start", wall(1, 1, 0, 0), {0.8, 0.6}, 0, 1, {10, 20, 1}},
        // Only the given direction counts, not the piece's own.
        {"other direction", wall(1, 1, 0, 0), {0, -1}, 2, 1.5, {10, 18, 1.5}},
        {"slanted", wall(1, 1, 0.5, -0.25), {1, 0}, 1, 3, {12, 19.5, 3}},
        {"slanted, below the base", wall(1, 1, 0.5, -0.25), {1, 0}, 0, 0, {9.5, 20.25, 0}},
        // Uneven ends lean from their mean.
        {"uneven base", wall(1, 2, 1, 0), {1, 0}, 0, 2.5, {11, 20, 2.5}},
    };
    for (const Case& c : cases) {
        const Vec3 point = WallFace_PointAt(c.piece, c.direction, c.along, c.height);
        EXPECT_TRUE(Vec3_IsNear(point, c.point)) << c.name << ": " << Text(point);
        // x and y may carry rounding, but z must be the given height itself, bit for bit.
        EXPECT_EQ(point.z, c.height) << c.name;
    }
}

// ---- sectors ----

bool SameSector(const Sector& a, const Sector& b) { return a.c1 == b.c1 && a.c2 == b.c2; }

std::string Text(const Sector& s)
{
    return "(" + std::to_string(s.c1.x) + ", " + std::to_string(s.c1.y) + ")-(" + std::to_string(s.c2.x) + ", " +
           std::to_string(s.c2.y) + ")";
}

TEST(RoombookGeometryTest, FindMatchTurnsAReversedSectorRound)
{
    const Sector given{{0, 0}, {3, 0}};
    const Sector reversed{{3, 0}, {0, 0}};
    struct Case {
        const char* name;
        GS::Array<Sector> listed;
        bool found;
        Sector after;
    };
    // A match against a reversed sector swaps the ends of the caller's sector and does not copy
    // the listed one. That is why "reversed within 1e-4" ends as exactly (3, 0)-(0, 0) and not
    // with the listed coordinates. Without a match the sector stays as it was.
    const Case cases[] = {
        {"same direction", {{{5, 5}, {6, 6}}, {{0, 0}, {3, 0}}}, true, given},
        {"reversed", {{{3, 0}, {0, 0}}}, true, reversed},
        {"reversed within 1e-4", {{{3, 1e-4}, {-1e-4, 0}}}, true, reversed},
        {"end apart by more than 1e-4", {{{0, 0}, {3, 1.5e-4}}}, false, given},
        {"one end shared", {{{0, 0}, {0, 3}}, {{3, 0}, {3, 3}}}, false, given},
        // The walk takes the first listed sector that matches either way.
        {"first match wins", {{{3, 0}, {0, 0}}, {{0, 0}, {3, 0}}}, true, reversed},
        {"nothing listed", {}, false, given},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because Sectors_FindMatch changes its argument in place.
        Sector sector = given;
        EXPECT_EQ(Sectors_FindMatch(sector, c.listed), c.found) << c.name;
        EXPECT_TRUE(SameSector(sector, c.after)) << c.name << ": " << Text(sector);
    }
}

TEST(RoombookGeometryTest, CollinearOverlapNeedsATouchingParallelSectorLongerThanTheTolerance)
{
    const Sector given{{0, 0}, {4, 0}};
    // A marker value that no listed sector equals, so a case can prove that the output was never
    // written.
    const Sector untouched{{-9, -9}, {-9, -9}};
    struct Case {
        const char* name;
        GS::Array<Sector> listed;
        bool overlaps;
        Sector out;
    };
    // The output is the whole listed sector in its own direction, not the shared part:
    // "overlapping" gives (2, 0)-(6, 0), although only 2 to 4 is common. The length that counts is
    // also the listed sector's, since "end to end" shares just one point and still succeeds. The
    // two bent rows rise 2e-6 and 8e-6 over a length of 4, hence sines of 5e-7 and 2e-6. In the
    // "short" row the result is false yet the output has changed, so a caller must go by the
    // return value.
    const Case cases[] = {
        {"overlapping", {{{2, 0}, {6, 0}}}, true, {{2, 0}, {6, 0}}},
        {"inside, reversed", {{{3, 0}, {1, 0}}}, true, {{3, 0}, {1, 0}}},
        {"covering both ends", {{{-1, 0}, {5, 0}}}, true, {{-1, 0}, {5, 0}}},
        // Touching end to end counts as touching.
        {"end to end", {{{4, 0}, {7, 0}}}, true, {{4, 0}, {7, 0}}},
        {"parallel, apart", {{{0, 1}, {4, 1}}}, false, untouched},
        {"square to it", {{{2, 0}, {2, 1}}}, false, untouched},
        {"touching, slanted", {{{4, 0}, {8, 1}}}, false, untouched},
        // The sine of the angle between them against the library's default of 1e-6.
        {"touching, bent by a sine of 5e-7", {{{4, 0}, {8, 2e-6}}}, true, {{4, 0}, {8, 2e-6}}},
        {"touching, bent by a sine of 2e-6", {{{4, 0}, {8, 8e-6}}}, false, untouched},
        {"a point on the line", {{{2, 0}, {2, 0}}}, false, untouched},
        // Too short to count, yet remembered; a later long one wins.
        {"short", {{{4, 0}, {4.00005, 0}}}, false, {{4, 0}, {4.00005, 0}}},
        {"short, then long", {{{4, 0}, {4.00005, 0}}, {{0, 1}, {4, 1}}, {{1, 0}, {2, 0}}}, true, {{1, 0}, {2, 0}}},
        {"long first", {{{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}}, true, {{1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        Sector out = untouched;
        EXPECT_EQ(Sectors_HasCollinearOverlap(given, c.listed, out), c.overlaps) << c.name;
        EXPECT_TRUE(SameSector(out, c.out)) << c.name << ": " << Text(out);
    }

    // A given sector without a direction overlaps nothing.
    Sector out = untouched;
    // The listed sector runs straight through the given point, so only the lack of a direction can
    // make this false.
    EXPECT_FALSE(Sectors_HasCollinearOverlap({{1, 0}, {1, 0}}, {{{0, 0}, {4, 0}}}, out));
    EXPECT_TRUE(SameSector(out, untouched));
}

// ---- layer intervals ----

std::vector<Int32> SortedIndices(const LayerIntervalOrder& order, GS::Array<LayerInterval> intervals)
{
    // The array is taken by value, so sorting leaves the case's own list alone. The index field
    // then tells which interval landed where.
    intervals.Sort([&order](const LayerInterval& a, const LayerInterval& b) { return LayerInterval_Less(order, a, b); });
    std::vector<Int32> indices;
    for (const LayerInterval& interval : intervals) indices.push_back(interval.index);
    return indices;
}

TEST(RoombookGeometryTest, LayerIntervalsOrderNearestToTheReferenceFirst)
{
    struct Case {
        const char* name;
        LayerIntervalOrder order;
        GS::Array<LayerInterval> intervals;
        std::vector<Int32> indices;
    };
    // An order is the downward flag and the reference; an interval is start, end and index.
    // Downward compares ends and upward compares starts, and those past the reference tie with
    // each other and come first. In the second case the ends 12, 15 and 11 lie above 10, so
    // indices 2, 4, 5 lead and 9, ending at 2, follows. In the last case the start of exactly 5
    // ties with the starts 0 and 4 below it, giving 0, 3, 7 before the start at 6.
    const Case cases[] = {
        {"downward: ends below the reference, highest first",
         {true, 10.0},
         {{0, 2, 1}, {2, 7, 2}, {7, 9, 3}},
         {3, 2, 1}},
        {"downward: ends above the reference by index alone",
         {true, 10.0},
         {{9, 12, 5}, {0, 2, 9}, {8, 15, 2}, {10, 11, 4}},
         {2, 4, 5, 9}},
        {"upward: starts above the reference, lowest first",
         {false, 1.0},
         {{7, 9, 1}, {2, 7, 2}, {3, 4, 3}},
         {2, 3, 1}},
        {"upward: starts below the reference by index alone",
         {false, 5.0},
         {{6, 8, 1}, {0, 2, 7}, {4, 6, 3}, {5, 9, 0}},
         {0, 3, 7, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(SortedIndices(c.order, c.intervals), c.indices) << c.name;

    // Equal keys compare by index both ways round, so the order is strict.
    const LayerIntervalOrder down{true, 0.0};
    // The ends 2 and 6 both lie above the reference 0, so they tie and index 3 goes before 4. An
    // interval must not be less than itself, or the comparison could not be used for sorting.
    EXPECT_TRUE(LayerInterval_Less(down, {1, 2, 3}, {5, 6, 4}));
    EXPECT_FALSE(LayerInterval_Less(down, {5, 6, 4}, {1, 2, 3}));
    EXPECT_FALSE(LayerInterval_Less(down, {1, 2, 3}, {1, 2, 3}));
}

// ---- contours ----

TEST(RoombookGeometryTest, ContourCleaningDropsRepeatsAndStraightRuns)
{
    struct Case {
        const char* name;
        GS::Array<Vec3> points;
        GS::Array<Vec3> cleaned;
    };
    // Repeats go first come, first kept, and the last point is also compared with the first, which
    // opens a closed contour. Straightness is judged around the seam too: in "straight run across
    // the start" the first point lies between the last and the second, so the result begins at (2,
    // 0, 0). The nearly straight triangle keeps its three points, as dropping one would leave no
    // face. Lists of two, one or no distinct points come back that short, so the result need not
    // be a polygon.
    const Case cases[] = {
        {"closed square with a side midpoint",
         {{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"triangle with a nearly straight corner",
         {{0, 0, 0}, {1, 0, 0}, {2, 1e-9, 0}},
         {{0, 0, 0}, {1, 0, 0}, {2, 1e-9, 0}}},
        {"repeats within 1e-6",
         {{0, 0, 1}, {0, 0, 1 + 5e-7}, {2, 0, 1}, {2, 2, 1}, {2, 2, 1}, {0, 2, 1}, {5e-7, 0, 1}},
         {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}},
        {"straight run across the start",
         {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"several points on one side",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}},
         {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}},
        {"vertical face in space",
         {{0, 0, 0}, {4, 3, 0}, {4, 3, 1}, {4, 3, 2.5}, {0, 0, 2.5}},
         {{0, 0, 0}, {4, 3, 0}, {4, 3, 2.5}, {0, 0, 2.5}}},
        // A point where the contour turns back on itself is no straight run.
        {"spike",
         {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2.5, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         {{0, 0, 0}, {3, 0, 0}, {2.5, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {"bend over the tolerance",
         {{0, 0, 0}, {1, 1e-5, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         {{0, 0, 0}, {1, 1e-5, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {"two distinct points", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
        {"one point repeated", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{1, 1, 1}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        const GS::Array<Vec3> cleaned = Contour_RemoveRedundantPoints(c.points);
        // Compared exactly: the surviving points keep their own coordinates and are not averaged
        // with the repeats that were dropped.
        EXPECT_EQ(cleaned, c.cleaned) << c.name << ": " << Text(cleaned);
    }
}

// For outlines that Square cannot draw. The points go in as given, without cleaning, and the arcs
// stay empty.
Geometry::Contour2D Contour(std::initializer_list<Point2D> points)
{
    Geometry::Contour2D contour;
    for (const Point2D& point : points) contour.vertices.Push(point);
    return contour;
}

TEST(RoombookGeometryTest, SpikesNarrowerThanTheToleranceGoWhateverTheirLength)
{
    // A 2 m hairline along the bottom edge of [0, 2] x [0, 3], and the same turned and moved.
    const double w = 1e-12;
    struct Case {
        const char* what;
        Geometry::Polygon2D polygon;
        double area;
        USize points;  // of the boundary left
        USize contours;
    };
    // Turns by 2.0346 radians and moves the point about 1000 from the origin. Doubles there are
    // about 1e-13 apart, so a width of 1e-12 is only a few steps and rounding disturbs the
    // hairline. The cleaning has to work by tolerance and not by exact collinearity.
    const auto turned = [](double x, double y) {
        const double c = std::cos(2.0346), s = std::sin(2.0346);
        return Point2D{c * x - s * y + 583.48, s * x + c * y + 812.13};
    };
    Geometry::Polygon2D spike, turnedSpike, wide, slit, sliver, holeSpike, arc;
    // The outline runs out to the tip at (4, w) and back to (2, 0). With the tip gone the four
    // corners of the 2 by 3 rectangle remain.
    spike.contours = {Contour({{0, 0}, {4, w}, {2, 0}, {2, 3}, {0, 3}})};
    turnedSpike.contours = {Contour({turned(0, 0), turned(4, w), turned(2, 0), turned(2, 3), turned(0, 3)})};
    // The step is 2 long and 2e-6 wide, so it adds 4e-6 to the area, far more than the 1e-9
    // allowed in the check below.
    wide.contours = {Contour({{0, 0}, {4, 0}, {4, 2e-6}, {2, 2e-6}, {2, 3}, {0, 3}})};
    // Once the tip at (1, 1) goes, (1, 3) and (1 + w, 3) fall together as one point. That point
    // stays although it lies on a straight edge, hence five points and not four: unlike
    // Contour_RemoveRedundantPoints, this cleaning is not expected to drop it.
    slit.contours = {Contour({{0, 0}, {2, 0}, {2, 3}, {1, 3}, {1, 1}, {1 + w, 3}, {0, 3}})};
    sliver.contours = {Contour({{0, 0}, {4, 0}, {2, w}})};
    // The hole is a unit square whose corner (2, 2) appears on both sides of the spike. The area
    // left is 12 - 1 = 11.
    holeSpike.contours = {Contour({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), Contour({{1, 1}, {1, 2}, {2, 2}, {3, 2 + w}, {2, 2}, {2, 1}})};
    arc.contours = {Contour({{0, 0}, {4, w}, {2, 0}, {2, 3}, {0, 3}})};
    // The outline is the same as that of spike, so the arc entry alone decides that this polygon
    // is left untouched.
    arc.contours[0].arcs.Push({3, 0.5});
    const Case cases[] = {
        {"a spike along an edge", spike, 6.0, 4, 1},
        {"the same turned and 1 km away", turnedSpike, 6.0, 4, 1},
        {"a step 2e-6 wide stays", wide, 6.0 + 4e-6, 6, 1},
        {"a slit into the polygon", slit, 6.0, 5, 1},
        {"a polygon that is only a sliver", sliver, 0.0, 0, 0},
        {"a spike in a hole", holeSpike, 11.0, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Geometry::Polygon2D cleaned = Polygon_WithoutSpikes(c.polygon);
        ASSERT_EQ(cleaned.contours.GetSize(), c.contours);
        // The sliver leaves no contours at all, so contours[0] must not be read for it.
        if (c.contours == 0) continue;
        // Counts the points of the outer contour only. For "a spike in a hole" the hole is covered
        // by the number of contours and by the area.
        EXPECT_EQ(cleaned.contours[0].vertices.GetSize(), c.points);
        EXPECT_NEAR(Polygons_TotalArea({cleaned}), c.area, 1e-9);
    }
    // Contours with arcs are left as they are.
    EXPECT_EQ(Polygon_WithoutSpikes(arc), arc);
}

}  // namespace
