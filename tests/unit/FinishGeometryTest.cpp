/*
 * The tests pin down the plane geometry behind finishes: cutting openings out of a face, comparing
 * slab planes over an area, and building offset bands and rotated points. They share no state but
 * the infinity constant; each builds its own input. The first runs a table of cuts and
 * cross-checks the pieces by count, validity and area, while the second uses one 4 by 4 square for
 * both coplanarity and coverage.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "roombook/records/FinishGeometry.hpp"

namespace {

using Geometry::Box2DData;
using Geometry::Point2D;

constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(FinishGeometryTest, BoxSubtraction)
{
    const Box2DData face{0, 0, 3, 2.7};
    struct Case {
        const char* what;
        GS::Array<Box2DData> cuts;
        bool ok;
        // Two windows give seven: the second falls inside one of the four pieces left by the first
        // and splits it into four, 3 + 4.
        size_t parts;
    } cases[] = {
        {"a window inside: four around it", {{1, 1, 2, 2}}, true, 4},
        {"a door down to the bottom edge: three", {{1, 0, 2, 2}}, true, 3},
        {"touching along an edge cuts nothing", {{3, 0, 4, 1}}, true, 1},
        {"apart", {{5, 5, 6, 6}}, true, 1},
        {"covering the face: nothing left", {{-1, -1, 4, 4}}, true, 0},
        {"two windows", {{0.5, 1, 1, 2}, {2, 1, 2.5, 2}}, true, 7},
        {"an inverted cut", {{2, 1, 1, 2}}, false, 0},
        {"a zero-width cut", {{1, 1, 1, 2}}, false, 0},
        {"a cut that is not finite", {{1, 1, Inf, 2}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale box must vanish in refused cases too, which expect zero parts.
        GS::Array<Box2DData> parts = {Box2DData{9, 9, 10, 10}};  // cleared first
        EXPECT_EQ(Roombook::Box_SubtractAll(face, c.cuts, parts), c.ok);
        EXPECT_EQ(parts.GetSize(), c.parts);
        double area = 0.0;
        for (const Box2DData& b : parts) {
            EXPECT_TRUE(Roombook::Box_IsValid(b));
            area += (b.xMax - b.xMin) * (b.yMax - b.yMin);
        }
        if (c.ok && c.cuts.GetSize() == 1 && c.parts > 0) {
            const Box2DData& cut = c.cuts[0];
            // Clamping matters for a cut lying apart: 3 - 5 = -2 and 2.7 - 5 = -2.3 would
            // otherwise multiply to a false overlap of 4.6.
            const double w = std::max(0.0, std::min(face.xMax, cut.xMax) - std::max(face.xMin, cut.xMin));
            const double h = std::max(0.0, std::min(face.yMax, cut.yMax) - std::max(face.yMin, cut.yMin));
            EXPECT_NEAR(area, 3 * 2.7 - w * h, 1e-12);
        }
    }
    GS::Array<Box2DData> parts;
    EXPECT_FALSE(Roombook::Box_SubtractAll({0, 0, 0, 1}, {}, parts));
    EXPECT_TRUE(parts.IsEmpty());
}

TEST(FinishGeometryTest, SlabPlanesAndCoplanarity)
{
    Roombook::OtdSlab flat;
    flat.level = 3.0;
    Roombook::OtdSlab raised = flat;
    raised.level = 3.0 + 2e-6;
    Roombook::OtdSlab sloped;
    sloped.x0 = 1;
    sloped.y0 = 2;
    sloped.level = 0.5;
    sloped.slopeX = 0.1;
    sloped.slopeY = -0.2;
    // The level holds at (x0, y0): 0.5 + 0.1 * (3 - 1) - 0.2 * (1 - 2) = 0.9.
    EXPECT_DOUBLE_EQ(Roombook::OtdSlab_ZAt(sloped, {3, 1}), 0.2 + 0.5 + 0.2);

    Geometry::Polygon2D square;
    Roombook::Polygon_FromOffsetSegment(square, {0, 0}, {4, 0}, 0, 4);
    const Geometry::MultiPolygon2D area = {square};
    EXPECT_FALSE(Roombook::OtdSlab_IsCoplanarWith(flat, raised, area));
    EXPECT_TRUE(Roombook::OtdSlab_IsCoplanarWith(flat, flat, area));
    EXPECT_TRUE(Roombook::OtdSlab_IsCoplanarWith(sloped, sloped, area));
    EXPECT_FALSE(Roombook::OtdSlab_IsCoplanarWith(flat, sloped, area));
    // A NaN slope makes a slab not coplanar even with itself.
    Roombook::OtdSlab broken = flat;
    broken.slopeX = std::nan("");
    EXPECT_FALSE(Roombook::OtdSlab_IsCoplanarWith(broken, broken, area));
    // With no polygon only the slopes are compared.
    EXPECT_TRUE(Roombook::OtdSlab_IsCoplanarWith(flat, raised, {}));

    EXPECT_NEAR(Roombook::Polygons_AreaTolerance(area), (16 * 0.05 + 1) * 1e-6, 1e-15);

    // A sliver of P outside Q up to P's tolerance still counts as covered.
    const double tolerance = (16 * 0.05 + 1) * 1e-6;
    for (const auto& c : {std::make_pair(0.9 * tolerance, true), std::make_pair(1.1 * tolerance, false)}) {
        Geometry::Polygon2D cover;
        // The cover is short by c.first / 4 along a side of 4, so the uncovered area is exactly
        // c.first: 1.62e-6 passes the tolerance of 1.8e-6, 1.98e-6 does not.
        Roombook::Polygon_FromOffsetSegment(cover, {0, 0}, {4, 0}, 0, 4 - c.first / 4);
        EXPECT_EQ(Roombook::Polygons_IsCoveredBy(area, {cover}), c.second) << c.first;
    }
    EXPECT_TRUE(Roombook::Polygons_IsCoveredBy({}, area));
}

TEST(FinishGeometryTest, BandsOffsetsAndRotation)
{
    Point2D p1, p2, p3, p4;
    // Offset 0: the band starts on the segment and reaches its depth to the right of a->b.
    ASSERT_TRUE(Roombook::Segment_OffsetCorners({0, 0}, {2, 0}, 0.3, 0, false, p1, p2, p3, p4));
    EXPECT_EQ(p1, (Point2D{0, 0}));
    EXPECT_EQ(p2, (Point2D{2, 0}));
    EXPECT_NEAR(p3.y, -0.3, 1e-15);
    // p4 lies beside p2, so the corners do not run round the band in the order p1 to p4.
    EXPECT_NEAR(p4.x, 2, 1e-15);
    // With the flag set the band starts 0.1 to the right and grows left by its depth: -0.1 + 0.3 =
    // 0.2.
    ASSERT_TRUE(Roombook::Segment_OffsetCorners({0, 0}, {2, 0}, 0.3, 0.1, true, p1, p2, p3, p4));
    EXPECT_NEAR(p1.y, -0.1, 1e-15);
    EXPECT_NEAR(p3.y, 0.2, 1e-15);
    const struct {
        Point2D b;
        double depth;
        double offset;
    } refused[] = {{{0, 0}, 1, 0}, {{1, 0}, 0, 0}, {{1, 0}, -1, 0}, {{1, 0}, 1, Inf}, {{Inf, 0}, 1, 0}};
    for (const auto& r : refused)
        EXPECT_FALSE(Roombook::Segment_OffsetCorners({0, 0}, r.b, r.depth, r.offset, false, p1, p2, p3, p4));

    Geometry::Polygon2D band;
    // Positive offsets go to the left of a->b here, opposite to the unflipped corners above.
    Roombook::Polygon_FromOffsetSegment(band, {0, 0}, {2, 0}, 0, 1);
    ASSERT_EQ(band.contours.GetSize(), 1u);
    EXPECT_EQ(band.contours[0].vertices, (GS::Array<Point2D>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));

    Point2D rotated;
    // The last two arguments are sine and cosine, in that order: 1, 0 is a quarter turn
    // counterclockwise.
    Roombook::Point2_Rotate({1, 0}, rotated, 1, 0);
    EXPECT_EQ(rotated, (Point2D{0, 1}));
}

}  // namespace
