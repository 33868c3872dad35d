/*
 * Checks the shape of a planar piece, works out the matching slab or wall record from its corners,
 * and compares areas with the one stored in the piece before handing anything out. Horizontal
 * pieces are rebuilt as plan polygons; upright and inclined ones are reduced to a bottom edge, a
 * height and a shift per unit of height. The variant with openings first tries the plain
 * four-cornered conversion, then calls it again for the bounding rectangle and cuts the empty
 * parts out of that wall. Results are built in locals and passed on last, so a refusal leaves the
 * caller's data as it was.
 */
#include "roombook/collect/SurfacePieceConversion.hpp"

#include <algorithm>
#include <cmath>

#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/collect/SurfacePieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

constexpr double Tiny = 1e-6;
// The shortest edge, height or gap side a wall record may have, whereas Tiny is how far two values
// may differ and still count as equal.
constexpr double MinSize = 1e-4;

double PlanLength(const Vec3& v) { return std::hypot(v.x, v.y); }

// Face coordinates of an upright or inclined piece: s along its level direction U from the
// first point, z the height.
struct FaceAxes {
    Vec3 origin;
    Vec3 u;
    Vec3 rise;  // the shift per unit of height up the plane, z part 1

    // The second coordinate is the true height, not the distance up the slope, so an area measured
    // in these coordinates must be divided by the plan length of the normal.
    Vec2 Map(const Vec3& p) const { return {(p.x - origin.x) * u.x + (p.y - origin.y) * u.y, p.z}; }
    Vec3 Unmap(double s, double z) const
    {
        const double dz = z - origin.z;
        return {origin.x + s * u.x + dz * rise.x, origin.y + s * u.y + dz * rise.y, z};
    }
};

struct GapRect {
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};

// Adds the gap of one band, lengthening an earlier gap that ends where this band starts.
void AddGap(GS::Array<GapRect>& gaps, double left, double right, double z0, double z1)
{
    // Where the solid part reaches the side of the rectangle the gap has no width and is dropped;
    // the negated test drops NaN as well.
    if (!(right - left > Tiny)) return;
    for (GapRect& gap : gaps) {
        // The heights can be compared exactly because both are copies from one list of levels. A
        // gap 1..2 wide over heights 0..1 and again over 1..2 becomes one gap of height 2; a
        // change of width starts a new one.
        if (gap.top == z0 && std::fabs(gap.left - left) <= Tiny && std::fabs(gap.right - right) <= Tiny) {
            gap.top = z1;
            return;
        }
    }
    gaps.Push({left, right, z0, z1});
}

}  // namespace

bool RoomSurfacePiece_ToOtdSlab(const RoomSurfacePiece& piece, Int16 story, GS::Array<OtdSlab>& slabs)
{
    if (!RoomSurfacePiece_IsValid(piece)) return false;
    const Vec3& n = piece.normal;
    if (PlanLength(n) > Tiny || std::fabs(std::fabs(n.z) - 1.0) > Tiny) return false;
    if (piece.contours[0].hole) return false;
    const double level = piece.contours[0].points[0].z;
    GS::Array<Geometry::Point2D> points;
    GS::Array<UIndex> ends;
    double area = 0.0;
    for (UIndex c = 0; c < piece.contours.GetSize(); ++c) {
        const RoomSurfacePieceContour& contour = piece.contours[c];
        // The area sum below subtracts every contour after the first, so the outline must come
        // first and only holes may follow.
        if (contour.hole != (c != 0)) return false;
        GS::Array<Vec3> p = contour.points;
        if (p.GetSize() > 1 && p[p.GetSize() - 1] == p[0]) p.DeleteLast();
        if (p.GetSize() < 3) return false;
        double twice = 0.0;
        for (UIndex i = 0; i < p.GetSize(); ++i) {
            if (!(std::fabs(p[i].z - level) <= Tiny)) return false;
            const Vec3& q = p[(i + 1) % p.GetSize()];
            // Twice the signed area, taken relative to the first point so that large plan
            // coordinates do not cost digits. The sign follows the direction of the contour, hence
            // the absolute value below.
            twice += (p[i].x - p[0].x) * (q.y - p[0].y) - (p[i].y - p[0].y) * (q.x - p[0].x);
            points.Push({p[i].x, p[i].y});
        }
        if (!std::isfinite(twice) || std::fabs(twice) <= 2e-6) return false;
        area += (c == 0 ? 0.5 : -0.5) * std::fabs(twice);
        // Index of the contour's last point, inclusive: an outline and a hole of four points each
        // give 3 and 7.
        ends.Push(points.GetSize() - 1);
    }
    if (area <= Tiny || std::fabs(area - piece.area) > Tiny) return false;
    Geometry::MultiPolygon2D polygons;
    try {
        polygons = Geometry::CreatePolygons(points, ends, {}, Geometry::PolyCreate_Regularize);
    } catch (const GS::GSException&) {
        return false;
    }
    // Regularizing may rearrange the contours, so the polygons are accepted only if they still
    // have the summed area.
    if (polygons.IsEmpty() || std::fabs(Geometry::GetArea(polygons) - area) > Tiny) return false;
    for (const Geometry::Polygon2D& polygon : polygons) {
        OtdSlab slab;
        slab.polygon = polygon;
        slab.level = level;
        slab.story = story;
        slab.draw.baseGuid = piece.ownerGuid;
        slab.draw.baseType = piece.ownerType;
        slab.draw.favoriteType = 8;
        slab.draw.typeOtd = n.z < 0.0 ? TypeOtd_Floor : TypeOtd_Ceil;
        slab.flag = true;
        slabs.Push(slab);
    }
    return true;
}

bool RoomSurfacePiece_ToOtdWall(const RoomSurfacePiece& piece, Int16 story, OtdWall& wall)
{
    if (!RoomSurfacePiece_IsValid(piece) || piece.contours.GetSize() != 1 || piece.contours[0].hole) return false;
    const Vec3& n = piece.normal;
    // The sine of the angle between the normal and the vertical: 1 for an upright piece, near 0
    // for a horizontal one, which is refused because the formulas below divide by it.
    const double b = PlanLength(n);
    if (b <= Tiny) return false;
    const GS::Array<Vec3> p = Contour_RemoveRedundantPoints(piece.contours[0].points);
    if (p.GetSize() != 4) return false;
    // Looks for the bottom edge: two neighbouring corners at one height with the other two above
    // them. 4 means none was found. Then d stands above a, and c above bb.
    UIndex first = 4;
    for (UIndex i = 0; i < 4 && first == 4; ++i) {
        const double z = p[i].z;
        if (std::fabs(p[(i + 1) % 4].z - z) <= Tiny && p[(i + 2) % 4].z > z + MinSize && p[(i + 3) % 4].z > z + MinSize)
            first = i;
    }
    if (first == 4) return false;
    Vec3 a = p[first];
    Vec3 bb = p[(first + 1) % 4];
    const Vec3& c = p[(first + 2) % 4];
    const Vec3& d = p[(first + 3) % 4];
    if (std::fabs(c.z - d.z) > Tiny) return false;
    const double h = d.z - a.z;
    if (h < MinSize) return false;
    // The sideways shift per unit of height that stays in the plane. For the normal (0.8, 0, 0.6),
    // b is 0.8 and sx is -0.6 * 0.8 / 0.64 = -0.75, so a height of 4 moves the top by -3 in x.
    const double sx = -n.z * n.x / (b * b);
    const double sy = -n.z * n.y / (b * b);
    const Vec3 up{sx * h, sy * h, h};
    // Both side edges must run straight up the slope; a trapezoid or a parallelogram leaning
    // sideways fails here.
    if (Vec3_Length(Vec3_Sub(Vec3_Sub(d, a), up)) > Tiny || Vec3_Length(Vec3_Sub(Vec3_Sub(c, bb), up)) > Tiny)
        return false;
    const double u = std::hypot(bb.x - a.x, bb.y - a.y);
    // Grows with the perimeter, since moving the edges by Tiny changes the area in that
    // proportion: an upright piece of 4 by 3 may differ by 14e-6.
    const double tolerance = std::max(2.0 * (h / b + u) * Tiny, Tiny);
    // The length up the slope is h / b, in the example above 4 / 0.8 = 5.
    const double area = u * h / b;
    if (!std::isfinite(area) || u < MinSize || std::fabs(area - piece.area) > tolerance) return false;
    // Orders the ends so that the normal is on the right hand: with the normal (1, 0, 0) the piece
    // has to run towards positive y.
    if ((bb.y - a.y) * n.x - (bb.x - a.x) * n.y < 0.0) std::swap(a, bb);
    // The face looks to the right of the piece's start->end.
    if (std::fabs((bb.y - a.y) / u - n.x / b) > Tiny || std::fabs(-(bb.x - a.x) / u - n.y / b) > Tiny) return false;
    OtdWall made;
    if (!OtdWall_FromSector(made, piece.ownerGuid, {{a.x, a.y}, {bb.x, bb.y}}, false, h, a.z, story, 0.0))
        return false;
    made.draw.baseType = piece.ownerType;
    made.draw.typeOtd = piece.ownerType == 2 ? TypeOtd_Column : TypeOtd_WallMain;
    // An upright piece gives a right angle; n.z = 0.6 with b = 0.8 gives atan2(1, 0.75), about 53
    // degrees, and a negative n.z gives more than 90.
    made.slantAngle = std::atan2(1.0, n.z / b);
    made.fromSurface = true;
    made.slopeX = sx;
    made.slopeY = sy;
    wall = made;
    return true;
}

bool RoomSurfacePiece_ToOtdWallWithOpenings(const RoomSurfacePiece& piece, Int16 story, GS::Array<OtdWall>& walls)
{
    OtdWall wall;
    if (RoomSurfacePiece_ToOtdWall(piece, story, wall)) {
        walls.Push(wall);
        return true;
    }
    if (!RoomSurfacePiece_IsValid(piece) || piece.contours[0].hole) return false;
    const Vec3& n = piece.normal;
    const double t = PlanLength(n);
    if (t <= Tiny) return false;
    const FaceAxes axes{piece.contours[0].points[0], {-n.y / t, n.x / t, 0.0},
                        {-n.z * n.x / (t * t), -n.z * n.y / (t * t), 1.0}};

    GS::Array<GS::Array<Vec2>> contours;
    GS::Array<double> levels;
    double sMin = 0.0;
    double sMax = 0.0;
    double perimeter = 0.0;
    for (UIndex c = 0; c < piece.contours.GetSize(); ++c) {
        if (c > 0 && !piece.contours[c].hole) return false;
        GS::Array<Vec2> mapped;
        for (const Vec3& point : Contour_RemoveRedundantPoints(piece.contours[c].points)) {
            const Vec2 m = axes.Map(point);
            mapped.Push(m);
            levels.Push(m.y);
            sMin = std::min(sMin, m.x);
            sMax = std::max(sMax, m.x);
        }
        for (UIndex i = 0; i < mapped.GetSize(); ++i) {
            const Vec2& from = mapped[i];
            const Vec2& to = mapped[(i + 1) % mapped.GetSize()];
            const double ds = to.x - from.x;
            const double dz = to.y - from.y;
            // Each edge must be level or run straight up the slope, otherwise the bands below
            // would not be rectangles.
            if (std::fabs(ds) > Tiny && std::fabs(dz) > Tiny) return false;
            perimeter += std::hypot(ds, dz / t);
        }
        contours.Push(mapped);
    }
    std::sort(levels.begin(), levels.end());
    GS::Array<double> kept;
    // Heights closer than Tiny to the last one kept are merged, so no band is thinner than that.
    for (const double z : levels)
        if (kept.IsEmpty() || z - kept[kept.GetSize() - 1] > Tiny) kept.Push(z);
    if (kept.GetSize() < 2) return false;
    const double zMin = kept[0];
    const double zMax = kept[kept.GetSize() - 1];

    RoomSurfacePiece bounding = piece;
    RoomSurfacePieceContour outline;
    outline.points = {axes.Unmap(sMin, zMin), axes.Unmap(sMax, zMin), axes.Unmap(sMax, zMax), axes.Unmap(sMin, zMax)};
    bounding.contours = {outline};
    bounding.area = (zMax - zMin) * (sMax - sMin) / t;
    if (!RoomSurfacePiece_ToOtdWall(bounding, story, wall)) return false;

    GS::Array<GapRect> gaps;
    double solid = 0.0;
    for (UIndex k = 0; k + 1 < kept.GetSize(); ++k) {
        const double z0 = kept[k];
        const double z1 = kept[k + 1];
        // Cutting at mid-height keeps away from the level edges, so the crossings come from the
        // edges that run up the slope.
        const double mid = (z0 + z1) / 2.0;
        GS::Array<double> crossings;
        for (const GS::Array<Vec2>& contour : contours) {
            for (UIndex i = 0; i < contour.GetSize(); ++i) {
                const Vec2& from = contour[i];
                const Vec2& to = contour[(i + 1) % contour.GetSize()];
                if ((from.y > mid) == (to.y > mid)) continue;
                crossings.Push(from.x + (mid - from.y) / (to.y - from.y) * (to.x - from.x));
            }
        }
        if (crossings.GetSize() % 2 != 0) continue;
        std::sort(crossings.begin(), crossings.end());
        double left = sMin;
        // Sorted crossings enter and leave the solid part by turns, holes included. With a width
        // of 0..5 and crossings 0, 1, 2, 5 the solid runs are 0..1 and 2..5, and the gap is 1..2.
        for (UIndex i = 0; i < crossings.GetSize(); i += 2) {
            AddGap(gaps, left, crossings[i], z0, z1);
            solid += (crossings[i + 1] - crossings[i]) * (z1 - z0) / t;
            left = crossings[i + 1];
        }
        AddGap(gaps, left, sMax, z0, z1);
    }
    const double tolerance = std::max(2.0 * perimeter * Tiny, Tiny);
    if (std::fabs(solid - piece.area) > tolerance) return false;

    const double length = sMax - sMin;
    // Gap positions are measured along `axes.u`, so the call below has to be told if the wall
    // record runs the other way.
    const bool mirrored = (wall.x1 - wall.x0) * axes.u.x + (wall.y1 - wall.y0) * axes.u.y < 0.0;
    const double base = OtdWall_BaseHeight(wall);
    for (const GapRect& gap : gaps) {
        if (!(gap.right - gap.left > MinSize) || !(gap.top - gap.bottom > MinSize)) return false;
        OtdOpening opening;
        opening.width = gap.right - gap.left;
        opening.height = gap.top - gap.bottom;
        opening.position = (gap.left + gap.right) / 2.0 - sMin;
        opening.lower = gap.bottom - base;
        opening.clearValues = true;
        const USize before = wall.openings.GetSize();
        Opening_AddToWallPiece(opening, mirrored, base, 0.0, length, length, wall);
        // A gap that was not taken over would be counted as covered wall, so the whole piece is
        // refused.
        if (wall.openings.GetSize() == before) return false;
        wall.openings[before].lower = opening.lower;
        wall.openings[before].clearValues = true;
    }
    if (std::fabs(OtdWall_Area(wall) - piece.area) > tolerance) return false;
    walls.Push(wall);
    return true;
}

}  // namespace Roombook
