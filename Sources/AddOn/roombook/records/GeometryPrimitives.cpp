/*
 * Compares points, directions and sectors within tolerances, and tidies contours with the small
 * vector helpers at its top. An overlap between sectors is found by touch first and parallel
 * directions second, which together mean that the two run on nearly one line. Both contour
 * cleaners delete one vertex and scan again, but they pick opposite vertices:
 * Polygon_WithoutSpikes takes those where the contour turns back, Contour_RemoveRedundantPoints
 * those where it runs straight on. No state is kept between calls.
 */
#include "roombook/records/GeometryPrimitives.hpp"

#include <algorithm>
#include <cmath>

#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

Vec2 Sub2(const Geometry::Point2D& a, const Geometry::Point2D& b) { return {a.x - b.x, a.y - b.y}; }

double Length2(const Vec2& a) { return std::hypot(a.x, a.y); }

bool PointsNear(const Geometry::Point2D& a, const Geometry::Point2D& b, double tolerance)
{
    return Length2(Sub2(a, b)) <= tolerance;
}

double SectorLength(const Geometry::Sector& sector) { return Length2(Sub2(sector.c2, sector.c1)); }

// The unit direction from c1 to c2; false for a sector no longer than the tolerance.
bool SectorDirection(const Geometry::Sector& sector, double tolerance, Vec2& direction)
{
    const Vec2 d = Sub2(sector.c2, sector.c1);
    const double length = Length2(d);
    // The test is negated so that a length that is not a number is refused too; direction then
    // stays as the caller had it.
    if (!(length > tolerance)) return false;
    direction = {d.x / length, d.y / length};
    return true;
}

// The point lies within the tolerance of the piece between the end points.
bool SectorContainsPoint(const Geometry::Sector& sector, const Geometry::Point2D& point, double tolerance)
{
    const Vec2 d = Sub2(sector.c2, sector.c1);
    const Vec2 p = Sub2(point, sector.c1);
    const double lengthSquared = d.x * d.x + d.y * d.y;
    // The foot of the perpendicular as a fraction of the sector. A sector of no length gives 0, so
    // the distance is then measured to c1.
    double t = lengthSquared > 0.0 ? (p.x * d.x + p.y * d.y) / lengthSquared : 0.0;
    // Without the clamp the endless line would be tested: from (0, 0) to (10, 0), the point (12,
    // 0) gives t = 1.2, held at 1, and so a distance of 2 instead of 0.
    t = std::clamp(t, 0.0, 1.0);
    return Length2({p.x - t * d.x, p.y - t * d.y}) <= tolerance;
}

// Looks at end points alone, so two sectors that cross between their ends do not touch here. For
// sectors on one line that is enough: if they share a point, an end of one lies on the other.
bool SectorsTouch(const Geometry::Sector& a, const Geometry::Sector& b)
{
    constexpr double tolerance = DefaultDistanceTolerance;
    return SectorContainsPoint(a, b.c1, tolerance) || SectorContainsPoint(a, b.c2, tolerance) ||
           SectorContainsPoint(b, a.c1, tolerance) || SectorContainsPoint(b, a.c2, tolerance);
}

}  // namespace

// ---- 3D vectors ----

Vec3 Vec3_Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

double Vec3_Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vec3_Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Vec3_Length(const Vec3& a) { return std::hypot(std::hypot(a.x, a.y), a.z); }

bool Vec3_IsFinite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

bool Vec3_IsNear(const Vec3& a, const Vec3& b) { return Vec3_Length(Vec3_Sub(a, b)) <= PointTolerance; }

// ---- 2D directions ----

bool Vec2_IsParallel(const Vec2& a, const Vec2& b, double angleTolerance)
{
    // Opposite directions pass as well: (1, 0) and (-1, 0) have a cross product of 0.
    return std::fabs(a.x * b.y - a.y * b.x) < angleTolerance;
}

// The positive dot product drops the opposite directions that the parallel test lets through.
bool Vec2_IsCodirectional(const Vec2& a, const Vec2& b, double angleTolerance)
{
    return Vec2_IsParallel(a, b, angleTolerance) && a.x * b.x + a.y * b.y > 0.0;
}

// ---- polygons ----

double Polygons_TotalArea(const Geometry::MultiPolygon2D& polygons)
{
    double area = 0.0;
    for (const Geometry::Polygon2D& polygon : polygons) area += Geometry::GetArea(polygon);
    return area;
}

bool Area_IsNegligible(double area) { return area >= 0.0 && area < NegligibleArea; }

void Polygon_Rectangle(Geometry::Polygon2D& polygon, double x0, double x1, double y0, double y1)
{
    Geometry::Contour2D contour;
    // Counter-clockwise when x0 < x1 and y0 < y1; swapping one of the pairs turns the contour
    // clockwise.
    contour.vertices = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    polygon.contours = {contour};
}

void Polygon_FromBox(Geometry::Polygon2D& polygon, double x1, double x2, double y1, double y2)
{
    Polygon_Rectangle(polygon, x1, x2, y1, y2);
}

namespace {

// A contour with arcs is left as it is: a spike is only looked for between straight edges. A
// point repeating its predecessor goes as well.
void RemoveSpikes(Geometry::Contour2D& contour)
{
    if (!contour.arcs.IsEmpty()) return;
    GS::Array<Geometry::Point2D>& v = contour.vertices;
    bool again = true;
    // A new pass follows only a deletion, so the loop ends. It can leave two vertices, a contour
    // that Polygon_WithoutSpikes then drops.
    while (again && v.GetSize() >= 3) {
        again = false;
        const USize n = v.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Vec2 in = Sub2(v[i], v[(i + n - 1) % n]);
            const Vec2 out = Sub2(v[(i + 1) % n], v[i]);
            const double longer = std::max(Length2(in), Length2(out));
            const bool repeated = in.x == 0.0 && in.y == 0.0;
            if (!repeated && !(in.x * out.x + in.y * out.y < 0.0)) continue;
            // The cross product divided by the longer edge is the distance of the shorter edge's
            // far end from the longer edge's line. Edges (10, 0) and (-4, h) with a small h give
            // 10h against 10 times PointTolerance, so the vertex goes while h is within
            // PointTolerance. A repeated point gives 0 and passes.
            if (!(std::fabs(in.x * out.y - in.y * out.x) <= PointTolerance * longer)) continue;
            v.Delete(i);
            again = true;
            break;
        }
    }
}

}  // namespace

Geometry::Polygon2D Polygon_WithoutSpikes(const Geometry::Polygon2D& polygon)
{
    Geometry::Polygon2D cleaned;
    for (UIndex c = 0; c < polygon.contours.GetSize(); ++c) {
        Geometry::Contour2D contour = polygon.contours[c];
        RemoveSpikes(contour);
        if (contour.vertices.GetSize() < 3) {
            // Contour 0 is taken as the outer boundary: once it collapses the holes have nothing
            // to lie in and the result is empty, while a collapsed hole is left out alone.
            if (c == 0) return {};
            continue;
        }
        cleaned.contours.Push(contour);
    }
    return cleaned;
}

// ---- wall faces ----

Vec3 WallFace_PointAt(const OtdWall& wall, const Vec2& direction, double along, double height)
{
    // The lean counts from the base height: with a base of 0 and slopeX of 0.1, a point at height
    // 2 moves 0.2 in x, and one at the base does not move.
    const double rise = height - OtdWall_BaseHeight(wall);
    return {wall.x0 + along * direction.x + rise * wall.slopeX, wall.y0 + along * direction.y + rise * wall.slopeY,
            height};
}

// ---- sectors ----

bool Sectors_FindMatch(Geometry::Sector& sector, const GS::Array<Geometry::Sector>& sectors)
{
    constexpr double tolerance = FaceFitTolerance;
    for (const Geometry::Sector& listed : sectors) {
        // The same direction is tried first, so a sector short enough to match both ways is not
        // turned round.
        if (PointsNear(sector.c1, listed.c1, tolerance) && PointsNear(sector.c2, listed.c2, tolerance)) return true;
        if (PointsNear(sector.c1, listed.c2, tolerance) && PointsNear(sector.c2, listed.c1, tolerance)) {
            std::swap(sector.c1, sector.c2);
            return true;
        }
    }
    return false;
}

bool Sectors_HasCollinearOverlap(const Geometry::Sector& sector, const GS::Array<Geometry::Sector>& sectors,
                                 Geometry::Sector& overlap)
{
    Vec2 direction;
    if (!SectorDirection(sector, DirectionTolerance, direction)) return false;
    for (const Geometry::Sector& listed : sectors) {
        Vec2 listedDirection;
        if (!SectorsTouch(sector, listed)) continue;
        if (!SectorDirection(listed, DirectionTolerance, listedDirection)) continue;
        // Sectors that merely meet end to end pass too, since touching at one point is enough.
        if (!Vec2_IsParallel(direction, listedDirection, DefaultAngleTolerance)) continue;
        // Set before the length test, so a later candidate replaces one that was too short.
        overlap = listed;
        if (SectorLength(listed) > FaceFitTolerance) return true;
    }
    return false;
}

// ---- layer intervals ----

bool LayerInterval_Less(const LayerIntervalOrder& order, const LayerInterval& a, const LayerInterval& b)
{
    const auto key = [&order](const LayerInterval& interval) {
        // Intervals reaching past the reference share its value as key. Downward from 5, the ends
        // 7, 3 and 4 give the keys 5, 3 and 4, so the order is 7, 4, 3.
        return order.downward ? std::min(order.reference, interval.end) : std::max(order.reference, interval.start);
    };
    const double keyA = key(a);
    const double keyB = key(b);
    // Compared exactly: a tolerance here would make equality non-transitive and break the strict
    // weak order that sorting relies on.
    if (keyA == keyB) return a.index < b.index;
    return order.downward ? keyA > keyB : keyA < keyB;
}

// ---- contours ----

GS::Array<Vec3> Contour_RemoveRedundantPoints(const GS::Array<Vec3>& points)
{
    GS::Array<Vec3> kept;
    for (const Vec3& point : points) {
        // Measured from the last point kept, not the last one read, so a chain of tiny steps
        // cannot be swallowed whole: once the steps add up to more than PointTolerance, a point is
        // kept.
        if (!kept.IsEmpty() && Vec3_IsNear(point, kept.GetLast())) continue;
        kept.Push(point);
    }
    if (kept.GetSize() > 1 && Vec3_IsNear(kept.GetFirst(), kept.GetLast())) kept.DeleteLast();

    // Each removal changes its neighbours' edges, so the scan starts over after one.
    bool removed = true;
    while (removed && kept.GetSize() >= 4) {
        removed = false;
        const USize n = kept.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Vec3 incoming = Vec3_Sub(kept[i], kept[(i + n - 1) % n]);
            const Vec3 outgoing = Vec3_Sub(kept[(i + 1) % n], kept[i]);
            // Where the contour turns back the vertex stays, however thin the spike.
            if (Vec3_Dot(incoming, outgoing) < 0.0) continue;
            const double bound = (Vec3_Length(outgoing) + Vec3_Length(incoming)) * PointTolerance;
            // For the points (0, 0), (5, h), (10, 0) the cross product has length 10h and the
            // bound is about 10 times PointTolerance, so the middle point goes when it lies no
            // more than about PointTolerance off the straight run.
            if (Vec3_Length(Vec3_Cross(incoming, outgoing)) > bound) continue;
            kept.Delete(i);
            removed = true;
            break;
        }
    }
    return kept;
}

}  // namespace Roombook
