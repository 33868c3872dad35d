/*
 * Builds the finish pieces of a beam in two ways. A given face is turned into polygons in its own
 * 2D frame, cut by the zone's region and, for side faces, by a band along the axis; what is left
 * is lifted back to world points and measured. Computed rectangles are placed straight from axis
 * positions, cross offsets and heights. Both ways share the projections between plan and axis
 * frame, which hold only while the frame's two directions are perpendicular unit vectors.
 */
#include "roombook/calculate/BeamPieces.hpp"

#include <algorithm>
#include <cmath>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/FaceClipping.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/SurfaceFrames.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

// A dot product with the axis: with origin (1, 0) and axis (0, 1), the point (5, 3) lies at s = 3.
double AxisOf(const BeamAxisFrame& frame, double x, double y)
{
    return (x - frame.x0) * frame.dx + (y - frame.y0) * frame.dy;
}

double CrossOf(const BeamAxisFrame& frame, double x, double y)
{
    return (x - frame.x0) * frame.nx + (y - frame.y0) * frame.ny;
}

// The inverse of AxisOf and CrossOf in plan; the height passes through unchanged.
Vec3 PointAt(const BeamAxisFrame& frame, double s, double t, double z)
{
    return {frame.x0 + s * frame.dx + t * frame.nx, frame.y0 + s * frame.dy + t * frame.ny, z};
}

// The side face's own length along the axis by the band, in the face's frame.
Geometry::Polygon2D SideBand(const RoomSurface& face, const SurfaceFrame& surface, const BeamAxisFrame& frame,
                             double z1, double z2)
{
    double sMin = 0.0;
    double sMax = 0.0;
    bool first = true;
    for (const RoomSurfaceVertex& vertex : face.contours[0].vertices) {
        const double s = AxisOf(frame, vertex.world.x, vertex.world.y);
        sMin = first ? s : std::min(sMin, s);
        sMax = first ? s : std::max(sMax, s);
        first = false;
    }
    // One cross offset, that of the surface's origin, serves all four corners, so the band lies in
    // the plane of a face that runs parallel to the axis.
    const double t = CrossOf(frame, surface.origin.x, surface.origin.y);
    Geometry::Polygon2D band;
    band.contours.Push({{SurfaceFrame_ToFrame(surface, PointAt(frame, sMin, t, z1)), SurfaceFrame_ToFrame(surface, PointAt(frame, sMax, t, z1)),
                         SurfaceFrame_ToFrame(surface, PointAt(frame, sMax, t, z2)), SurfaceFrame_ToFrame(surface, PointAt(frame, sMin, t, z2))},
                        {}});
    return band;
}

bool MakePieces(const RoomSurface& face, const Geometry::Polygon2D& zone, const BeamAxisFrame& frame, double s1,
                double s2, double z1, double z2, Int32 kind, bool acceptAll, GS::Array<RoomSurfaceBeamPiece>& made)
{
    SurfaceFrame surface;
    Geometry::MultiPolygon2D polygons;
    Geometry::MultiPolygon2D region;
    // The frame has to be built first, because the polygons and the clip region are both expressed
    // in it.
    if (!SurfaceFace_BuildFrame(surface, face) || !SourceFace_ToPolygons(face, surface, polygons) ||
        !RoomSurface_ZoneClipRegion(face, zone, surface, z1, z2, region))
        return false;
    if (kind > BeamPiece_Top) polygons = Geometry::Intersect(polygons, {SideBand(face, surface, frame, z1, z2)});
    for (const Geometry::Polygon2D& polygon : Geometry::Intersect(polygons, region)) {
        // A piece stores a single ring of straight edges, so a hole or an arc refuses the whole
        // face instead of being approximated.
        if (polygon.contours.GetSize() != 1 || !polygon.contours[0].arcs.IsEmpty()) return false;
        RoomSurfaceBeamPiece piece;
        piece.kind = kind;
        piece.size = Geometry::GetArea(polygon);
        double sMin = 0.0;
        double sMax = 0.0;
        for (const Geometry::Point2D& point : polygon.contours[0].vertices) {
            const Vec3 world = SurfaceFrame_FromFrame(surface, point);
            if (!(world.z >= z1 - PointTolerance && world.z <= z2 + PointTolerance)) return false;
            const double s = AxisOf(frame, world.x, world.y);
            // The contour is still empty at the first vertex, which therefore starts the range;
            // the push has to stay after these two lines.
            sMin = piece.contour.IsEmpty() ? s : std::min(sMin, s);
            sMax = piece.contour.IsEmpty() ? s : std::max(sMax, s);
            piece.contour.Push(world);
        }
        // The length shared by the two ranges, negative when they lie apart: [0, 2] against [1.5,
        // 4] gives 0.5, against [3, 4] gives -1.
        const bool overlaps = std::min(sMax, s2) - std::max(sMin, s1) > PointTolerance;
        if ((acceptAll || overlaps) && piece.size > DirectionTolerance) made.Push(piece);
    }
    return true;
}

}  // namespace

bool BeamFace_FinishPieces(const RoomSurface& face, const Geometry::Polygon2D& zone, const BeamAxisFrame& frame,
                           double s1, double s2, double z1, double z2, Int32 kind, bool acceptAll,
                           GS::Array<RoomSurfaceBeamPiece>& pieces)
{
    // Pieces gather here and are copied out only once the whole face has succeeded, so a failure
    // or an exception halfway leaves the caller's array as it was.
    GS::Array<RoomSurfaceBeamPiece> made;
    try {
        if (!MakePieces(face, zone, frame, s1, s2, z1, z2, kind, acceptAll, made)) return false;
    } catch (const GS::GSException&) {
        return false;
    }
    for (const RoomSurfaceBeamPiece& piece : made) pieces.Push(piece);
    return true;
}

bool BeamPiece_HorizontalFromContour(RoomSurfaceBeamPiece& piece, const BeamAxisFrame& frame,
                                     const GS::Array<Geometry::Point2D>& contour, double lower, double upper,
                                     double height)
{
    if (contour.IsEmpty()) return false;
    double sMin = AxisOf(frame, contour[0].x, contour[0].y);
    double sMax = sMin;
    double tMin = CrossOf(frame, contour[0].x, contour[0].y);
    double tMax = tMin;
    for (const Geometry::Point2D& point : contour) {
        const double s = AxisOf(frame, point.x, point.y);
        const double t = CrossOf(frame, point.x, point.y);
        sMin = std::min(sMin, s);
        sMax = std::max(sMax, s);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // A contour with s from 0 to 5 and t from 0 to 0.4, held to [1, 3], gives a rectangle from 1
    // to 3 with size 0.4 · 2 = 0.8.
    const double start = std::max(sMin, lower);
    const double end = std::min(sMax, upper);
    if (!(end - start > PointTolerance)) return false;
    piece.contour = {PointAt(frame, start, tMin, height), PointAt(frame, end, tMin, height),
                     PointAt(frame, end, tMax, height), PointAt(frame, start, tMax, height)};
    piece.size = (tMax - tMin) * (end - start);
    return true;
}

// Nothing is checked here: the size is positive only when the start is below the end and the
// bottom below the top. From 0 to 4 and from 2.5 to 2.9 it is 4 · 0.4 = 1.6.
void BeamPiece_VerticalRectangle(RoomSurfaceBeamPiece& piece, const BeamAxisFrame& frame, double start, double end,
                                 double cross, double bottom, double top)
{
    piece.contour = {PointAt(frame, start, cross, bottom), PointAt(frame, end, cross, bottom),
                     PointAt(frame, end, cross, top), PointAt(frame, start, cross, top)};
    piece.size = (end - start) * (top - bottom);
}

}  // namespace Roombook
