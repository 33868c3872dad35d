/*
 * Cuts a room's slab side pieces back to what other pieces of the same slab, with an own finish,
 * leave uncovered. Each side is flattened into face coordinates, the own-finish pieces are
 * subtracted there, and the remainder is turned back into 3D pieces and converted to walls. The
 * rebuilt walls are projected once more and compared with the remainder, so a side is replaced
 * only when the areas agree. The own-finish pieces must already be in the room's wall list when
 * the split starts.
 */
#include "roombook/calculate/SlabSideRemainders.hpp"

#include <cmath>
#include <exception>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/FloorExtensions.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"

namespace Roombook {

namespace {

constexpr double Tiny = 1e-6;
constexpr double MinSize = 1e-4;
constexpr Int32 SlabType = 8;
constexpr Int32 WallLike = 1;

// Depends on the order of the TypeOtd values, since walls and reveals are tested as ranges; a type
// outside these groups counts as created.
bool TypeIsCreated(const OtdRoom& room, TypeOtd type)
{
    if (type >= TypeOtd_WallMain && type <= TypeOtd_WallDown) return room.createWall;
    if (type == TypeOtd_Column) return room.createColumn;
    if (type >= TypeOtd_RevealMain && type <= TypeOtd_RevealDown) return room.createReveal;
    return true;
}

bool IsSideCandidate(const OtdRoom& room, const OtdWall& wall)
{
    return wall.draw.baseType == SlabType && !wall.ownFinish && room.createElements && room.collected &&
           wall.valid && (room.createWall || room.createColumn || room.createReveal);
}

// A face piece of the slab side whose finish this run creates.
bool IsCreatedSidePiece(const OtdRoom& room, const OtdWall& wall)
{
    return TypeIsCreated(room, wall.draw.typeOtd) && wall.fromSurface && wall.draw.favoriteType == WallLike;
}

// A side without a base element matches nothing, otherwise pieces with a null guid would cut one
// another.
bool IsOwnFinishOf(const OtdRoom& room, const OtdWall& piece, const OtdWall& side)
{
    return piece.ownFinish && piece.ownFinishUsable && side.draw.baseGuid != APINULLGuid &&
           piece.draw.baseGuid == side.draw.baseGuid && piece.draw.baseType == SlabType && piece.valid &&
           IsCreatedSidePiece(room, piece);
}

// The side's face: (s, z) with s along the piece from its start and z the height.
struct SideFace {
    Vec2 direction;
    Vec3 origin;  // start at the base height
    double slopeX = 0.0;
    double slopeY = 0.0;
    Vec3 normal;  // unit
    double scale = 0.0;  // true area per unit of face area

    Vec3 PointAt(const Geometry::Point2D& p) const
    {
        // The slopes are plan shifts per unit of height above the base: with direction (1, 0),
        // slopeY 0.5 and base 2, the face point (3, 4) lies 1 off the base line in y, at height 4.
        const double rise = p.y - origin.z;
        return {origin.x + p.x * direction.x + rise * slopeX, origin.y + p.x * direction.y + rise * slopeY, p.y};
    }
};

// Divides by the plan length, so sides without length must be refused first, as SplitSide does.
SideFace SideFace_Of(const OtdWall& wall)
{
    SideFace face;
    const double length = std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0);
    face.direction = {(wall.x1 - wall.x0) / length, (wall.y1 - wall.y0) / length};
    face.origin = {wall.x0, wall.y0, OtdWall_BaseHeight(wall)};
    face.slopeX = wall.slopeX;
    face.slopeY = wall.slopeY;
    const double ex = face.direction.x;
    const double ey = face.direction.y;
    // The cross product of the plan direction and the slope vector (slopeX, slopeY, 1). It points
    // to the right of the direction from start to end, and its length is the area scale: direction
    // (1, 0) with slopeY 1 gives (0, -1, 1) and a scale of about 1.414.
    const Vec3 n{ey, -ex, -(ey * wall.slopeX - ex * wall.slopeY)};
    face.scale = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    face.normal = {n.x / face.scale, n.y / face.scale, n.z / face.scale};
    return face;
}

// RemainderPiece copies only vertices, so an arc would turn into its chord; such polygons are
// refused.
bool HasArcs(const Geometry::Polygon2D& polygon)
{
    for (const Geometry::Contour2D& contour : polygon.contours)
        for (const Geometry::ContourArc& arc : contour.arcs)
            if (arc.arcAngle != 0.0) return true;
    return false;
}

RoomSurfacePiece RemainderPiece(const OtdWall& side, const SideFace& face, const Geometry::Polygon2D& polygon)
{
    RoomSurfacePiece piece;
    piece.ownerKind = SurfacePiece_NoSourceFace;
    piece.ownerGuid = side.draw.baseGuid;
    piece.ownerType = side.draw.baseType;
    piece.normal = face.normal;
    piece.offset = -(face.normal.x * face.origin.x + face.normal.y * face.origin.y + face.normal.z * face.origin.z);
    piece.area = Geometry::GetArea(polygon) * face.scale;
    for (UIndex c = 0; c < polygon.contours.GetSize(); ++c) {
        RoomSurfacePieceContour contour;
        contour.hole = c > 0;
        for (const Geometry::Point2D& point : polygon.contours[c].vertices) contour.points.Push(face.PointAt(point));
        piece.contours.Push(contour);
    }
    return piece;
}

// The side's remainder rebuilt as wall pieces, and their face polygons; false when a polygon
// cannot be represented.
bool RebuildRemainder(const OtdWall& side, const SideFace& face, const SlabSideProjection& projection,
                      const Geometry::MultiPolygon2D& remainder, GS::Array<OtdWall>& pieces,
                      Geometry::MultiPolygon2D& covered)
{
    for (const Geometry::Polygon2D& polygon : remainder) {
        if (HasArcs(polygon)) return false;
        GS::Array<OtdWall> converted;
        if (!RoomSurfacePiece_ToOtdWallWithOpenings(RemainderPiece(side, face, polygon), side.story, converted))
            return false;
        for (const OtdWall& made : converted) {
            // The copy keeps the side's finish data and slopes; only position, size and openings
            // come from the conversion.
            OtdWall piece = side;
            piece.x0 = made.x0;
            piece.y0 = made.y0;
            piece.z0 = made.z0;
            piece.x1 = made.x1;
            piece.y1 = made.y1;
            piece.z1 = made.z1;
            piece.height = made.height;
            piece.extent = made.extent;
            piece.openings = made.openings;
            if (!SlabSide_ProjectSegment(projection, piece, covered)) return false;
            pieces.Push(piece);
        }
    }
    return true;
}

// Rebuilding overwrites the side's openings, so one that refers to an element would be lost; such
// a side is not split.
bool HasBaseOpening(const OtdWall& wall)
{
    for (const OtdOpening& opening : wall.openings)
        if (opening.guid != APINULLGuid) return true;
    return false;
}

// The pieces that take the side's place; false, nothing out, when it must stay as it is.
// `failed` tells whether staying counts as a failure.
bool SplitSide(const OtdRoom& room, const OtdWall& side, GS::Array<OtdWall>& pieces, bool& failed)
{
    failed = true;
    const double length = std::hypot(side.x1 - side.x0, side.y1 - side.y0);
    if (!std::isfinite(length) || length <= MinSize || !std::isfinite(side.height) || side.height <= MinSize)
        return false;
    if (!std::isfinite(OtdWall_BaseHeight(side)) || !std::isfinite(side.slopeX) || !std::isfinite(side.slopeY))
        return false;
    const SideFace face = SideFace_Of(side);
    const SlabSideProjection projection{face.direction, side};
    Geometry::MultiPolygon2D own;
    if (!SlabSide_ProjectSegment(projection, side, own)) return false;

    Geometry::MultiPolygon2D finished;
    for (const OtdWall& piece : room.walls) {
        if (IsOwnFinishOf(room, piece, side)) SlabSide_ProjectSegment(projection, piece, finished);
    }
    failed = false;
    if (finished.IsEmpty()) return false;
    // Taking the remainder away again yields the overlap. A finish covering s 0 to 1 of a side 4
    // long and 0.3 high takes 0.3 and leaves 0.9; one that misses the side takes nothing, and the
    // side stays without counting as a failure.
    const Geometry::MultiPolygon2D remainder = Geometry::Subtract(own, finished);
    const Geometry::MultiPolygon2D taken = Geometry::Subtract(own, remainder);
    if (taken.IsEmpty() || !(Geometry::GetArea(taken) > 0.0)) return false;

    failed = true;
    GS::Array<OtdWall> rebuilt;
    Geometry::MultiPolygon2D covered;
    if (!RebuildRemainder(side, face, projection, remainder, rebuilt, covered) || HasBaseOpening(side)) return false;
    // Both directions are checked: the first finds remainder left bare, the second finds pieces
    // reaching beyond it. Face areas are scaled to true area first. A side wholly covered has an
    // empty remainder, passes with no pieces and so disappears.
    if (Geometry::GetArea(Geometry::Subtract(remainder, covered)) * face.scale > Tiny) return false;
    if (Geometry::GetArea(Geometry::Subtract(covered, remainder)) * face.scale > Tiny) return false;
    pieces = rebuilt;
    failed = false;
    return true;
}

}  // namespace

bool OtdRoom_SplitSlabSideRemainders(OtdRoom& room)
{
    bool result = true;
    GS::Array<OtdWall> pieces;
    for (const OtdWall& wall : room.walls) {
        if (!IsSideCandidate(room, wall) || !IsCreatedSidePiece(room, wall)) {
            pieces.Push(wall);
            continue;
        }
        GS::Array<OtdWall> split;
        bool failed = false;
        bool done = false;
        try {
            done = SplitSide(room, wall, split, failed);
        } catch (const std::exception&) {
            failed = true;
        }
        if (done) {
            pieces.Append(split);
            continue;
        }
        pieces.Push(wall);
        if (failed) result = false;
    }
    // Replaced after the loop, because SplitSide searches room.walls for the own finishes of each
    // side.
    room.walls = pieces;
    return result;
}

}  // namespace Roombook
