/*
 * Computes the body of a plain straight wall as planar faces from its record and openings, without
 * reading the 3D model. The wall's axis, offset and thickness give four corners. The openings
 * become rectangles that are subtracted from the long, end, bottom and top faces they reach. Each
 * upright face also yields a wall piece, and the tag on its surfaces ties them to that piece.
 * Results gather in locals and reach the caller only after the last step that can fail.
 */
#include "roombook/collect/StraightWallSource.hpp"

#include <cmath>

#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/FinishGeometry.hpp"

namespace Roombook {

namespace {

// Infinity would pass the comparison alone, hence the explicit finite test; zero, negative values
// and NaN give false.
bool IsPositive(double value) { return std::isfinite(value) && value > 0.0; }

// Everything about the wall's record that makes it more than a box with rectangular holes.
bool Wall_IsPlainBox(const API_WallType& wall, bool hasOpenings)
{
    // The zero tests are exact: even a tiny angle or inclination rules the wall out, because the
    // faces are built from one straight, upright rectangle.
    if (wall.modelElemStructureType == API_ProfileStructure) return false;
    if (wall.angle != 0.0 || wall.inclination != 0.0) return false;
    if (wall.logWall || wall.footprintKind != 0) return false;
    // Openings the collection did not see would be finished over.
    if ((wall.hasDoor || wall.hasWindow) && !hasOpenings) return false;
    return true;
}

// The ground line of an upright face; local x runs from p to q.
struct FaceSegment {
    Vec2 p;
    Vec2 q;
};

Vec3 At(const Vec2& p, double z) { return Vec3{p.x, p.y, z}; }

}  // namespace

// On false, `pieces` is unchanged and `source` holds the wall's identity but no body.
bool WallSurfaceSource_FromStraightWall(const API_Element& wall, double baseZ, const GS::Array<OtdOpening>& openings,
                                        GS::Array<OtdWall>& pieces, RoomSurfaceSource& source)
{
    const API_Guid wallGuid = wall.header.guid;
    source = RoomSurfaceSource();
    source.elementGuid = wallGuid;
    source.elementType = 1;
    source.sourceGuid = wallGuid;

    const API_WallType& w = wall.wall;
    if (!Wall_IsPlainBox(w, !openings.IsEmpty())) return false;
    const Vec2 s{w.begC.x, w.begC.y};
    const Vec2 e{w.endC.x, w.endC.y};
    const double length = std::hypot(e.x - s.x, e.y - s.y);
    const double thickness = w.thickness;
    const double faceOffset = w.offset;
    const double height = w.height;
    if (!IsPositive(length) || !IsPositive(thickness) || !std::isfinite(faceOffset) || !std::isfinite(baseZ) ||
        !IsPositive(height)) {
        return false;
    }

    // Flipping mirrors the wall about its axis. With direction (1, 0), offset 0 and thickness 0.3,
    // a2 lies at y = -0.3, or at +0.3 when flipped.
    const double side = w.flipped ? -1.0 : 1.0;
    const Vec2 dir{(e.x - s.x) / length, (e.y - s.y) / length};
    const Vec2 normal{-side * dir.y, side * dir.x};
    const Vec2 a{s.x + faceOffset * normal.x, s.y + faceOffset * normal.y};
    const Vec2 b{e.x + faceOffset * normal.x, e.y + faceOffset * normal.y};
    const Vec2 a2{a.x - thickness * normal.x, a.y - thickness * normal.y};
    const Vec2 b2{b.x - thickness * normal.x, b.y - thickness * normal.y};
    const double top = baseZ + height;

    GS::Array<Geometry::Box2DData> holes;
    for (const OtdOpening& opening : openings) {
        // Position is the opening's centre along the axis and `lower` counts from the wall's base.
        // Position 2, width 1, lower 0.9, height 1.2 on base 3 give x 1.5..2.5 and z 3.9..5.1.
        const double bottom = baseZ + opening.lower;
        holes.Push(Geometry::Box2DData{opening.position - opening.width / 2, bottom,
                                       opening.position + opening.width / 2, bottom + opening.height});
    }
    GS::Array<Geometry::Box2DData> longRegion;
    if (!Box_SubtractAll(Geometry::Box2DData{0.0, baseZ, length, top}, holes, longRegion)) return false;

    // The order is a circuit, a to b to b2 to a2, so one quarter turn of u gives the outward
    // normal for each face. The code below relies on the indices: 0 and 1 are the long faces, 2 is
    // the end at b, 3 the end at a.
    const FaceSegment faces[4] = {{a, b}, {b2, a2}, {b, b2}, {a2, a}};
    GS::Array<RoomSurface> surfaces;
    GS::Array<OtdWall> made;
    Int32 idCounter = 0;
    for (Int32 f = 0; f < 4; ++f) {
        const Vec2 p = faces[f].p;
        const Vec2 q = faces[f].q;
        const double faceLength = std::hypot(q.x - p.x, q.y - p.y);
        if (!IsPositive(faceLength)) continue;
        const Vec3 u{(q.x - p.x) / faceLength, (q.y - p.y) / faceLength, 0.0};
        const Vec3 outward{-side * u.y, side * u.x, 0.0};
        const bool reversed = f == 1;

        OtdWall piece;
        piece.x0 = p.x;
        piece.y0 = p.y;
        piece.z0 = baseZ;
        piece.x1 = q.x;
        piece.y1 = q.y;
        piece.z1 = baseZ;
        piece.height = height;
        piece.story = wall.header.floorInd;
        piece.baseThickness = thickness;
        piece.reversed = reversed;
        piece.draw.baseGuid = wallGuid;
        piece.draw.baseType = 1;
        piece.draw.favoriteType = 1;
        piece.draw.typeOtd = TypeOtd_WallMain;
        // Only the long faces list openings on their pieces; end faces just lose the area.
        if (f < 2) {
            for (const OtdOpening& opening : openings) {
                Opening_AddToWallPiece(opening, reversed, baseZ, 0.0, length, length, piece);
            }
        }

        GS::Array<Geometry::Box2DData> boxes;
        if (f == 0) {
            boxes = longRegion;
        } else if (f == 1) {
            for (const Geometry::Box2DData& box : longRegion) {
                // This face runs from b2 back to a2, so x is mirrored: on a wall 5 long, 1..2
                // becomes 3..4.
                boxes.Push(Geometry::Box2DData{length - box.xMax, box.yMin, length - box.xMin, box.yMax});
            }
        } else {
            // An opening reaching the wall's end takes its height out of the end face.
            const double along = f == 2 ? length : 0.0;
            GS::Array<Geometry::Box2DData> bands;
            for (const Geometry::Box2DData& hole : holes) {
                if (hole.xMin <= along && along <= hole.xMax) {
                    bands.Push(Geometry::Box2DData{0.0, hole.yMin, faceLength, hole.yMax});
                }
            }
            if (!Box_SubtractAll(Geometry::Box2DData{0.0, baseZ, faceLength, top}, bands, boxes)) return false;
        }
        // The index this piece will have in `pieces` after the final append, so it must be taken
        // before `made` grows.
        const Int32 tag = static_cast<Int32>(pieces.GetSize() + made.GetSize());
        if (!RoomSurfaces_FromFaceBoxes(boxes, At(p, 0.0), u, Vec3{0.0, 0.0, 1.0}, outward, idCounter, surfaces,
                                        tag)) {
            return false;
        }
        made.Push(std::move(piece));
    }

    // Not a unit vector: it is as long as the wall is thick, so box y 0..1 spans the full
    // thickness.
    const Vec3 across{a2.x - a.x, a2.y - a.y, 0.0};
    const Vec3 along{(b.x - a.x) / length, (b.y - a.y) / length, 0.0};
    for (const bool isTop : {false, true}) {
        const double z = isTop ? top : baseZ;
        GS::Array<Geometry::Box2DData> bands;
        for (const Geometry::Box2DData& hole : holes) {
            // A door from the base up cuts the bottom face, and a full-height opening cuts both.
            if (hole.yMin <= z && z <= hole.yMax) bands.Push(Geometry::Box2DData{hole.xMin, 0.0, hole.xMax, 1.0});
        }
        GS::Array<Geometry::Box2DData> boxes;
        if (!Box_SubtractAll(Geometry::Box2DData{0.0, 0.0, length, 1.0}, bands, boxes)) return false;
        const Vec3 up{0.0, 0.0, isTop ? 1.0 : -1.0};
        // Tag -1 marks faces that belong to no wall piece.
        if (!RoomSurfaces_FromFaceBoxes(boxes, At(a, z), along, across, up, idCounter, surfaces, -1)) return false;
    }

    source.snapshotGuid = wallGuid;
    source.snapshotStatus = 1;
    source.preparationMode = 1;
    RoomSurfaceBody body;
    body.faces = std::move(surfaces);
    source.bodies.Push(std::move(body));
    for (OtdWall& piece : made) pieces.Push(std::move(piece));
    return true;
}

}  // namespace Roombook
