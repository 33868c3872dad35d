#pragma once
// A face of the surface model as 2D polygons in its frame, and the part of it inside a zone:
// within the zone's plan outline and between its floor and its top. A failing geometry
// operation throws GS::GSException to the caller.
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/SurfaceFrames.hpp"

namespace Roombook {

// Appends the face's polygons in frame coordinates; false when its contours do not make a
// proper region (holes outside, no area, off the frame's plane).
bool SourceFace_ToPolygons(const RoomSurface& face, const SurfaceFrame& frame, Geometry::MultiPolygon2D& polygons);
// The zone's band in the frame of a horizontal or vertical face; false for an inclined one.
bool RoomSurface_ZoneClipRegion(const RoomSurface& face, const Geometry::Polygon2D& zone, const SurfaceFrame& frame,
                                double zoneBottom, double zoneTop, Geometry::MultiPolygon2D& region);
// The face's polygons inside the zone, in frame coordinates.
bool RoomSurface_ClipToZone(const RoomSurface& face, const Geometry::Polygon2D& zone, const SurfaceFrame& frame,
                            double zoneBottom, double zoneTop, Geometry::MultiPolygon2D& clipped);

// A straight piece in space.
struct OtdLinearSegment {
    Vec3 start;
    Vec3 end;
};

// The stretches of the line two planar faces share that lie on both faces, merged where they
// meet; false for parallel faces or faces that are not planar.
bool SurfaceFaces_CommonSegments(const RoomSurface& a, const RoomSurface& b, GS::Array<OtdLinearSegment>& segments);

}  // namespace Roombook
