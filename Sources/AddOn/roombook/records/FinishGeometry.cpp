/*
 * Plane, area, rectangle and band arithmetic for finish pieces, with no state kept between calls.
 * The coverage test builds on the area tolerance, the coplanarity test on the height formula, and
 * the rectangle subtraction on the box check; the remaining functions stand alone. Those that
 * return false check their input first, while the height, polygon and rotation functions compute
 * with whatever they are given.
 */
#include "roombook/records/FinishGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

namespace {

constexpr double PlaneTolerance = 1e-6;

}  // namespace

double OtdSlab_ZAt(const OtdSlab& slab, const Geometry::Point2D& point)
{
    // The level is the height at (x0, y0): with level 3, slopeX 0.5 and slopeY 0, a point 2
    // further along x lies at 4.
    return (point.x - slab.x0) * slab.slopeX + slab.level + (point.y - slab.y0) * slab.slopeY;
}

// Levels cannot be compared directly because each slab measures from its own x0 and y0. Slopes
// within the tolerance are not enough either: a difference of 1e-6 over a length of 10 adds 1e-5
// in height, hence the test at each vertex.
bool OtdSlab_IsCoplanarWith(const OtdSlab& a, const OtdSlab& b, const Geometry::MultiPolygon2D& polygons)
{
    if (!std::isfinite(a.slopeX) || !std::isfinite(a.slopeY) || !std::isfinite(a.level)) return false;
    // Written as a negated comparison so that a slope of b that is not a number fails too.
    if (!(std::fabs(a.slopeX - b.slopeX) <= PlaneTolerance) || !(std::fabs(a.slopeY - b.slopeY) <= PlaneTolerance))
        return false;
    for (const Geometry::Polygon2D& polygon : polygons) {
        for (const Geometry::Contour2D& contour : polygon.contours) {
            for (const Geometry::Point2D& vertex : contour.vertices) {
                const double za = OtdSlab_ZAt(a, vertex);
                const double zb = OtdSlab_ZAt(b, vertex);
                if (!std::isfinite(za) || !std::isfinite(zb) || !(std::fabs(za - zb) <= PlaneTolerance)) return false;
            }
        }
    }
    return true;
}

double Polygons_AreaTolerance(const Geometry::MultiPolygon2D& polygons)
{
    // An area of 20 allows (1 + 1) x 1e-6 = 2e-6; the added 1 keeps the tolerance above zero for
    // tiny areas.
    return (std::fabs(Polygons_TotalArea(polygons)) * 0.05 + 1.0) * 1e-6;
}

bool Polygons_IsCoveredBy(const Geometry::MultiPolygon2D& p, const Geometry::MultiPolygon2D& q)
{
    // One-sided: q may reach far beyond p, so equal regions need the test both ways.
    return Polygons_TotalArea(Geometry::Subtract(p, q)) <= Polygons_AreaTolerance(p);
}

bool Box_IsValid(const Geometry::Box2DData& box)
{
    return std::isfinite(box.xMin) && std::isfinite(box.yMin) && std::isfinite(box.xMax) && std::isfinite(box.yMax) &&
           box.xMax > box.xMin && box.yMax > box.yMin;
}

// Each cut is applied to all the pieces left by the cuts before it. The result is cleared first,
// so neither box nor cuts may refer to that same array. A box cut away completely gives an empty
// result and still true.
bool Box_SubtractAll(const Geometry::Box2DData& box, const GS::Array<Geometry::Box2DData>& cuts,
                     GS::Array<Geometry::Box2DData>& result)
{
    result.Clear();
    if (!Box_IsValid(box)) return false;
    result.Push(box);
    for (const Geometry::Box2DData& cut : cuts) {
        if (!Box_IsValid(cut)) {
            result.Clear();
            return false;
        }
        GS::Array<Geometry::Box2DData> next;
        for (const Geometry::Box2DData& q : result) {
            const double t = std::max(q.xMin, cut.xMin);
            const double h = std::min(q.xMax, cut.xMax);
            const double f = std::max(q.yMin, cut.yMin);
            const double m = std::min(q.yMax, cut.yMax);
            // Boxes that only share an edge do not overlap, and the piece stays whole.
            if (!(t < h && f < m)) {
                next.Push(q);
                continue;
            }
            // Left and right strips take the full height, and the parts below and above fill the
            // width between them, so nothing overlaps. Cutting 4..6 x 4..6 out of 0..10 x 0..10
            // gives areas 40, 40, 8 and 8, which is 100 - 4. Strips without width or height fail
            // Box_IsValid.
            for (const Geometry::Box2DData& part : {Geometry::Box2DData{q.xMin, q.yMin, t, q.yMax},
                                                    Geometry::Box2DData{h, q.yMin, q.xMax, q.yMax},
                                                    Geometry::Box2DData{t, q.yMin, h, f},
                                                    Geometry::Box2DData{t, m, h, q.yMax}})
                if (Box_IsValid(part)) next.Push(part);
        }
        result = next;
    }
    return true;
}

bool Segment_OffsetCorners(const Geometry::Point2D& a, const Geometry::Point2D& b, double depth, double offset,
                           bool otherSide, Geometry::Point2D& p1, Geometry::Point2D& p2, Geometry::Point2D& p3,
                           Geometry::Point2D& p4)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(length) || !(length > 0.0) || !std::isfinite(depth) || !(depth > 0.0) || !std::isfinite(offset))
        return false;
    double nx = -(b.y - a.y) / length;
    double ny = (b.x - a.x) / length;
    if (otherSide) {
        nx = -nx;
        ny = -ny;
    }
    // For a = (0, 0), b = (4, 0), offset 0.05 and depth 0.2, p1 is (0, 0.05) and p3 is (0, -0.15).
    // As p3 lies behind p1 and p4 behind p2, the outline runs p1, p2, p4, p3.
    p1 = {a.x + nx * offset, a.y + ny * offset};
    p2 = {b.x + nx * offset, b.y + ny * offset};
    p3 = {p1.x - nx * depth, p1.y - ny * depth};
    p4 = {p2.x - nx * depth, p2.y - ny * depth};
    return true;
}

// Replaces the contours the polygon had and returns that same polygon. The points run
// counterclockwise when (dx, dy) points to the left of a->b.
Geometry::Polygon2D& Polygon_FromOffsetSegment(Geometry::Polygon2D& polygon, const Geometry::Point2D& a,
                                               const Geometry::Point2D& b, double dx, double dy)
{
    Geometry::Contour2D contour;
    contour.vertices = {a, b, {b.x + dx, b.y + dy}, {a.x + dx, a.y + dy}};
    polygon.contours = {contour};
    return polygon;
}

Geometry::Point2D& Point2_Rotate(const Geometry::Point2D& point, Geometry::Point2D& rotated, double sine,
                                 double cosine)
{
    // Counterclockwise: sine 1 and cosine 0 turn (1, 0) into (0, 1). Both coordinates are computed
    // before the assignment, so point and rotated may be the same object.
    rotated = {point.x * cosine - point.y * sine, point.x * sine + point.y * cosine};
    return rotated;
}

}  // namespace Roombook
