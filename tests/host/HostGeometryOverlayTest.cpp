// The boolean operations on nearly degenerate pairs (tests/support/NearlyDegenerateGeometry.hpp),
// against the oracles that need no second engine and against Boost.Geometry as a second engine:
// where the two disagree, the oracles tell which is right, and it must be ours.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "NearlyDegenerateGeometry.hpp"

namespace {

using namespace Geometry;
using NearlyDegenerate::Areas;
using NearlyDegenerate::Pair;

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint, false>;
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;

BoostMulti ToBoost(const Polygon2D& polygon)
{
    BoostPolygon boost;
    for (const Point2D& p : polygon.contours[0].vertices) boost.outer().push_back(BoostPoint(p.x, p.y));
    boost.outer().push_back(boost.outer().front());
    bg::correct(boost);
    return BoostMulti{boost};
}

// Boost.Geometry as the host layer ran it before: without its rescaling. A refusal is an area
// no oracle takes.
Areas BoostAreas(const Pair& pair)
{
    const BoostMulti a = ToBoost(pair.a);
    const BoostMulti b = ToBoost(pair.b);
    const auto area = [](auto operation) {
        try {
            BoostMulti out;
            operation(out);
            return bg::area(out);
        } catch (const std::exception&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    Areas x;
    x.a = bg::area(a);
    x.b = bg::area(b);
    x.shared = area([&](BoostMulti& out) { bg::intersection(a, b, out); });
    x.united = area([&](BoostMulti& out) { bg::union_(a, b, out); });
    x.onlyA = area([&](BoostMulti& out) { bg::difference(a, b, out); });
    x.selfShared = area([&](BoostMulti& out) { bg::intersection(a, a, out); });
    x.selfUnited = area([&](BoostMulti& out) { bg::union_(a, a, out); });
    x.selfLess = area([&](BoostMulti& out) { bg::difference(a, a, out); });
    return x;
}

bool Agree(double x, double y, double tolerance) { return std::fabs(x - y) <= tolerance; }

bool Regular(const MultiPolygon2D& polygons)
{
    for (const Polygon2D& polygon : polygons)
        for (UIndex i = 0; i < polygon.contours.GetSize(); ++i)
            if ((GetContourArea(polygon.contours[i]) > 0.0) != (i == 0)) return false;
    return true;
}

// Parameters in [0, 1) from a seeded generator, the same on every machine.
struct Parameters {
    std::mt19937_64 engine;
    double operator()() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
};

TEST(HostGeometryOverlayTest, NearlyDegenerateFamiliesKeepTheOraclesWhereBoostDoesNot)
{
    constexpr int CasesPerFamily = 500;
    for (int family = 0; family < NearlyDegenerate::FamilyCount; ++family) {
        SCOPED_TRACE(NearlyDegenerate::FamilyNames[family]);
        Parameters next{std::mt19937_64(0x5eed0000u + family)};
        int boostWrong = 0;
        for (int i = 0; i < CasesPerFamily; ++i) {
            const Pair pair = NearlyDegenerate::MakePair(family, next);
            SCOPED_TRACE(pair.description);
            Areas ours;
            try {
                const MultiPolygon2D shared = Intersect({pair.a}, {pair.b});
                const MultiPolygon2D united = Unify({pair.a, pair.b});
                const MultiPolygon2D onlyA = Subtract({pair.a}, {pair.b});
                EXPECT_TRUE(Regular(shared) && Regular(united) && Regular(onlyA));
                // Snap-rounding shuffles its index at random; the result must not show it.
                EXPECT_EQ(Intersect({pair.a}, {pair.b}), shared);
                ours = NearlyDegenerate::LibraryAreas(pair);
            } catch (const GS::GSException& e) {
                ADD_FAILURE() << "refused: " << e.what();
                continue;
            }
            EXPECT_EQ(NearlyDegenerate::Broken(pair, ours), "");

            const Areas boost = BoostAreas(pair);
            const double tol = pair.tolerance;
            if (Agree(ours.shared, boost.shared, tol) && Agree(ours.united, boost.united, tol) &&
                Agree(ours.onlyA, boost.onlyA, tol) && Agree(ours.selfShared, boost.selfShared, tol) &&
                Agree(ours.selfUnited, boost.selfUnited, tol) && Agree(ours.selfLess, boost.selfLess, tol))
                continue;
            ++boostWrong;
            EXPECT_NE(NearlyDegenerate::Broken(pair, boost), "")
                << "the engines disagree and the oracles hold for both: ours " << ours.shared << " " << ours.united
                << " " << ours.onlyA << ", Boost " << boost.shared << " " << boost.united << " " << boost.onlyA;
        }
        RecordProperty(std::string("boost_wrong_") + std::to_string(family), boostWrong);
    }
}

// Pairs an engine got wrong (the earlier one, Boost.Geometry with snapping, or GEOS's floating
// overlay alone), each turned by an angle it failed at, with the areas a hand computation gives.
TEST(HostGeometryOverlayTest, PairsAnEngineGotWrong)
{
    using NearlyDegenerate::Placed;
    using NearlyDegenerate::Placement;
    using NearlyDegenerate::Rectangle;
    const auto turned = [](double angle, double ox = 0.0, double oy = 0.0) {
        Placement placement;
        placement.angle = angle;
        placement.ox = ox;
        placement.oy = oy;
        return placement;
    };
    struct Case {
        const char* name;
        Polygon2D a;
        Polygon2D b;
        double shared;
        double united;
        double onlyA;
    };
    const Case cases[] = {
        // It returned B alone as the union.
        {"a 2.75 x 3.5 rectangle standing on the top edge of a 4 x 1 one, reaching past its end",
         Placed(Rectangle(0, 0, 4, 1), turned(0.26)), Placed(Rectangle(-0.5, 1, 2.25, 4.5), turned(0.26)), 0.0,
         4.0 + 2.75 * 3.5, 4.0},
        // It took nothing away.
        {"a 4 x 5 corner of a 9 x 8 rectangle", Placed(Rectangle(0, 0, 9, 8), turned(0.85)),
         Placed(Rectangle(5, 3, 9, 8), turned(0.85)), 20.0, 72.0, 52.0},
        // Nothing left of A, then an intersection of twice what is shared.
        {"a strip 5 long and 1e-4 wide, and its copy shifted 2.5 along", Placed(Rectangle(0, 0, 5, 1e-4), turned(0.34)),
         Placed(Rectangle(2.5, 0, 7.5, 1e-4), turned(0.34)), 2.5e-4, 7.5e-4, 2.5e-4},
        {"the same strip turned 0.69", Placed(Rectangle(0, 0, 5, 1e-4), turned(0.69)),
         Placed(Rectangle(2.5, 0, 7.5, 1e-4), turned(0.69)), 2.5e-4, 7.5e-4, 2.5e-4},
        // GEOS's floating overlay alone gives an empty intersection: B's corners lie a rounding
        // error off A's edges, which takes the operation to the snapping grid.
        {"a 3.15 x 2 rectangle inside a 9 x 2 one across its height", Placed(Rectangle(0, 0, 9, 2), turned(0.396, 3, -4)),
         Placed(Rectangle(4.8, 0, 7.95, 2), turned(0.396, 3, -4)), 6.3, 18.0, 18.0 - 6.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapped to the grid of 1e-9, edges move by as much.
        const double tolerance = 2e-9 * (NearlyDegenerate::Perimeter(c.a) + NearlyDegenerate::Perimeter(c.b));
        EXPECT_NEAR(GetArea(Intersect({c.a}, {c.b})), c.shared, tolerance);
        EXPECT_NEAR(GetArea(Unify({c.a, c.b})), c.united, tolerance);
        EXPECT_NEAR(GetArea(Subtract({c.a}, {c.b})), c.onlyA, tolerance);
    }
}

// A door's floor strip standing on a slanted edge of the floor, as a layout turned by 3.61 rad
// and moved 1 km leaves them: the strip's corners lie a rounding error off the edge, so the union
// is snap-rounded. It is one polygon, and the vertices no other point shares their grid cell
// with keep their coordinates.
TEST(HostGeometryOverlayTest, AStripOnASlantedEdgeUnitesIntoOnePolygon)
{
    Polygon2D floor;
    floor.contours.PushNew().vertices = {{0, 0},
                                         {-0.45980460830896608, -3.9734845818472531},
                                         {2.5203088280764741, -4.318338038078978},
                                         {2.98011343638544, -0.34485345623172459}};
    Polygon2D strip;
    strip.contours.PushNew().vertices = {{-0.063223133642482846, -0.54635413000399735},
                                         {-0.16667917051200021, -1.4403881609196292},
                                         {-0.36535339960436286, -1.4173979305041808},
                                         {-0.26189736273484548, -0.52336389958854901}};
    const MultiPolygon2D united = Unify({floor, strip});
    ASSERT_EQ(united.GetSize(), 1u);
    EXPECT_EQ(united[0].contours.GetSize(), 1u);
    EXPECT_NEAR(GetArea(united), 12.0 + 0.18, 1e-7);
    for (const Point2D& corner : floor.contours[0].vertices)
        EXPECT_TRUE(united[0].contours[0].vertices.Contains(corner)) << corner.x << " " << corner.y;
    EXPECT_TRUE(united[0].contours[0].vertices.Contains(strip.contours[0].vertices[2]));
}

}  // namespace
