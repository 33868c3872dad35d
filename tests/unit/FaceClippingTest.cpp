/*
 * Checks how room faces become flat polygons, how they are cut to a zone's plan outline and height
 * band, and which segments two faces share. The clipping tests describe a face by its plane and 3D
 * contours, build a SurfaceFrame from it and pass both on, so the frame has to be rebuilt whenever
 * the plane changes. Results are compared mainly as areas, which do not depend on how the frame's
 * axes lie. The shared segments are found from the two faces alone and compared in room
 * coordinates.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/FaceClipping.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using Roombook::RoomSurface;
using Roombook::SurfaceFrame;
using Roombook::Vec3;

using Points = std::initializer_list<Vec3>;

// The plane is normal · p + offset = 0, so a floor at z = 3 with normal (0, 0, 1) needs offset -3.
// The first contour is the outline and the later ones are holes. Nothing checks that the points
// lie in the plane; the caller has to see to that.
RoomSurface Face(const Vec3& normal, double offset, std::initializer_list<Points> contours)
{
    RoomSurface face;
    face.normal = normal;
    face.offset = offset;
    bool first = true;
    for (const Points& points : contours) {
        Roombook::RoomSurfaceContour contour;
        contour.hole = !first;
        for (const Vec3& p : points) contour.vertices.Push({p, p});
        face.contours.Push(contour);
        first = false;
    }
    return face;
}

Geometry::Polygon2D Square(double size)
{
    Geometry::Polygon2D square;
    square.contours.Push({{{0, 0}, {size, 0}, {size, size}, {0, size}}, {}});
    return square;
}

double Area(const Geometry::MultiPolygon2D& polygons) { return Roombook::Polygons_TotalArea(polygons); }

TEST(FaceClippingTest, FacePolygonsKeepTheirHolesInside)
{
    // The outline covers 4 × 4 = 16 and the hole 1, which leaves 15.
    const RoomSurface floor = Face({0, 0, 1}, -3, {{{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}},
                                                   {{1, 1, 3}, {1, 2, 3}, {2, 2, 3}, {2, 1, 3}}});
    SurfaceFrame frame;
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, floor));
    Geometry::MultiPolygon2D polygons;
    ASSERT_TRUE(Roombook::SourceFace_ToPolygons(floor, frame, polygons));
    EXPECT_NEAR(Area(polygons), 15, 1e-9);

    // The hole lies wholly outside the outline, which makes the face invalid. It is in the same
    // plane as the floor above, so that frame still fits.
    const RoomSurface outside = Face({0, 0, 1}, -3, {{{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}},
                                                     {{6, 6, 3}, {6, 7, 3}, {7, 7, 3}, {7, 6, 3}}});
    polygons.Clear();
    EXPECT_FALSE(Roombook::SourceFace_ToPolygons(outside, frame, polygons));
    const RoomSurface twoPoints = Face({0, 0, 1}, -3, {{{0, 0, 3}, {4, 0, 3}}});
    EXPECT_FALSE(Roombook::SourceFace_ToPolygons(twoPoints, frame, polygons));
}

TEST(FaceClippingTest, WallFacesAreCutToTheZonesBand)
{
    const Geometry::Polygon2D zone = Square(4);
    // A wall face in the plane x = 2 running past the zone on both sides, 5 high.
    const RoomSurface crossing = Face({1, 0, 0}, -2, {{{2, -1, 0}, {2, 6, 0}, {2, 6, 5}, {2, -1, 5}}});
    SurfaceFrame frame;
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, crossing));
    Geometry::MultiPolygon2D region;
    // The region comes from the zone and the band, not from the face's own extent: 4 wide along y
    // and 2.7 high, although the face runs from -1 to 6 and up to 5.
    ASSERT_TRUE(Roombook::RoomSurface_ZoneClipRegion(crossing, zone, frame, 0, 2.7, region));
    ASSERT_EQ(region.GetSize(), 1u);
    EXPECT_NEAR(Area(region), 4 * 2.7, 1e-9);
    Geometry::MultiPolygon2D clipped;
    ASSERT_TRUE(Roombook::RoomSurface_ClipToZone(crossing, zone, frame, 0, 2.7, clipped));
    EXPECT_NEAR(Area(clipped), 4 * 2.7, 1e-9);

    // Along the zone's edge the face still counts as inside.
    const RoomSurface edge = Face({-1, 0, 0}, 0, {{{0, 4, 0}, {0, 0, 0}, {0, 0, 3}, {0, 4, 3}}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, edge));
    // The region still holds the previous result. The expected 4 × 2.7 rather than double that
    // shows that the call replaces its output.
    ASSERT_TRUE(Roombook::RoomSurface_ZoneClipRegion(edge, zone, frame, 0, 2.7, region));
    EXPECT_NEAR(Area(region), 4 * 2.7, 1e-9);

    // A face whose line touches the zone at a corner only: an empty region.
    const double r = std::sqrt(0.5);
    // The plane is x + y = 8, which meets the 4 × 4 zone only at (4, 4). The call still returns
    // true: an empty region is a result, not a failure.
    const RoomSurface corner = Face({r, r, 0}, -8 * r, {{{5, 3, 0}, {3, 5, 0}, {3, 5, 3}, {5, 3, 3}}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, corner));
    ASSERT_TRUE(Roombook::RoomSurface_ZoneClipRegion(corner, zone, frame, 0, 2.7, region));
    EXPECT_TRUE(region.IsEmpty());
}

TEST(FaceClippingTest, ASlopedFaceKeepsThePartBetweenTheZonesFloorAndTop)
{
    const Geometry::Polygon2D zone = Square(4);
    // z = y: a face at 45 degrees, running from below the zone's floor to above its top.
    const double r = std::sqrt(0.5);
    const RoomSurface sloped = Face({0, -r, r}, 0, {{{0, -1, -1}, {4, -1, -1}, {4, 6, 6}, {0, 6, 6}}});
    SurfaceFrame frame;
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, sloped));
    Geometry::MultiPolygon2D region;
    // A sloped face has no such region, so this call refuses it, while RoomSurface_ClipToZone
    // below handles the slope itself.
    EXPECT_FALSE(Roombook::RoomSurface_ZoneClipRegion(sloped, zone, frame, 0, 2.7, region));
    Geometry::MultiPolygon2D clipped;
    ASSERT_TRUE(Roombook::RoomSurface_ClipToZone(sloped, zone, frame, 0, 2.7, clipped));
    // With z = y the band from 0 to 2.7 keeps y from 0 to 2.7, which is 2.7 × √2 along the slope,
    // times the width of 4.
    EXPECT_NEAR(Area(clipped), 4 * 2.7 * std::sqrt(2.0), 1e-9);

    // A floor face: the zone's plan outline in the frame.
    const RoomSurface floor = Face({0, 0, 1}, 0, {{{-1, -1, 0}, {2, -1, 0}, {2, 2, 0}, {-1, 2, 0}}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, floor));
    clipped.Clear();
    ASSERT_TRUE(Roombook::RoomSurface_ClipToZone(floor, zone, frame, 0, 2.7, clipped));
    // The face reaches from -1 to 2 and the zone from 0 to 4, so they share a 2 × 2 square.
    EXPECT_NEAR(Area(clipped), 4, 1e-9);
}

}  // namespace

namespace {

TEST(FaceClippingTest, CommonSegmentsOfTwoFaces)
{
    // A floor and a wall face meeting along the wall's foot; the wall has a door from x = 1 to 2.
    const RoomSurface floor = Face({0, 0, 1}, 0, {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}});
    // The door is a notch in the outline, not a hole, so the outline has no edge at z = 0 between
    // x = 1 and x = 2.
    const RoomSurface wall = Face({0, -1, 0}, 0, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {2, 0, 2}, {2, 0, 0}, {4, 0, 0},
                                                   {4, 0, 3}, {0, 0, 3}}});
    GS::Array<Roombook::OtdLinearSegment> segments;
    ASSERT_TRUE(Roombook::SurfaceFaces_CommonSegments(floor, wall, segments));
    ASSERT_EQ(segments.GetSize(), 2u);
    const double ends[2][2] = {{0, 1}, {2, 4}};
    for (UIndex i = 0; i < 2; ++i) {
        // The direction of a segment is left open, so its ends are sorted first. The order of the
        // segments is fixed.
        const double x0 = std::min(segments[i].start.x, segments[i].end.x);
        const double x1 = std::max(segments[i].start.x, segments[i].end.x);
        EXPECT_NEAR(x0, ends[i][0], 1e-9) << i;
        EXPECT_NEAR(x1, ends[i][1], 1e-9) << i;
        EXPECT_NEAR(segments[i].start.y, 0, 1e-9);
        EXPECT_NEAR(segments[i].start.z, 0, 1e-9);
    }

    const RoomSurface ceiling = Face({0, 0, 1}, -3, {{{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}}});
    // Parallel planes share no line. The array still holds the two segments from above, so the
    // call must also empty it.
    EXPECT_FALSE(Roombook::SurfaceFaces_CommonSegments(floor, ceiling, segments));
    EXPECT_TRUE(segments.IsEmpty());
}

}  // namespace
