#pragma once
// A planar frame for every face of the surface model, so that faces of different elements are
// compared in one 2D system, and the exact comparison of two faces.
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

// u, v and normal are a right-handed orthonormal set (v = normal x u); a world point p has the
// frame coordinates (u·(p - origin), v·(p - origin)).
struct SurfaceFrame {
    Vec3 origin;
    Vec3 normal;
    Vec3 u;
    Vec3 v;
};

// A world point in frame coordinates, and back (the point put in the frame's plane).
Geometry::Point2D SurfaceFrame_ToFrame(const SurfaceFrame& frame, const Vec3& p);
Vec3 SurfaceFrame_FromFrame(const SurfaceFrame& frame, const Geometry::Point2D& p);

// The frame of the face's plane at its first vertex; false for a face that is not a proper
// planar face (a normal not of length 1, no outer contour, a first vertex off its plane).
bool SurfaceFace_BuildFrame(SurfaceFrame& frame, const RoomSurface& face);
// The frame, turned to the first contour's own plane when the face is slightly warped.
bool SurfaceFace_BuildFittedFrame(SurfaceFrame& frame, const RoomSurface& face);
// Every world vertex finite and within FaceFitTolerance of the frame's plane.
bool RoomSurface_LiesInFrame(const RoomSurface& face, const SurfaceFrame& frame);
// Exact equality of what makes the face: attribute, plane, contours and world vertices.
bool RoomSurface_Equals(const RoomSurface& a, const RoomSurface& b);

}  // namespace Roombook
