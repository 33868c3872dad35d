// The geometry library's polygon operations: building, boolean operations, regularising,
// arcs, cuts, sector helpers and the failure a test can ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "HostGeometry.hpp"

namespace {

using namespace Geometry;

// Checks the host's polygon operations on small literal figures whose areas, contour counts and
// vertices can be worked out by hand. Builders turn point lists into contours and polygons, most
// tests run a table of named cases through one operation, and shared helpers compare the outcome.
// The helpers also hold results to one form: outlines counter-clockwise, holes clockwise. A
// request for a failure stays in the host between calls, so the fixture clears it around each
// test.
constexpr double Pi = 3.14159265358979323846;

// Keeps the points in the order given, without repeating the first at the end; that order decides
// the sign of the contour's area.
Contour2D ContourOf(std::initializer_list<Point2D> points, std::initializer_list<ContourArc> arcs = {})
{
    Contour2D contour;
    for (const Point2D& p : points) contour.vertices.Push(p);
    for (const ContourArc& a : arcs) contour.arcs.Push(a);
    return contour;
}

// Counter-clockwise from the lower left corner as long as x0 < x1 and y0 < y1. Squares used as
// holes run the same way, so operations that return regular polygons have to turn them.
Contour2D Square(double x0, double y0, double x1, double y1)
{
    return ContourOf({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The first contour is the outline and those after it are holes, the order ExpectRegular relies
// on.
Polygon2D PolygonOf(std::initializer_list<Contour2D> contours)
{
    Polygon2D polygon;
    for (const Contour2D& c : contours) polygon.contours.Push(c);
    return polygon;
}

// Every result is regular: counter-clockwise boundaries, clockwise holes, no arcs needed.
void ExpectRegular(const MultiPolygon2D& polygons)
{
    for (const Polygon2D& polygon : polygons) {
        ASSERT_FALSE(polygon.contours.IsEmpty());
        double sum = 0.0;
        for (UIndex i = 0; i < polygon.contours.GetSize(); ++i) {
            const double area = GetContourArea(polygon.contours[i]);
            if (i == 0)
                EXPECT_GT(area, 0.0);
            else
                EXPECT_LT(area, 0.0) << "hole " << i;
            // Holes are negative, so the signed areas add up to the net area: a 4 x 4 outline with
            // a 2 x 2 hole gives 16 - 4 = 12, which has to agree with GetArea.
            sum += area;
        }
        EXPECT_NEAR(sum, GetArea(polygon), 1e-9);
    }
}

// contoursOfFirst counts the outline and the holes of the first polygon and is ignored when no
// polygon is expected. The area comes first so that it is still reported when the count is wrong
// and the helper returns early.
void ExpectResult(const MultiPolygon2D& result, double area, USize polygons, USize contoursOfFirst, const char* name)
{
    EXPECT_NEAR(GetArea(result), area, 1e-9) << name;
    ASSERT_EQ(result.GetSize(), polygons) << name;
    if (polygons > 0) {
        EXPECT_EQ(result[0].contours.GetSize(), contoursOfFirst) << name;
    }
    ExpectRegular(result);
}

// Order and direction count: piece i must run from c1 to c2 just as the expected one does. The
// size is asserted first because got is indexed while the expected list is walked.
void ExpectSectors(const GS::Array<Sector>& got, std::initializer_list<Sector> expected, const std::string& name)
{
    ASSERT_EQ(got.GetSize(), expected.size()) << name;
    UIndex i = 0;
    for (const Sector& s : expected) {
        EXPECT_NEAR(got[i].c1.x, s.c1.x, 1e-9) << name << " " << i;
        EXPECT_NEAR(got[i].c1.y, s.c1.y, 1e-9) << name << " " << i;
        EXPECT_NEAR(got[i].c2.x, s.c2.x, 1e-9) << name << " " << i;
        EXPECT_NEAR(got[i].c2.y, s.c2.y, 1e-9) << name << " " << i;
        ++i;
    }
}

// Clearing before a test keeps an earlier request from breaking it; clearing after keeps an unused
// one from reaching the next test.
class HostGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { Host::ClearGeometryFailure(); }
    void TearDown() override { Host::ClearGeometryFailure(); }
};

// A 4 x 4 square with a 2 x 2 hole in its middle, and a 4 x 4 square overlapping its
// upper right quarter.
const Polygon2D Framed = PolygonOf({Square(0, 0, 4, 4), Square(1, 1, 3, 3)});
// The two share the square from (2, 2) to (4, 4), area 4, of which the hole takes 1. That leaves 3
// in common, so the union is 12 + 16 - 3 = 25, Framed less Shifted is 9 and Shifted less Framed is
// 13.
const Polygon2D Shifted = PolygonOf({Square(2, 2, 6, 6)});

TEST_F(HostGeometryTest, BooleanOperationsOfSquaresWithHoles)
{
    using Operation = std::function<MultiPolygon2D(const MultiPolygon2D&, const MultiPolygon2D&)>;
    const Operation unify = [](const MultiPolygon2D& a, const MultiPolygon2D& b) {
        // Unify takes a single list, so both operands are joined in a copy; a is const.
        MultiPolygon2D all = a;
        all.Append(b);
        return Unify(all);
    };
    const Operation intersect = [](const MultiPolygon2D& a, const MultiPolygon2D& b) { return Intersect(a, b); };
    const Operation subtract = [](const MultiPolygon2D& a, const MultiPolygon2D& b) { return Subtract(a, b); };
    const Polygon2D inner = PolygonOf({Square(1, 1, 3, 3)});
    const Polygon2D plain = PolygonOf({Square(0, 0, 4, 4)});
    struct Case {
        const char* name;
        MultiPolygon2D a;
        MultiPolygon2D b;
        Operation operation;
        double area;
        USize polygons;
        USize contoursOfFirst;
    };
    // With b empty the overlap lies within one list: 16 + 16 - 4 = 28. The splitting row takes a
    // strip 1 wide out of the 4 x 4 square and leaves two pieces of 1.5 x 4, together 12.
    const Case cases[] = {
        // The overlap covers a quarter of the hole: what is left of it stays a hole.
        {"unify overlapping", {Framed}, {Shifted}, unify, 25.0, 1, 2},
        {"unify filling the hole", {Framed}, {inner}, unify, 16.0, 1, 1},
        {"unify disjoint", {PolygonOf({Square(0, 0, 1, 1)})}, {PolygonOf({Square(5, 5, 7, 7)})}, unify, 5.0, 2, 1},
        {"unify overlapping in one operand", {plain, Shifted}, {}, unify, 28.0, 1, 1},
        {"unify edge to edge", {PolygonOf({Square(0, 0, 1, 1)})}, {PolygonOf({Square(1, 0, 2, 1)})}, unify, 2.0, 1, 1},
        {"intersect overlapping", {Framed}, {Shifted}, intersect, 3.0, 1, 1},
        {"intersect with the hole only", {Framed}, {inner}, intersect, 0.0, 0, 0},
        {"intersect disjoint", {Framed}, {PolygonOf({Square(5, 5, 7, 7)})}, intersect, 0.0, 0, 0},
        {"intersect an empty operand", {Framed}, {}, intersect, 0.0, 0, 0},
        // What is left of the hole opens into the corner taken away.
        {"subtract overlap from framed", {Framed}, {Shifted}, subtract, 9.0, 1, 1},
        // The quarter of the hole is a square of its own.
        {"subtract framed from overlap", {Shifted}, {Framed}, subtract, 13.0, 2, 1},
        {"subtract a hole", {plain}, {inner}, subtract, 12.0, 1, 2},
        {"subtract everything", {inner}, {plain}, subtract, 0.0, 0, 0},
        {"subtract splitting in two", {plain}, {PolygonOf({Square(1.5, -1, 2.5, 5)})}, subtract, 12.0, 2, 1},
    };
    for (const Case& c : cases) {
        ExpectResult(c.operation(c.a, c.b), c.area, c.polygons, c.contoursOfFirst, c.name);
    }
}

// Points a rounding error apart, as computed coordinates leave them, at an offset from the
// origin. A face band from 2.4 to 3.0 turned into its plane (x = 2.4 - z) and cut once to the
// zone band 0 to 2.7: its corner came back a rounding error below the top y = 3, on the band's
// edge x = 2.4 - 2.7 (itself beside -0.3). A floor with a slot between x = 1.4 and 1.6 and a
// strip filling it from 1.6 - 0.2, a rounding error past 1.4.
const double BandEdge = 2.4 - 2.7;

// The upper left corner sits one double below the top, so the top edge is very slightly slanted.
// The area is still 0.3 x 3 = 0.9 within the tolerances used here.
Polygon2D CutFace(double ox, double oy)
{
    // Stepping towards 0.0 lowers the value only while oy + 3 is positive.
    const double nearTop = std::nextafter(oy + 3, 0.0);
    return PolygonOf({ContourOf({{ox + BandEdge, oy}, {ox, oy}, {ox, oy + 3}, {ox + BandEdge, nearTop}})});
}

// Spans BandEdge to 2.4, so it is 2.7 wide and 3 high with an area of 8.1. CutFace lies inside it
// and shares its left edge, which is why their union is still 8.1.
Polygon2D Band(double ox, double oy)
{
    return PolygonOf({ContourOf({{ox + 2.4, oy}, {ox + 2.4, oy + 3}, {ox + BandEdge, oy + 3}, {ox + BandEdge, oy}})});
}

// A 3 x 3 floor less a slot 0.2 wide and 2 deep, open at the top: 9 - 0.4 = 8.6.
Polygon2D Slotted(double ox, double oy)
{
    return PolygonOf({ContourOf({{ox, oy}, {ox + 3, oy}, {ox + 3, oy + 3}, {ox + 1.6, oy + 3}, {ox + 1.6, oy + 1},
                                 {ox + 1.4, oy + 1}, {ox + 1.4, oy + 3}, {ox, oy + 3}})});
}

Polygon2D SlotStrip(double ox, double oy)
{
    // Aiming at ox + 2 makes the step go right whatever the sign of ox. Its size follows the
    // magnitude: near 1e5 neighbouring doubles are about 1.5e-11 apart, so the gap is far wider
    // there than at the origin.
    return PolygonOf({Square(std::nextafter(ox + 1.4, ox + 2), oy + 1, ox + 1.6, oy + 3)});
}

TEST_F(HostGeometryTest, BooleanOperationsHoldForPointsARoundingErrorApart)
{
    using Operation = std::function<MultiPolygon2D(const Polygon2D&, const Polygon2D&)>;
    const Operation unify = [](const Polygon2D& a, const Polygon2D& b) { return Unify({a, b}); };
    const Operation intersect = [](const Polygon2D& a, const Polygon2D& b) { return Intersect({a}, {b}); };
    const Operation subtract = [](const Polygon2D& a, const Polygon2D& b) { return Subtract({a}, {b}); };
    const double face = 0.9;  // 0.3 x 3 less a sliver of no account
    // Serves as the offset of the far case and, halved, as the limit that keeps that case out of
    // ExpectRegular.
    const double far = 1e5;
    struct Case {
        const char* name;
        Polygon2D a;
        Polygon2D b;
        Operation operation;
        double area;
        USize polygons;
    };
    // The polygon counts are the strict part: figures one double apart must not leave a sliver
    // behind, so the band taken from the cut face and the strip met with the floor both expect 0
    // polygons.
    const Case cases[] = {
        {"intersect the cut face with the band again", CutFace(0, 0), Band(0, 0), intersect, face, 1},
        {"intersect the other way", Band(0, 0), CutFace(0, 0), intersect, face, 1},
        {"unify the cut face and the band", CutFace(0, 0), Band(0, 0), unify, 8.1, 1},
        {"subtract the band from the cut face", CutFace(0, 0), Band(0, 0), subtract, 0.0, 0},
        {"subtract the cut face from the band", Band(0, 0), CutFace(0, 0), subtract, 8.1 - face, 1},
        {"unify the slotted floor and its strip", Slotted(0, 0), SlotStrip(0, 0), unify, 9.0, 1},
        {"unify far from the origin", Slotted(-far, far), SlotStrip(-far, far), unify, 9.0, 1},
        {"intersect the slotted floor and its strip", Slotted(0, 0), SlotStrip(0, 0), intersect, 0.0, 0},
        {"subtract the strip from the slotted floor", Slotted(0, 0), SlotStrip(0, 0), subtract, 8.6, 1},
        {"subtract the slotted floor from its strip", SlotStrip(0, 0), Slotted(0, 0), subtract, 0.4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MultiPolygon2D result = c.operation(c.a, c.b);
        // Wider than the 1e-9 used elsewhere: moving points on a 1e-9 grid can change the area of
        // a figure with a perimeter of 12 by about 1e-8.
        EXPECT_NEAR(GetArea(result), c.area, 1e-6);
        EXPECT_EQ(result.GetSize(), c.polygons);
        // Contour areas far from the origin are measured less closely than it asks.
        if (std::fabs(GetBoundBox(c.a).yMin) < far / 2) ExpectRegular(result);
    }
    // Snapped points lie on the grid: the slot closes without a seam.
    const MultiPolygon2D floor = Unify({Slotted(0, 0), SlotStrip(0, 0)});
    ASSERT_EQ(floor.GetSize(), 1u);
    EXPECT_EQ(floor[0].contours.GetSize(), 1u);
    // Only the corners of the 3 x 3 floor remain. The points at x = 1.4 and 1.6 now lie in the
    // middle of a straight top edge and are dropped.
    EXPECT_EQ(floor[0].contours[0].vertices.GetSize(), 4u);
}

TEST_F(HostGeometryTest, ASlantedFaceCutTwiceKeepsItsPiece)
{
    // The face and band above turned in the plane: the first cut computes the corner near the
    // band's edge, the second cut and a union meet it there.
    for (const double degrees : {5.0, 24.0, 48.0, 104.0}) {
        SCOPED_TRACE(degrees);
        const double c = std::cos(degrees * Pi / 180.0);
        const double s = std::sin(degrees * Pi / 180.0);
        // Turns each point counter-clockwise about the origin. Areas do not change, so the upright
        // figures still hold: the band reaches 0.3 into the face, and 0.3 x 3 = 0.9.
        const auto turned = [&](std::initializer_list<Point2D> points) {
            Contour2D contour;
            for (const Point2D& p : points) contour.vertices.Push({c * p.x - s * p.y, s * p.x + c * p.y});
            return PolygonOf({contour});
        };
        const Polygon2D face = turned({{0, 0}, {0, 3}, {-0.6, 3}, {-0.6, 0}});
        const Polygon2D band = turned({{2.4, 0}, {2.4, 3}, {BandEdge, 3}, {BandEdge, 0}});
        const MultiPolygon2D cut = Intersect({face}, {band});
        EXPECT_NEAR(GetArea(cut), 0.9, 1e-9);
        // Snapped to the 1e-9 grid: the slanted edges move by as much.
        EXPECT_NEAR(GetArea(Intersect(cut, {band})), 0.9, 1e-8);
        // The cut piece lies within the band, so adding it must leave the band's own 2.7 x 3 =
        // 8.1.
        MultiPolygon2D both = cut;
        both.Push(band);
        EXPECT_NEAR(GetArea(Unify(both)), 8.1, 1e-8);
    }
}

TEST_F(HostGeometryTest, ResultsTheMachineryGetsRightKeepTheirCoordinates)
{
    // Off any decimal grid, yet nothing a rounding error apart: the corners come back exact.
    const double r = std::sqrt(0.5);
    const Contour2D diamond = ContourOf({{0, -r}, {r, 0}, {0, r}, {-r, 0}});
    const Polygon2D around = PolygonOf({Square(-1, -1, 1, 1)});
    const Polygon2D apart = PolygonOf({Square(2, 2, 3, 3)});
    // Arranged so that the diamond is the last contour of the first polygon each time: the only
    // contour of the intersection, the first of two separate polygons in the union, and the hole
    // left by the subtraction.
    const MultiPolygon2D results[] = {Intersect({PolygonOf({diamond})}, {around}),
                                      Unify({PolygonOf({diamond}), apart}),
                                      Subtract({around}, {PolygonOf({diamond})})};
    for (const MultiPolygon2D& result : results) {
        ASSERT_FALSE(result.IsEmpty());
        // Each corner is looked up among the input's vertices; a tolerance here would hide a move
        // to the grid.
        for (const Point2D& p : result[0].contours.GetLast().vertices)
            EXPECT_TRUE(diamond.vertices.Contains(p)) << p.x << " " << p.y;
    }
}

TEST_F(HostGeometryTest, PolygonsFromPointsAndContourEnds)
{
    // ends holds the index of each contour's last point, counted over the whole list: {3, 7} makes
    // points 0 to 3 the outline and 4 to 7 the next contour. With flags 16 the result is
    // regularised, with 0 the contours stay as drawn.
    struct Case {
        const char* name;
        GS::Array<Point2D> points;
        GS::Array<UIndex> ends;
        UInt32 flags;
        double area;
        USize polygons;
        USize verticesOfFirst;
    };
    // The crossing outline meets itself at (1, 1) and becomes two triangles of area 1 each.
    const Case cases[] = {
        {"clockwise square turned", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {3}, 16, 1.0, 1, 4},
        {"closing repeat dropped", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {4}, 16, 1.0, 1, 4},
        {"outline and hole", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {2, 1}, {2, 2}, {1, 2}}, {3, 7}, 16, 15.0, 1, 4},
        // A hole drawn outside its outline is a region of its own, so its area adds.
        {"hole outside", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 5}, {6, 5}, {6, 6}, {5, 6}}, {3, 7}, 16, 2.0, 2, 4},
        {"crossing outline split", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {3}, 16, 2.0, 2, 3},
        {"no area", {{0, 0}, {1, 0}, {2, 0}}, {2}, 16, 0.0, 0, 0},
        {"crossing outline kept without the flag", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {3}, 0, 0.0, 1, 4},
        {"nothing", {}, {}, 16, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        const MultiPolygon2D result = CreatePolygons(c.points, c.ends, {}, c.flags);
        ASSERT_EQ(result.GetSize(), c.polygons) << c.name;
        if (c.polygons == 0) continue;
        EXPECT_EQ(result[0].contours[0].vertices.GetSize(), c.verticesOfFirst) << c.name;
        // A contour kept as drawn need not be regular: the two halves of the crossing outline have
        // opposite signs and cancel to 0, while ExpectRegular wants a positive outline.
        if (c.flags != 0) {
            EXPECT_NEAR(GetArea(result), c.area, 1e-9) << c.name;
            ExpectRegular(result);
        }
    }
}

TEST_F(HostGeometryTest, PolygonsFromPointsKeepArcsAndRefuseBadLists)
{
    // A unit square whose top edge, listed clockwise, bulges upwards by a half circle: it is
    // turned counter-clockwise with its arc.
    const GS::Array<Point2D> points{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The arc goes from point 1 to point 2, the top edge from (0, 1) to (1, 1). Once the contour
    // is turned that edge runs from (1, 1) to (0, 1), so the arc starts at the other vertex and
    // its angle changes from -Pi to Pi.
    const MultiPolygon2D withArc = CreatePolygons(points, {3}, {PolyArcRec{1, 2, -Pi}}, 16);
    ASSERT_EQ(withArc.GetSize(), 1u);
    const Contour2D& contour = withArc[0].contours[0];
    ASSERT_EQ(contour.arcs.GetSize(), 1u);
    EXPECT_EQ(contour.vertices[contour.arcs[0].begIndex], (Point2D{1, 1}));
    EXPECT_EQ(contour.arcs[0].arcAngle, Pi);
    // The half circle has radius 0.5 and adds Pi x 0.25 / 2 = Pi / 8.
    EXPECT_NEAR(GetArea(withArc), 1.0 + Pi / 8.0, 1e-3);
    // The closing edge may carry an arc too.
    EXPECT_EQ(CreatePolygons(points, {3}, {PolyArcRec{3, 0, Pi / 2}}, 0)[0].contours[0].arcs.GetSize(), 1u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Bad {
        const char* name;
        GS::Array<Point2D> points;
        GS::Array<UIndex> ends;
        GS::Array<PolyArcRec> arcs;
    };
    // The last entry of ends must be the index of the last point, 3 for these points; {2, 1, 3}
    // does finish there but steps back on the way. An arc has to join neighbouring points, and 0
    // to 2 skips one.
    const Bad bad[] = {
        {"ends short of the last point", points, {2}, {}},
        {"ends past the last point", points, {4}, {}},
        {"ends decreasing", points, {2, 1, 3}, {}},
        {"points without ends", points, {}, {}},
        {"arc across two points", points, {3}, {PolyArcRec{0, 2, 1.0}}},
        {"arc outside the points", points, {3}, {PolyArcRec{7, 8, 1.0}}},
        {"coordinate not finite", {{0, 0}, {nan, 0}, {1, 1}}, {2}, {}},
    };
    for (const Bad& b : bad) EXPECT_THROW(CreatePolygons(b.points, b.ends, b.arcs, 16), GS::GSException) << b.name;
}

TEST_F(HostGeometryTest, DegenerateInputRegularised)
{
    struct Case {
        const char* name;
        Polygon2D polygon;
        double area;
        USize polygons;
        USize verticesOfFirst;
    };
    // The spike runs from (2, 0) to (3, 0) and back and encloses nothing, so 2 x 2 = 4 is left.
    // The hole sticking out takes 1 from the outline, and its part outside, 4 - 1 = 3, counts as a
    // region: two L shapes of six vertices, 3 + 3 = 6.
    const Case cases[] = {
        {"repeated points", PolygonOf({ContourOf({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})}), 1.0, 1, 4},
        {"spike", PolygonOf({ContourOf({{0, 0}, {2, 0}, {3, 0}, {2, 0}, {2, 2}, {0, 2}})}), 4.0, 1, 4},
        {"crossing", PolygonOf({ContourOf({{0, 0}, {2, 2}, {2, 0}, {0, 2}})}), 2.0, 2, 3},
        {"two points", PolygonOf({ContourOf({{0, 0}, {1, 0}})}), 0.0, 0, 0},
        {"all on a line", PolygonOf({ContourOf({{0, 0}, {1, 0}, {3, 0}})}), 0.0, 0, 0},
        {"hole of no area", PolygonOf({Square(0, 0, 2, 2), ContourOf({{0.5, 0.5}, {1, 1}, {1.5, 1.5}})}), 4.0, 1, 4},
        {"hole sticking out", PolygonOf({Square(0, 0, 2, 2), Square(1, 1, 3, 3)}), 6.0, 2, 6},
        {"empty", Polygon2D(), 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        const MultiPolygon2D result = Regularize(c.polygon);
        ASSERT_EQ(result.GetSize(), c.polygons) << c.name;
        EXPECT_NEAR(GetArea(result), c.area, 1e-9) << c.name;
        if (c.polygons > 0) {
            EXPECT_EQ(result[0].contours[0].vertices.GetSize(), c.verticesOfFirst) << c.name;
        }
        ExpectRegular(result);
    }

    // A regular polygon keeps its contours; only the orientation turns, arcs with it.
    const Polygon2D clockwise = PolygonOf({ContourOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {{1, 0.5}}), Square(0.5, 0.5, 1, 1)});
    const MultiPolygon2D turned = Regularize(clockwise);
    ASSERT_EQ(turned.GetSize(), 1u);
    EXPECT_NEAR(GetArea(turned), GetArea(clockwise), 1e-12);
    ASSERT_EQ(turned[0].contours[0].arcs.GetSize(), 1u);
    // Walked backwards, the same arc turns the other way, so its angle is negated.
    EXPECT_EQ(turned[0].contours[0].arcs[0].arcAngle, -0.5);
    // The hole was given counter-clockwise, against its clockwise outline, so both contours had to
    // be turned.
    ExpectRegular(turned);
}

TEST_F(HostGeometryTest, AreasLargestPolygonAndFilledHoles)
{
    EXPECT_DOUBLE_EQ(GetContourArea(Square(0, 0, 2, 3)), 6.0);
    // The same 2 x 3 rectangle listed clockwise: equal size, opposite sign.
    EXPECT_DOUBLE_EQ(GetContourArea(ContourOf({{0, 0}, {0, 3}, {2, 3}, {2, 0}})), -6.0);
    EXPECT_DOUBLE_EQ(GetContourArea(Contour2D()), 0.0);
    // The areas are simply added, 12 + 16, although the two overlap; Unify arrives at 25 for the
    // same pair.
    EXPECT_DOUBLE_EQ(GetArea(MultiPolygon2D{Framed, Shifted}), 28.0);

    const Polygon2D big = PolygonOf({Square(0, 0, 3, 3)});
    const Polygon2D sameSize = PolygonOf({Square(5, 5, 8, 8)});
    EXPECT_EQ(LargestPolygon({big, Framed}), Framed);  // 12 less its hole still beats 9
    // Both measure 9, and on a tie the earlier one wins.
    EXPECT_EQ(LargestPolygon({big, sameSize}), big);
    EXPECT_TRUE(IsEmpty(LargestPolygon({})));

    EXPECT_EQ(FillHoles(Framed), PolygonOf({Square(0, 0, 4, 4)}));
    // Each polygon is filled on its own; the overlapping pair is not merged.
    EXPECT_EQ(FillHoles(MultiPolygon2D{Framed, Shifted}), (MultiPolygon2D{PolygonOf({Square(0, 0, 4, 4)}), Shifted}));
    EXPECT_TRUE(IsEmpty(FillHoles(Polygon2D())));
}

TEST_F(HostGeometryTest, ArcsDividedWithinTheGivenDifference)
{
    // A half disc of radius 1 under the chord from (0, 0) to (2, 0), and a square with one
    // quarter-circle edge.
    const Point2D centre{1, 0};
    struct Case {
        const char* name;
        Polygon2D polygon;
        double difference;
    };
    // The arc starts at vertex 0 with the angle Pi, so it runs counter-clockwise about (1, 0) from
    // (0, 0) through (1, -1) to (2, 0).
    const Case cases[] = {
        {"half disc, 1e-5", PolygonOf({ContourOf({{0, 0}, {2, 0}}, {{0, Pi}})}), 1e-5},
        {"half disc, 1e-2", PolygonOf({ContourOf({{0, 0}, {2, 0}}, {{0, Pi}})}), 1e-2},
    };
    for (const Case& c : cases) {
        const Polygon2D divided = DivideArcs(c.polygon, ArcDivParams(c.difference));
        ASSERT_EQ(divided.contours.GetSize(), 1u) << c.name;
        const Contour2D& contour = divided.contours[0];
        EXPECT_TRUE(contour.arcs.IsEmpty()) << c.name;
        ASSERT_GE(contour.vertices.GetSize(), 3u) << c.name;
        // Every chord but the closing diameter stays within the difference of the circle.
        for (UIndex i = 1; i + 1 < contour.vertices.GetSize(); ++i) {
            const Point2D& p = contour.vertices[i];
            const Point2D& q = contour.vertices[i + 1];
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 1.0, 1e-12) << c.name;
            // A chord is farthest from its circle at the middle. One spanning 0.283 rad is off by
            // 1 - cos(0.1415) = 0.01, so at a difference of 1e-2 the half circle takes at least
            // twelve chords.
            const Point2D middle{(p.x + q.x) / 2, (p.y + q.y) / 2};
            EXPECT_LE(1.0 - std::hypot(middle.x - centre.x, middle.y - centre.y), c.difference + 1e-15) << c.name;
        }
    }
    // The chords lie within the difference of the arc, so less than difference times the
    // arc's length is lost.
    const Polygon2D fine = DivideArcs(cases[0].polygon, ArcDivParams(1e-5));
    EXPECT_NEAR(GetArea(fine), Pi / 2, 1e-5 * Pi);
    // A looser difference must give fewer points, which shows that the parameter is heeded.
    EXPECT_LT(DivideArcs(cases[1].polygon, ArcDivParams(1e-2)).contours[0].vertices.GetSize(),
              fine.contours[0].vertices.GetSize());

    // A difference beyond the arc's height leaves its chord.
    EXPECT_EQ(DivideArcs(cases[0].polygon, ArcDivParams(5.0)), PolygonOf({ContourOf({{0, 0}, {2, 0}})}));
    const Polygon2D square = PolygonOf({Square(0, 0, 1, 1)});
    EXPECT_EQ(DivideArcs(square, ArcDivParams(1e-5)), square);
    // Chords cannot follow an arc with a difference of zero, and the value is refused even for a
    // polygon without arcs.
    EXPECT_THROW(DivideArcs(square, ArcDivParams(0.0)), GS::GSException);
}

TEST_F(HostGeometryTest, SegmentCutByPolygonInBothBoundaryModes)
{
    const Polygon2D lShape = PolygonOf({ContourOf({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}})});
    const Polygon2D diamond = PolygonOf({ContourOf({{0, -1}, {1, 0}, {0, 1}, {-1, 0}})});
    struct Case {
        const char* name;
        Polygon2D polygon;
        Sector segment;
        // 1 counts stretches along the boundary as inside, 0 leaves them out.
        Int32 mode;
        // An initializer_list does not own its elements. The braces of the table keep them alive
        // as long as cases; a Case assembled in a helper and returned would point at elements
        // already gone.
        std::initializer_list<Sector> expected;
    };
    // Pieces follow the segment's own direction, so the reversed row runs from x = 4 down to 0
    // with the ends swapped. In the L the segment lies on x + y = 3: it leaves at (1, 2), crosses
    // the notch and enters again at (2, 1). A point 1e-12 off an edge counts as on it, from either
    // side.
    const Case cases[] = {
        {"across the hole", Framed, {{-1, 2}, {5, 2}}, 0, {{{0, 2}, {1, 2}}, {{3, 2}, {4, 2}}}},
        {"across the hole, boundary in", Framed, {{-1, 2}, {5, 2}}, 1, {{{0, 2}, {1, 2}}, {{3, 2}, {4, 2}}}},
        {"across, reversed", Framed, {{5, 2}, {-1, 2}}, 0, {{{4, 2}, {3, 2}}, {{1, 2}, {0, 2}}}},
        {"starting inside", Framed, {{0.5, 2}, {2, 2}}, 0, {{{0.5, 2}, {1, 2}}}},
        {"along the outline", Framed, {{-1, 0}, {5, 0}}, 1, {{{0, 0}, {4, 0}}}},
        {"along the outline, boundary out", Framed, {{-1, 0}, {5, 0}}, 0, {}},
        {"along the hole's edge", Framed, {{0, 1}, {4, 1}}, 1, {{{0, 1}, {4, 1}}}},
        {"along the hole's edge, boundary out", Framed, {{0, 1}, {4, 1}}, 0, {{{0, 1}, {1, 1}}, {{3, 1}, {4, 1}}}},
        {"through the corner of an L", lShape, {{0.5, 2.5}, {2.5, 0.5}}, 0, {{{0.5, 2.5}, {1, 2}}, {{2, 1}, {2.5, 0.5}}}},
        {"through the corner of an L, boundary in", lShape, {{0.5, 2.5}, {2.5, 0.5}}, 1,
         {{{0.5, 2.5}, {1, 2}}, {{2, 1}, {2.5, 0.5}}}},
        // A computed point lies a rounding error beside a slanted edge: still along it.
        {"a rounding error outside a slanted edge", diamond, {{0.1, 0.9 + 1e-12}, {0.9, 0.1 + 1e-12}}, 1,
         {{{0.1, 0.9}, {0.9, 0.1}}}},
        {"a rounding error outside, boundary out", diamond, {{0.1, 0.9 + 1e-12}, {0.9, 0.1 + 1e-12}}, 0, {}},
        {"a rounding error inside, boundary out", diamond, {{0.1, 0.9 - 1e-12}, {0.9, 0.1 - 1e-12}}, 0, {}},
        {"past the edge's end", diamond, {{-0.5, 1.5}, {0.5, 0.5 + 1e-12}}, 1, {{{0, 1}, {0.5, 0.5}}}},
        {"outside", Framed, {{5, 5}, {6, 6}}, 1, {}},
        {"no length", Framed, {{0.5, 0.5}, {0.5, 0.5}}, 1, {}},
        {"empty polygon", Polygon2D(), {{0, 0}, {1, 1}}, 1, {}},
    };
    for (const Case& c : cases) ExpectSectors(IntersectSegment(c.polygon, c.segment, c.mode), c.expected, c.name);
    // 2 is neither mode and must be refused, not taken for one of them.
    EXPECT_THROW(IntersectSegment(Framed, {{0, 0}, {1, 1}}, 2), GS::GSException);
}

TEST_F(HostGeometryTest, HalfPlaneCut)
{
    const Polygon2D square = PolygonOf({Square(0, 0, 2, 2)});
    struct Case {
        const char* name;
        Polygon2D polygon;
        // Keeps the points whose dot product with the normal is at most the offset: {{0, -1}, -1}
        // means -y <= -1, so y >= 1. The normal is not scaled to unit length first: {{0, 4}, 2}
        // means 4y <= 2, which keeps y up to 0.5 and an area of 2 x 0.5 = 1.
        HalfPlane2D halfPlane;
        double area;
        USize polygons;
        USize contoursOfFirst;
    };
    // Cutting Framed at x = 2 opens the hole to the cut and leaves one contour with 8 - 2 = 6. At
    // x = 3.5 the hole stays whole, so there are two contours and 14 - 4 = 10.
    const Case cases[] = {
        {"left half", square, {{1, 0}, 1}, 2.0, 1, 1},
        {"upper half", square, {{0, -1}, -1}, 2.0, 1, 1},
        {"below the diagonal", square, {{1, 1}, 2}, 2.0, 1, 1},
        {"normal not unit", square, {{0, 4}, 2}, 1.0, 1, 1},
        {"all of it", square, {{1, 0}, 100}, 4.0, 1, 1},
        {"none of it", square, {{1, 0}, -100}, 0.0, 0, 0},
        {"on the edge", square, {{1, 0}, 0}, 0.0, 0, 0},
        {"through the hole", Framed, {{1, 0}, 2}, 6.0, 1, 1},
        {"beside the hole", Framed, {{1, 0}, 3.5}, 10.0, 1, 2},
        {"far from the origin", PolygonOf({Square(1000, 1000, 1002, 1002)}), {{-1, 0}, -1001}, 2.0, 1, 1},
    };
    for (const Case& c : cases) {
        ExpectResult(CutByHalfPlane(c.polygon, c.halfPlane), c.area, c.polygons, c.contoursOfFirst, c.name);
    }
    EXPECT_THROW(CutByHalfPlane(square, {{0, 0}, 1}), GS::GSException);
    EXPECT_THROW(CutByHalfPlane(square, {{1, 0}, std::numeric_limits<double>::infinity()}), GS::GSException);
}

TEST_F(HostGeometryTest, SectorHelpersAndTolerances)
{
    // Sides 3 and 4 give the length 5 and the direction (0.6, 0.8). It is not const because
    // InvertDirection swaps its ends in place.
    Sector sector{{0, 0}, {3, 4}};
    EXPECT_DOUBLE_EQ(sector.GetLength(), 5.0);
    const GS::Optional<Point2D> direction = sector.GetDirection(DistanceTolerance(1e-12));
    ASSERT_TRUE(direction.has_value());
    EXPECT_DOUBLE_EQ(direction->x, 0.6);
    EXPECT_DOUBLE_EQ(direction->y, 0.8);
    // Ends that coincide have no direction, so the result is empty.
    EXPECT_FALSE((Sector{{1, 1}, {1, 1}}).GetDirection(DistanceTolerance(1e-12)).has_value());
    EXPECT_FALSE((Sector{{0, 0}, {1e-6, 0}}).GetDirection().has_value());  // within the default 1e-5
    EXPECT_TRUE((Sector{{0, 0}, {1e-6, 0}}).GetDirection(DistanceTolerance(1e-12)).has_value());

    sector.InvertDirection();
    EXPECT_EQ(sector.c1, (Point2D{3, 4}));
    EXPECT_EQ(sector.c2, (Point2D{0, 0}));

    struct Case {
        Point2D point;
        double tolerance;
        bool contained;
    };
    const Sector axis{{0, 0}, {2, 0}};
    // With EPS at 1e-5 a point 5e-6 beside the axis is on it and one 2e-5 away is not, unless the
    // tolerance grows to 1e-4. The ends work alike: 2.00002 is 2e-5 too far, and (-1, 0) is on the
    // line but a whole unit outside the segment.
    const Case cases[] = {
        {{1, 0}, EPS, true},       {{2, 0}, EPS, true},       {{1, 5e-6}, EPS, true},  {{1, 2e-5}, EPS, false},
        {{2.00002, 0}, EPS, false}, {{1, 2e-5}, 1e-4, true}, {{-1, 0}, 1e-4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(axis.ContainsPoint(c.point, DistanceTolerance(c.tolerance)), c.contained)
            << c.point.x << "," << c.point.y << " within " << c.tolerance;
    EXPECT_TRUE(axis.ContainsPoint({1, 5e-6}));

    EXPECT_TRUE(IsNear({0, 0}, {5e-5, 0}, 1e-4));
    EXPECT_FALSE(IsNear({0, 0}, {2e-4, 0}, 1e-4));
    EXPECT_FALSE(IsNear({0, 0}, {5e-5, 0}));
    EXPECT_EQ(DistanceTolerance().Get(), EPS);
    EXPECT_GT(AngleTolerance::Default.Get(), 0.0);
}

TEST_F(HostGeometryTest, FailureAskedForThrowsOnce)
{
    const MultiPolygon2D a{Framed};
    const MultiPolygon2D b{Shifted};
    Host::FailNextGeometryOperation();
    EXPECT_THROW(Intersect(a, b), GS::GSException);
    // The throw has used up the request, so the same call now gives its ordinary result.
    EXPECT_NEAR(GetArea(Intersect(a, b)), 3.0, 1e-9);

    // Measures do not count; the second operation from now throws.
    Host::FailNextGeometryOperation(1);
    // LargestPolygon leaves the count as it is, Unify is the one operation let through, and
    // Regularize takes the failure.
    EXPECT_EQ(LargestPolygon(a), Framed);
    EXPECT_NO_THROW(Unify(a));
    EXPECT_THROW(Regularize(Shifted), GS::GSException);
    EXPECT_NO_THROW(Regularize(Shifted));

    Host::FailNextGeometryOperation();
    Host::ClearGeometryFailure();
    EXPECT_NO_THROW(Subtract(a, b));

    // Every operation that may throw takes part.
    const std::function<void()> operations[] = {
        [&] { CreatePolygons({{0, 0}, {1, 0}, {1, 1}}, {2}, {}, 16); },
        [&] { Regularize(Framed); },
        [&] { Unify(a); },
        [&] { Intersect(a, b); },
        [&] { Subtract(a, b); },
        [&] { DivideArcs(Framed, ArcDivParams(1e-5)); },
        [&] { IntersectSegment(Framed, {{0, 0}, {1, 1}}, 0); },
        [&] { CutByHalfPlane(Framed, {{1, 0}, 1}); },
    };
    // The second run matters as much as the first: the same input then succeeds, so the throw came
    // from the request and was spent by it.
    for (const auto& operation : operations) {
        Host::FailNextGeometryOperation();
        EXPECT_THROW(operation(), GS::GSException);
        EXPECT_NO_THROW(operation());
    }

    const double inf = std::numeric_limits<double>::infinity();
    // No request is pending here; the infinite coordinate alone has to be refused.
    EXPECT_THROW(Unify({PolygonOf({ContourOf({{0, 0}, {inf, 0}, {1, 1}})})}), GS::GSException);
}

}  // namespace
