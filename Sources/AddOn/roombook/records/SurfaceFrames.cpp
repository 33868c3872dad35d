/*
 * Builds a 2D coordinate frame on a face of the surface model, converts points to and from it, and
 * tests faces against a frame or against each other. SurfaceFace_BuildFrame takes the face's
 * stored normal and puts the origin at its first vertex; SurfaceFace_BuildFittedFrame starts from
 * that frame and replaces the axes only when some vertex strays from the plane. Tolerance checks
 * are written so that a NaN fails them.
 */
#include "roombook/records/SurfaceFrames.hpp"

#include <cmath>

#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

Vec3 Scaled(const Vec3& a, double factor) { return {a.x * factor, a.y * factor, a.z * factor}; }

// u and v for a unit normal: the reference axis is the one the normal leans least towards.
bool BuildAxes(SurfaceFrame& frame)
{
    const Vec3& n = frame.normal;
    // Crossing with an axis nearly parallel to the normal would give a vector too short to scale
    // reliably. For n = (0, 0, 1) the reference stays x, giving u = (0, -1, 0) and v = (1, 0, 0).
    Vec3 reference{1.0, 0.0, 0.0};
    if (std::fabs(n.x) > std::fabs(n.y)) reference = {0.0, 1.0, 0.0};
    if (std::fabs(n.z) < std::fabs(Vec3_Dot(n, reference))) reference = {0.0, 0.0, 1.0};
    const Vec3 u = Vec3_Cross(reference, n);
    const double length = Vec3_Length(u);
    if (!(length > 0.0)) return false;
    frame.u = Scaled(u, 1.0 / length);
    frame.v = Vec3_Cross(n, frame.u);
    return Vec3_IsFinite(frame.u) && Vec3_IsFinite(frame.v);
}

}  // namespace

Geometry::Point2D SurfaceFrame_ToFrame(const SurfaceFrame& frame, const Vec3& p)
{
    const Vec3 d = Vec3_Sub(p, frame.origin);
    return {Vec3_Dot(frame.u, d), Vec3_Dot(frame.v, d)};
}

Vec3 SurfaceFrame_FromFrame(const SurfaceFrame& frame, const Geometry::Point2D& p)
{
    const Vec3& o = frame.origin;
    return {o.x + p.x * frame.u.x + p.y * frame.v.x, o.y + p.x * frame.u.y + p.y * frame.v.y,
            o.z + p.x * frame.u.z + p.y * frame.v.z};
}

bool SurfaceFace_BuildFrame(SurfaceFrame& frame, const RoomSurface& face)
{
    const double length = Vec3_Length(face.normal);
    if (!Vec3_IsFinite(face.normal) || !(std::fabs(length - 1.0) <= 1e-6) || !std::isfinite(face.offset)) return false;
    if (face.contours.IsEmpty() || face.contours[0].hole || face.contours[0].vertices.IsEmpty()) return false;
    // The frame is written from here on while checks remain, so its content means nothing after
    // false.
    frame.normal = Scaled(face.normal, 1.0 / length);
    frame.origin = face.contours[0].vertices[0].world;
    if (!Vec3_IsFinite(frame.origin) || !BuildAxes(frame)) return false;
    // The face's plane is normal · p + offset = 0: a level face at z = 3 with normal (0, 0, 1) has
    // offset -3.
    return std::fabs(Vec3_Dot(face.normal, frame.origin) + face.offset) <= FaceFitTolerance;
}

bool SurfaceFace_BuildFittedFrame(SurfaceFrame& frame, const RoomSurface& face)
{
    if (!SurfaceFace_BuildFrame(frame, face)) return false;
    bool flat = true;
    for (const RoomSurfaceContour& contour : face.contours) {
        for (const RoomSurfaceVertex& vertex : contour.vertices) {
            if (!Vec3_IsFinite(vertex.world)) return false;
            // Holes are measured as well, and the loop goes on after the first stray vertex
            // because a non-finite one later must still fail the face.
            flat = flat && std::fabs(Vec3_Dot(frame.normal, Vec3_Sub(vertex.world, frame.origin))) <= FaceFitTolerance;
        }
    }
    if (flat) return true;
    // Newell's normal of the outer contour, taken about the origin to keep it exact for far faces.
    const GS::Array<RoomSurfaceVertex>& outer = face.contours[0].vertices;
    // The cross products of successive vertices add up to a vector of twice the contour's area,
    // whose side follows the contour's winding. A contour without area gives length zero and fails
    // below.
    Vec3 newell{0.0, 0.0, 0.0};
    for (UIndex i = 0; i < outer.GetSize(); ++i) {
        const Vec3 p = Vec3_Sub(outer[i].world, frame.origin);
        const Vec3 q = Vec3_Sub(outer[(i + 1) % outer.GetSize()].world, frame.origin);
        const Vec3 c = Vec3_Cross(p, q);
        newell = {newell.x + c.x, newell.y + c.y, newell.z + c.z};
    }
    const double length = Vec3_Length(newell);
    if (!Vec3_IsFinite(newell) || !std::isfinite(length) || !(length > 0.0)) return false;
    frame.normal = Scaled(newell, 1.0 / length);
    // The origin stays at the first vertex, and the new plane is not measured against the
    // vertices; RoomSurface_LiesInFrame does that.
    return BuildAxes(frame);
}

bool RoomSurface_LiesInFrame(const RoomSurface& face, const SurfaceFrame& frame)
{
    // A face without vertices passes.
    for (const RoomSurfaceContour& contour : face.contours) {
        for (const RoomSurfaceVertex& vertex : contour.vertices) {
            if (!Vec3_IsFinite(vertex.world)) return false;
            if (!(std::fabs(Vec3_Dot(frame.normal, Vec3_Sub(vertex.world, frame.origin))) <= FaceFitTolerance))
                return false;
        }
    }
    return true;
}

bool RoomSurface_Equals(const RoomSurface& a, const RoomSurface& b)
{
    if (a.polygonAttribute != b.polygonAttribute || a.offset != b.offset || !(a.normal == b.normal) ||
        a.contours.GetSize() != b.contours.GetSize())
        return false;
    // Contours and vertices are compared by position, so the same outline started at another
    // vertex counts as different.
    for (UIndex c = 0; c < a.contours.GetSize(); ++c) {
        const RoomSurfaceContour& ca = a.contours[c];
        const RoomSurfaceContour& cb = b.contours[c];
        if (ca.hole != cb.hole || ca.vertices.GetSize() != cb.vertices.GetSize()) return false;
        for (UIndex i = 0; i < ca.vertices.GetSize(); ++i)
            if (!(ca.vertices[i].world == cb.vertices[i].world)) return false;
    }
    return true;
}

}  // namespace Roombook
