#pragma once
// Floor pieces extended into door openings and under wall finishes up to the wall cores, cut
// to the profile floor region; the projection of a wall-type piece onto a face it lies in; the
// skirting strips of the walls that stand on the floor.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// ---- floor pieces ----

// The level of the piece's finished top: its level, which for a named slab Favorite is that of the
// reference plane, so the Favorite's reference depth lies above it. False when that depth is
// unusable or the level not finite.
bool OtdSlab_TopLevel(const OtdSlab& slab, double& level);

// Extends the room's floor pieces into the opening of the wall piece, up to the middle of its
// frame; false when a piece that should have grown could not, that piece unchanged.
bool FloorOpening_ExtendFloor(OtdRoom& room, const OtdWall& wall, const OtdOpening& opening);

// A stretch of a wall piece at a floor's top level, with the depth its floor may reach under it.
struct FloorCoreOffset {
    Geometry::Point2D start;
    Geometry::Point2D end;
    double width = 0.0;
    Int64 wallIndex = 0;  // the same number for every piece of one base element
};

struct FloorContourEdge {
    Geometry::Point2D start;
    Geometry::Point2D end;
    bool straight = true;
};

using FloorQuad = GS::Array<Geometry::Point2D>;  // four corners

// The strips that widen one contour (in contour order) outward, to the right of its edges, by
// the offsets lying on them, and the patches that close them round convex corners.
GS::Array<FloorQuad> FloorCore_SplitEdgesByOffsets(const GS::Array<FloorContourEdge>& edges,
                                                   const GS::Array<FloorCoreOffset>& offsets);

// Widens every floor piece under the wall pieces standing on it up to their cores. False when a
// piece would change its topology (it keeps its polygon) or its top level is unusable.
bool FloorCore_Extend(OtdRoom& room);

// Grows the floor pieces under profiled walls as far as their finishes go and cuts the region
// out of them (one piece per resulting polygon). False, the room unchanged, when an area of a
// profile floor source cannot be computed or the polygons cannot be combined.
bool OtdRoom_ApplyProfileFloors(OtdRoom& room, const Geometry::MultiPolygon2D& region);

// ---- slab sides ----

using WallFacePointFunction = Vec3 (*)(const OtdWall&, const Vec2&, double, double);

// The face a wall-type piece is projected onto: the reference piece's, in its (along, up)
// coordinates.
struct SlabSideProjection {
    Vec2 direction;  // unit plan direction of the reference piece
    OtdWall reference;
    WallFacePointFunction facePoint = WallFace_PointAt;
};

// Appends the piece's rectangle less its openings in the reference's face coordinates. False,
// nothing appended, for a piece shorter or lower than 1e-4, not lying in the face, or with an
// unusable opening.
bool SlabSide_ProjectSegment(const SlabSideProjection& projection, const OtdWall& wall,
                             Geometry::MultiPolygon2D& polygons);

// ---- skirtings ----

// Skirting strips along the wall pieces standing on the room's floor level, broken where an
// opening reaches the floor. The run builds its skirtings with OtdRoom_BuildSkirtingsAndCornices
// and does not call this. Output cleared first; false on an unusable opening.
bool OtdRoom_BuildFloorSkirtings(const OtdRoom& room, GS::Array<OtdBeam>& skirtings);

}  // namespace Roombook
