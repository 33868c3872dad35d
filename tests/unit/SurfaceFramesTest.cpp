/*
 * Checks how a face gets a local frame of origin, u, v and normal, and which faces are refused
 * one. Faces are built by hand from a normal n, an offset d and points p, with n·p + d = 0 for a
 * point on the plane. A frame is built first and the face is then tested against it, because
 * building can succeed while later vertices still leave the plane. The last test covers exact
 * equality of faces.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/SurfaceFrames.hpp"

namespace {

using Roombook::RoomSurface;
using Roombook::SurfaceFrame;
using Roombook::Vec3;

// Puts all points into one contour and gives each vertex the same world and local coordinates. An
// empty list still adds a contour, just one without vertices.
RoomSurface Face(const Vec3& normal, double offset, std::initializer_list<Vec3> points)
{
    RoomSurface face;
    face.normal = normal;
    face.offset = offset;
    Roombook::RoomSurfaceContour contour;
    for (const Vec3& p : points) contour.vertices.Push({p, p});
    face.contours.Push(contour);
    return face;
}

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SurfaceFramesTest, FramesOfFloorsWallsAndBadFaces)
{
    SurfaceFrame frame;
    // A floor face at z = 3: the reference axis stays x.
    const RoomSurface floor = Face({0, 0, 1}, -3, {{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, floor));
    ExpectNear(frame.u, {0, -1, 0});
    ExpectNear(frame.v, {1, 0, 0});
    ExpectNear(frame.origin, {0, 0, 3});
    EXPECT_TRUE(Roombook::RoomSurface_LiesInFrame(floor, frame));

    // A wall face looking along +x.
    const RoomSurface wall = Face({1, 0, 0}, -2, {{2, 0, 0}, {2, 3, 0}, {2, 3, 2.7}, {2, 0, 2.7}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, wall));
    // Normal × u = v keeps u, v and normal right-handed. The floor above obeys it too: (0,0,1) ×
    // (0,-1,0) = (1,0,0).
    ExpectNear(Roombook::Vec3_Cross(frame.normal, frame.u), frame.v);
    EXPECT_NEAR(Roombook::Vec3_Dot(frame.u, frame.normal), 0.0, 1e-15);

    // The first face misses its plane by 3 - 3.0002 = -0.0002. The second satisfies 2·3 - 6 = 0,
    // so only the length of its normal can refuse it.
    const struct {
        const char* what;
        RoomSurface face;
    } refused[] = {
        {"first vertex off its plane", Face({0, 0, 1}, -3.0002, {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}})},
        {"normal not of length 1", Face({0, 0, 2}, -6, {{0, 0, 3}, {1, 0, 3}, {1, 1, 3}})},
        {"no vertices", Face({0, 0, 1}, -3, {})},
        {"offset not finite", Face({0, 0, 1}, std::nan(""), {{0, 0, 3}})},
    };
    for (const auto& r : refused) EXPECT_FALSE(Roombook::SurfaceFace_BuildFrame(frame, r.face)) << r.what;
    // The same floor was accepted above, so the hole flag alone causes the refusal.
    RoomSurface hole = floor;
    hole.contours[0].hole = true;
    EXPECT_FALSE(Roombook::SurfaceFace_BuildFrame(frame, hole));
}

TEST(SurfaceFramesTest, AWarpedFaceGetsItsOwnNormal)
{
    // One corner 2e-4 above the plane the stored normal gives.
    const RoomSurface warped = Face({0, 0, 1}, 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 2e-4}, {0, 1, 0}});
    SurfaceFrame frame;
    // Succeeds because the first vertex lies on the stored plane; the raised third one only shows
    // in the check that follows.
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFrame(frame, warped));
    EXPECT_FALSE(Roombook::RoomSurface_LiesInFrame(warped, frame));
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFittedFrame(frame, warped));
    EXPECT_TRUE(Roombook::RoomSurface_LiesInFrame(warped, frame));
    EXPECT_NEAR(Roombook::Vec3_Length(frame.normal), 1.0, 1e-12);
    EXPECT_LT(frame.normal.x, 0.0);  // leans away from the raised corner
    EXPECT_LT(frame.normal.y, 0.0);

    // A face within the tolerance keeps its frame.
    const RoomSurface flat = Face({0, 0, 1}, 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 5e-5}, {0, 1, 0}});
    ASSERT_TRUE(Roombook::SurfaceFace_BuildFittedFrame(frame, flat));
    // A refit would tilt the normal by roughly 1e-5, far above the 1e-12 allowed here, so the
    // stored normal must have been kept.
    ExpectNear(frame.normal, {0, 0, 1});
}

TEST(SurfaceFramesTest, FacesCompareExactlyOnWhatMakesThem)
{
    const RoomSurface a = Face({0, 0, 1}, -3, {{0, 0, 3}, {4, 0, 3}, {4, 4, 3}});
    RoomSurface b = a;
    b.id = 7;  // ids, tags, indices and local coordinates do not count
    b.tag = 2;
    b.contours[0].vertices[1].local = {9, 9, 9};
    EXPECT_TRUE(Roombook::RoomSurface_Equals(a, b));
    // Even 1e-12 on a coordinate of 4 counts: equality has no tolerance.
    b.contours[0].vertices[1].world.x += 1e-12;
    EXPECT_FALSE(Roombook::RoomSurface_Equals(a, b));
    b = a;
    b.polygonAttribute = 1;
    EXPECT_FALSE(Roombook::RoomSurface_Equals(a, b));
    b = a;
    b.contours.Push(b.contours[0]);
    EXPECT_FALSE(Roombook::RoomSurface_Equals(a, b));
}

}  // namespace
