/*
 * Builds a room's skirtings and cornices as straight 3D pieces where finished floor and ceiling
 * planes cut the faces of its wall and column pieces. The stage copies the room's slabs, switches
 * off or lifts each copy to its finish height, and intersects each usable copy with each wall
 * face. A meeting line is clipped twice, in face coordinates against the openings and in plan
 * against the slab polygon, and then loses what earlier pieces of the same base element already
 * cover. Each piece keeps the index of its slab, so the copies must stay in the order of the
 * room's slabs for the lengths to be totalled on the right one. Lengths and Favorites are settled
 * only after both lists are complete.
 */
#include "roombook/calculate/Skirtings.hpp"

#include <algorithm>
#include <cmath>

#include "API/Elements.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Reporter.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

// A distance in model units. AppendUncovered divides it by the piece's length before comparing it
// with line parameters.
constexpr double LineTolerance = 1e-6;
constexpr double MinWallSize = 1e-6;
// The square of 1e-6, compared with a squared plan length so that no root is needed.
constexpr double MinPlanLengthSquared = 1e-12;
constexpr double MinPieceLength = 1e-6;
constexpr double FlatSlope = 1e-6;
constexpr double MinFaceShare = 1e-6;  // least |m|: below it the face lies in the slab's plane
constexpr double ObjectFinishThickness = 0.02;
constexpr double NoFavoriteThickness = 0.001;

const char* const SkirtingFunction = "Skirting";
const char* const UnsupportedPiece = "Unsupported prepared slab writer; skirting skipped";

bool IsFinite(double value) { return std::isfinite(value); }

Vec3 BeamStart(const OtdBeam& beam) { return Vec3{beam.x0, beam.y0, beam.z0}; }
Vec3 BeamEnd(const OtdBeam& beam) { return Vec3{beam.x1, beam.y1, beam.z1}; }

double BeamLength(const OtdBeam& beam) { return Vec3_Length(Vec3_Sub(BeamEnd(beam), BeamStart(beam))); }

void SetEnds(OtdBeam& beam, const Vec3& start, const Vec3& end)
{
    beam.x0 = start.x;
    beam.y0 = start.y;
    beam.z0 = start.z;
    beam.x1 = end.x;
    beam.y1 = end.y;
    beam.z1 = end.z;
}

Vec3 PointOn(const Vec3& start, const Vec3& direction, double t)
{
    return Vec3{start.x + t * direction.x, start.y + t * direction.y, start.z + t * direction.z};
}

// Walls and columns each follow their own creation switch of the room. Floor step sides fail here
// because of their type and are let in separately through IsStepSide.
bool IsWallForSkirting(const OtdRoom& room, const OtdWall& wall)
{
    if (!wall.valid) return false;
    switch (wall.draw.typeOtd) {
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown: return room.createWall;
        case TypeOtd_Column: return room.createColumn;
        default: return false;
    }
}

// A floor step's side piece: it carries the skirting of the floor at its foot.
bool IsStepSide(const OtdWall& wall) { return wall.valid && wall.slabSide && wall.draw.typeOtd == TypeOtd_Floor; }

// The wall piece as the linear pieces need it: plan start, unit direction, length and the
// face's rectangle less its openings, in face coordinates (along the piece, absolute height).
struct WallFace {
    Geometry::Point2D start;
    Vec2 direction;
    double length = 0.0;
    // Absolute height of the face's foot, from which the lean is measured.
    double base = 0.0;
    // Plan shift of the face per unit of height, both 0 for an upright face. With slopeX 0.1, a
    // point 2.0 above the base lies 0.2 further along x.
    double slopeX = 0.0, slopeY = 0.0;
    Geometry::MultiPolygon2D polygons;
};

// A false result makes the whole build fail rather than leaving out this one wall, so a single
// opening without a positive size costs the room all its linear pieces.
bool WallFace_Build(const OtdWall& wall, WallFace& face)
{
    if (!IsFinite(wall.x0) || !IsFinite(wall.y0) || !IsFinite(wall.x1) || !IsFinite(wall.y1)) return false;
    face.length = std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0);
    face.base = OtdWall_BaseHeight(wall);
    if (!IsFinite(face.length) || !(face.length > MinWallSize)) return false;
    if (!IsFinite(face.base) || !IsFinite(wall.height) || !(wall.height > MinWallSize)) return false;
    if (!IsFinite(wall.slopeX) || !IsFinite(wall.slopeY)) return false;
    face.start = {wall.x0, wall.y0};
    // Dividing by the length gives a unit vector, so distances along the face are true plan
    // lengths and can be compared directly with opening positions and widths.
    face.direction = {(wall.x1 - wall.x0) / face.length, (wall.y1 - wall.y0) / face.length};
    face.slopeX = wall.slopeX;
    face.slopeY = wall.slopeY;

    Geometry::Polygon2D rectangle;
    Polygon_FromBox(rectangle, 0.0, face.length, face.base, face.base + wall.height);
    Geometry::MultiPolygon2D cuts;
    for (const OtdOpening& opening : wall.openings) {
        if (!IsFinite(opening.bottom) || !IsFinite(opening.height) || !IsFinite(opening.width) ||
            !IsFinite(opening.position))
            return false;
        if (!(opening.width > 0.0) || !(opening.height > 0.0)) return false;
        Geometry::Polygon2D cut;
        // The position is the middle of the opening: at 2.0 with width 0.9 the cut runs from 1.55
        // to 2.45. The bottom is used as an absolute height, like the face's base, not as a height
        // above it.
        Polygon_FromBox(cut, opening.position - opening.width / 2.0, opening.position + opening.width / 2.0,
                        opening.bottom, opening.bottom + opening.height);
        cuts.Push(cut);
    }
    face.polygons = {rectangle};
    // The result can be several polygons, for example two when an opening takes the full height,
    // or none when openings cover the face. The caller therefore loops over them.
    if (!cuts.IsEmpty()) face.polygons = Geometry::Subtract(face.polygons, cuts);
    return true;
}

// The 3D point of the face at `along` from the start and at height z.
Vec3 WallFace_Point(const WallFace& face, double along, double z)
{
    const double lift = z - face.base;
    return Vec3{face.start.x + face.direction.x * along + lift * face.slopeX,
                 face.start.y + face.direction.y * along + lift * face.slopeY, z};
}

// Repeats the conditions of PrepareCopies because OtdRoom_BuildSkirtingsAndCornices can also be
// called directly with slabs that did not go through it.
bool SlabIsUsable(const OtdRoom& room, const OtdSlab& slab)
{
    if (!slab.enabled || Geometry::IsEmpty(slab.polygon)) return false;
    if (slab.draw.typeOtd == TypeOtd_Floor) return room.hasFloor && room.createFloor && !room.skirtingType.IsEmpty();
    if (slab.draw.typeOtd == TypeOtd_Ceil) return room.hasCeil && room.createCeil && !room.corniceType.IsEmpty();
    return false;
}

OtdBeam NewPiece(const OtdRoom& room, const OtdWall& wall, const OtdSlab& slab, Int32 wallIndex, Int32 slabIndex)
{
    const bool floor = slab.draw.typeOtd == TypeOtd_Floor;
    OtdBeam piece;
    piece.story = wall.story;
    // The base element's guid and type are what AppendUncovered compares, so pieces from different
    // wall pieces of one element count as the same element there.
    piece.draw.baseGuid = wall.draw.baseGuid;
    piece.draw.baseType = wall.draw.baseType;
    piece.draw.favoriteType = API_BeamID;
    piece.draw.typeOtd = floor ? TypeOtd_Skirting : TypeOtd_Cornice;
    piece.text = floor ? room.skirtingType : room.corniceType;
    piece.wallIndex = wallIndex;
    piece.slabIndex = slabIndex;
    return piece;
}

// Appends what of the piece no earlier piece of the same base element covers.
void AppendUncovered(const OtdBeam& piece, GS::Array<OtdBeam>& target)
{
    const Vec3 start = BeamStart(piece);
    const Vec3 direction = Vec3_Sub(BeamEnd(piece), start);
    // Turned into a share of the piece, since the intervals run from 0 to 1: for a piece 4.0 long
    // it is 2.5e-7. The caller has already dropped pieces of 1e-6 or shorter, so the division is
    // sound.
    const double tolerance = LineTolerance / Vec3_Length(direction);
    GS::Array<ParamInterval> intervals = {ParamInterval{0.0, 1.0}};
    for (const OtdBeam& other : target) {
        if (other.draw.baseGuid != piece.draw.baseGuid || other.draw.baseType != piece.draw.baseType) continue;
        double t0 = 0.0, t1 = 0.0;
        // An earlier piece with either end off this line covers nothing here, so parallel pieces
        // at another height or offset leave the interval whole.
        if (!Line_ProjectPoint(start, direction, BeamStart(other), t0)) continue;
        if (!Line_ProjectPoint(start, direction, BeamEnd(other), t1)) continue;
        // The other piece may run the opposite way, hence the min and max. One covering 1.0 to 3.0
        // of a piece 4.0 long takes out 0.25 to 0.75 and leaves two parts.
        ParamIntervals_Remove(intervals, std::min(t0, t1), std::max(t0, t1), tolerance);
    }
    // Appending starts only after the loop over the target has ended, so the list never grows
    // while it is being read.
    for (const ParamInterval& interval : intervals) {
        OtdBeam part = piece;
        SetEnds(part, PointOn(start, direction, interval.a), PointOn(start, direction, interval.b));
        target.Push(part);
    }
}

// The pieces where the slab's plane meets the face, over the slab's polygon.
bool AddMeetingPieces(const OtdRoom& room, const OtdWall& wall, const WallFace& face, const OtdSlab& slab,
                      Int32 wallIndex, Int32 slabIndex, GS::Array<OtdBeam>& target)
{
    const double sx = slab.slopeX, sy = slab.slopeY;
    if (!IsFinite(slab.level) || !IsFinite(slab.x0) || !IsFinite(slab.y0) || !IsFinite(sx) || !IsFinite(sy))
        return false;
    // Putting the leaning face point into the slab's plane equation leaves the height on both
    // sides; m is the factor left on it once collected. It is 1 for an upright face or a level
    // slab, and near 0 there is no single meeting line to solve for.
    const double m = 1.0 - sx * face.slopeX - sy * face.slopeY;
    if (!IsFinite(m) || !(std::fabs(m) > MinFaceShare)) return false;
    // Height of the meeting line at the face's start. For an upright face starting at x 2.0 and a
    // slab with level 0, x0 0 and slope 0.1 in x only, z0 is 0.2.
    const double z0 =
        face.base + ((face.start.x - slab.x0) * sx + (slab.level - face.base) + (face.start.y - slab.y0) * sy) / m;
    // Height gained per unit along the face. If that face runs along x, rise is 0.1, so the line
    // reaches 0.5 after 3.0.
    const double rise = (face.direction.y * sy + face.direction.x * sx) / m;
    if (!IsFinite(z0) || !IsFinite(rise)) return false;

    const Geometry::Sector meeting{{0.0, z0}, {face.length, z0 + rise * face.length}};
    // A line along the face's edge or the piece's outline is on the face and over the piece.
    const Int32 boundary = Geometry::Boundary_Included;
    for (const Geometry::Polygon2D& polygon : face.polygons) {
        // Clipping in face coordinates makes the gaps at openings. A door standing on the floor
        // interrupts a skirting just above the floor, while a window higher up leaves it whole.
        for (const Geometry::Sector& part : Geometry::IntersectSegment(polygon, meeting, boundary)) {
            const Vec3 a = WallFace_Point(face, part.c1.x, part.c1.y);
            const Vec3 b = WallFace_Point(face, part.c2.x, part.c2.y);
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double planSquared = dx * dx + dy * dy;
            // A stretch that is a mere point in plan has no direction to clip against the slab's
            // polygon, and heightAt would divide by almost zero.
            if (!IsFinite(planSquared) || !(planSquared > MinPlanLengthSquared)) continue;
            const Geometry::Sector plan{{a.x, a.y}, {b.x, b.y}};
            // Plan clipping loses the height, so it is interpolated between a and b by the
            // projected share. With heights 0.2 and 0.5 over a plan length of 3.0, a point 1.0
            // from a gets t = 1/3 and height 0.3.
            const auto heightAt = [&](const Geometry::Point2D& p) {
                const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / planSquared;
                return a.z + t * (b.z - a.z);
            };
            for (const Geometry::Sector& over :
                 Geometry::IntersectSegment(slab.polygon, plan, boundary)) {
                const Vec3 start = Vec3{over.c1.x, over.c1.y, heightAt(over.c1)};
                const Vec3 end = Vec3{over.c2.x, over.c2.y, heightAt(over.c2)};
                if (!IsFinite(start.z) || !IsFinite(end.z)) return false;
                OtdBeam piece = NewPiece(room, wall, slab, wallIndex, slabIndex);
                SetEnds(piece, start, end);
                // Measured in 3D, and it also drops touches at a single point that the included
                // boundary can produce.
                if (!(BeamLength(piece) > MinPieceLength)) continue;
                AppendUncovered(piece, target);
            }
        }
    }
    return true;
}

bool BuildLinearPieces(const OtdRoom& room, const GS::Array<OtdSlab>& slabs, GS::Array<OtdBeam>& skirtings,
                       GS::Array<OtdBeam>& cornices)
{
    // The order of the walls matters: where pieces of one base element overlap, the earlier one
    // keeps the stretch and the later ones get only what is left.
    for (UIndex i = 0; i < room.walls.GetSize(); ++i) {
        const OtdWall& wall = room.walls[i];
        const bool step = IsStepSide(wall);
        if (!step && !IsWallForSkirting(room, wall)) continue;
        WallFace face;
        if (!WallFace_Build(wall, face)) return false;
        for (UIndex j = 0; j < slabs.GetSize(); ++j) {
            const OtdSlab& slab = slabs[j];
            if (!SlabIsUsable(room, slab)) continue;
            // The floor on top of the step meets its side only at the edge, where no skirting runs.
            const bool belowTop = slab.level < face.base + wall.height - LineTolerance;
            if (step && (slab.draw.typeOtd != TypeOtd_Floor || !belowTop)) continue;
            // Separate lists also keep the coverage test apart, so a cornice never removes part of
            // a skirting.
            GS::Array<OtdBeam>& target = slab.draw.typeOtd == TypeOtd_Floor ? skirtings : cornices;
            if (!AddMeetingPieces(room, wall, face, slab, static_cast<Int32>(i), static_cast<Int32>(j), target))
                return false;
        }
    }
    return true;
}

// A sloped piece may carry linear pieces only as a mesh floor drawn as a roof from a named slab
// Favorite, the one sloped piece whose writer keeps the plane the pieces are built on.
bool SlopeIsSupported(const OtdSlab& piece)
{
    // The two slopes are joined into the steepest one. A NaN result counts as flat here, and
    // OtdSlab_FinishPlaneZ then refuses the piece.
    if (!(std::hypot(piece.slopeX, piece.slopeY) > FlatSlope)) return true;
    return piece.draw.typeOtd == TypeOtd_Floor && piece.draw.baseType == API_MeshID && piece.draw.favoriteType == 9 &&
           piece.draw.favorite.type == API_SlabID && !piece.draw.favorite.name.IsEmpty();
}

// Switches off the copies that get no linear pieces and lifts the others to their finish.
bool PrepareCopies(const OtdRoom& room, GS::Array<OtdSlab>& copies)
{
    // Unwanted copies are disabled, not removed, because their positions must go on matching the
    // room's slabs.
    for (OtdSlab& copy : copies) {
        if (!copy.enabled) continue;
        if (copy.draw.typeOtd == TypeOtd_Floor &&
            (!room.hasFloor || !room.createFloor || room.skirtingType.IsEmpty())) {
            copy.enabled = false;
            continue;
        }
        if (copy.draw.typeOtd == TypeOtd_Ceil && (!room.hasCeil || !room.createCeil || room.corniceType.IsEmpty())) {
            copy.enabled = false;
            continue;
        }
        // The zone's own floor piece keeps flag clear, so a floor taken from the zone polygon
        // is reported here and gets no skirting.
        if (!copy.flag || !SlopeIsSupported(copy)) {
            report_error(SkirtingFunction, UnsupportedPiece, NoError, room.zoneGuid);
            copy.enabled = false;
            continue;
        }
        double z = 0.0;
        // One enabled piece whose finish cannot be computed ends the stage, unlike an unsupported
        // piece, which is only reported and skipped.
        if (!OtdSlab_FinishPlaneZ(copy, z)) return false;
        copy.level = z;
    }
    return true;
}

}  // namespace

// The direction need not be a unit vector; t counts in its lengths. For direction (4, 0, 0), a
// point 1.0 from the start gives 4/16 = 0.25. It is not clamped, so points before the start or
// past the end give values below 0 or above 1.
bool Line_ProjectPoint(const Vec3& start, const Vec3& direction, const Vec3& point, double& t)
{
    const double lengthSquared = Vec3_Dot(direction, direction);
    if (!IsFinite(lengthSquared) || !(lengthSquared > 0.0)) return false;
    t = Vec3_Dot(Vec3_Sub(point, start), direction) / lengthSquared;
    const double distance = Vec3_Length(Vec3_Sub(point, PointOn(start, direction, t)));
    return IsFinite(t) && distance <= LineTolerance;
}

void ParamIntervals_Remove(GS::Array<ParamInterval>& intervals, double lo, double hi, double tolerance)
{
    GS::Array<ParamInterval> kept;
    for (const ParamInterval& interval : intervals) {
        // Negative when the two do not meet, so separate and barely touching intervals take the
        // same branch and stay whole.
        const double overlap = std::min(interval.b, hi) - std::max(interval.a, lo);
        if (!(overlap > tolerance)) {
            kept.Push(interval);
            continue;
        }
        // Clamping to the interval's own ends makes a remnant empty when the removed range reaches
        // past that side. Removing -0.5 to 0.25 from 0 to 1 gives an empty first part and keeps
        // 0.25 to 1.
        const ParamInterval before{interval.a, std::max(interval.a, lo)};
        const ParamInterval after{std::min(interval.b, hi), interval.b};
        if (before.b - before.a > tolerance) kept.Push(before);
        if (after.b - after.a > tolerance) kept.Push(after);
    }
    intervals = kept;
}

void OtdRoom_AddLinearPieceLength(OtdRoom& room, const OtdBeam& piece)
{
    // The index refers to the list the pieces were built from, so it is only meaningful here if
    // that list had the same order as the room's slabs.
    if (piece.slabIndex < 0 || static_cast<UIndex>(piece.slabIndex) >= room.slabs.GetSize()) return;
    const double length = BeamLength(piece);
    if (!IsFinite(length)) return;
    OtdSlab& slab = room.slabs[static_cast<UIndex>(piece.slabIndex)];
    // Serves both kinds of piece: on a ceiling slab this total is the length of its cornices.
    slab.skirtingLength += length;
    if (!piece.text.IsEmpty()) slab.text = piece.text;
}

bool OtdSlab_FinishPlaneZ(const OtdSlab& piece, double& z)
{
    z = 0.0;
    if (!IsFinite(piece.level) || !IsFinite(piece.slopeX) || !IsFinite(piece.slopeY)) return false;
    const MatarialToFavorite& favorite = piece.draw.favorite;
    // A slab Favorite is written with its finish at the piece's level, whatever its reference.
    if (favorite.type == API_SlabID) {
        z = piece.level;
        return true;
    }
    // An object takes its fixed thickness even when its Favorite has a name; the Favorite's own
    // thickness counts only for other named types.
    double thickness = NoFavoriteThickness;
    if (favorite.type == API_ObjectID) {
        thickness = ObjectFinishThickness;
    } else if (!favorite.name.IsEmpty()) {
        thickness = favorite.thickness;
    }
    if (!IsFinite(thickness) || !(thickness > 0.0)) return false;
    double result = piece.level;
    // With a thickness of 0.015, a floor at level 0 finishes at 0.015 and a ceiling at 2.8
    // finishes at 2.785.
    if (piece.draw.typeOtd == TypeOtd_Floor && piece.draw.baseType != API_ZoneID) result += thickness;
    if (piece.draw.typeOtd == TypeOtd_Ceil) result -= thickness;
    if (!IsFinite(result)) return false;
    z = result;
    return true;
}

bool OtdRoom_BuildSkirtingsAndCornices(OtdRoom& room, const GS::Array<OtdSlab>& slabs)
{
    // Cleared before the early returns, so a room with creation switched off or without types ends
    // with empty lists and still counts as a success.
    room.skirtings.Clear();
    room.cornices.Clear();
    if (!room.createElements || !room.collected) return true;
    if (room.skirtingType.IsEmpty() && room.corniceType.IsEmpty()) return true;
    // Built in local lists and handed over only at the end, so a failure or exception halfway
    // leaves the room's lists empty rather than partly filled.
    GS::Array<OtdBeam> skirtings;
    GS::Array<OtdBeam> cornices;
    try {
        if (!BuildLinearPieces(room, slabs, skirtings, cornices)) return false;
    } catch (const GS::GSException&) {
        return false;
    }
    room.skirtings = skirtings;
    room.cornices = cornices;
    return true;
}

bool OtdRoom_BuildSkirtingPieces(OtdRoom& room, ParamDict& layerDict, const ParamValue& layerRule,
                                 FavoriteTable& favorites)
{
    room.skirtings.Clear();
    room.cornices.Clear();
    // The totals are added to later, so without this reset running the stage again would count the
    // lengths twice.
    for (OtdSlab& slab : room.slabs) slab.skirtingLength = 0.0;

    // Lifting works on copies, so the levels and enabled flags of the room's own slabs stay as
    // they were.
    GS::Array<OtdSlab> copies = room.slabs;
    if (!PrepareCopies(room, copies)) return false;
    if (!OtdRoom_BuildSkirtingsAndCornices(room, copies)) return false;

    for (GS::Array<OtdBeam>* list : {&room.skirtings, &room.cornices}) {
        for (OtdBeam& piece : *list) {
            // Also passes the piece's text on to the room's slab.
            OtdRoom_AddLinearPieceLength(room, piece);
            Favorite_ResolveOtd(piece.draw.favorite, piece.draw.material, piece.draw.typeOtd, API_BeamID, layerDict,
                                layerRule, piece.text, favorites);
        }
    }
    return true;
}

}  // namespace Roombook
