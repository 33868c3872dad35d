/*
 * Measures polygons with straight and arc edges, cuts them with lines and converts between the
 * nested contour form and the flat Polygon2DData form. Areas, boxes and line cuts work on the
 * point outline of a contour, while the perimeter uses the arc angles themselves. In the nested
 * form the first contour is the boundary and the rest are holes. The flat form keeps an unused
 * entry at index 0 of its arrays and repeats the first vertex at the end of a contour, so its
 * indices start at 1. Converting from flat to nested works out from containment alone which
 * contours are holes.
 */
#include "Geometry/Polygon2D.hpp"

#include "PolygonOutline.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BoostGeometry.hpp"

namespace Geometry {

using GeometryImpl::AppendArcPoints;
using GeometryImpl::Outline;

namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostRing = bg::model::ring<BoostPoint>;
using BoostPolygon = bg::model::polygon<BoostPoint>;
using BoostLine = bg::model::linestring<BoostPoint>;
using BoostLines = bg::model::multi_linestring<BoostLine>;

// The correction closes the ring and makes it run clockwise, Boost's default, so the contour's own
// direction is lost.
BoostRing ToRing(const Contour2D& contour)
{
    BoostRing ring;
    for (const Point2D& p : Outline(contour)) ring.push_back(BoostPoint(p.x, p.y));
    bg::correct(ring);
    return ring;
}

// The caller keeps the flag across calls, so one box can grow over several point lists; the first
// point replaces whatever the box held.
void Extend(Box2DData& box, const Point2D& p, bool& first)
{
    if (first) {
        box = Box2DData{p.x, p.y, p.x, p.y};
        first = false;
        return;
    }
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
}

// Contour c of the flat form; false when its entries are not in the data.
bool ContourOfData(const Polygon2DData& data, UIndex c, Contour2D& contour)
{
    // The entry at index 0 holds 0, which makes contour 1 start at vertex 1: with ends {0, 5, 9}
    // contour 1 covers 1 to 5 and contour 2 covers 6 to 9. The caller must pass c of at least 1.
    const UIndex from = data.contourEnds[c - 1] + 1;
    const UIndex to = data.contourEnds[c];
    if (to < from || to >= data.vertices.GetSize()) return false;
    UIndex last = to;
    // The test on the range keeps a contour of a single vertex from losing it.
    if (to > from && data.vertices[to] == data.vertices[from]) --last;  // the closing repeat
    for (UIndex i = from; i <= last; ++i) contour.vertices.Push(data.vertices[i]);
    for (UIndex a = 1; a < data.arcs.GetSize(); ++a) {
        const PolyArcRec& arc = data.arcs[a];
        // Arcs of other contours and arcs that do not join neighbouring entries are passed over.
        // With vertices 1 to 5, where 5 repeats 1, an arc from 4 to 5 is the closing edge and
        // becomes local edge 3.
        if (arc.begIndex < from || arc.begIndex >= to || arc.endIndex != arc.begIndex + 1) continue;
        contour.arcs.Push(ContourArc{arc.begIndex - from, arc.arcAngle});
    }
    return true;
}

BoostPolygon ToBoostPolygon(const Polygon2D& polygon)
{
    BoostPolygon result;
    for (UIndex i = 0; i < polygon.contours.GetSize(); ++i) {
        BoostRing ring;
        for (const Point2D& p : Outline(polygon.contours[i])) ring.push_back(BoostPoint(p.x, p.y));
        if (i == 0)
            result.outer() = ring;
        else
            result.inners().push_back(ring);
    }
    // Closes the rings and gives the boundary and the holes the opposite directions Boost expects,
    // whichever way the contours ran.
    bg::correct(result);
    return result;
}

}  // namespace

bool IsNear(const Point2D& a, const Point2D& b) { return IsNear(a, b, EPS); }

bool IsNear(const Point2D& a, const Point2D& b, double tolerance)
{
    // The comparison is strict, so with a tolerance of 0 even equal points are not near.
    return std::hypot(a.x - b.x, a.y - b.y) < tolerance;
}

bool IsEmpty(const Polygon2D& polygon) { return polygon.contours.IsEmpty(); }

double GetArea(const Polygon2D& polygon)
{
    double area = 0.0;
    for (UIndex i = 0; i < polygon.contours.GetSize(); ++i) {
        // The absolute value makes the contour's direction irrelevant; only its position decides
        // the sign. A 10 by 10 boundary with a 2 by 2 hole gives 100 - 4 = 96.
        const double a = std::fabs(bg::area(ToRing(polygon.contours[i])));
        area += i == 0 ? a : -a;
    }
    return area;
}

Box2DData GetBoundBox(const Polygon2D& polygon)
{
    Box2DData box;
    bool first = true;
    for (const Contour2D& contour : polygon.contours)
        for (const Point2D& p : Outline(contour)) Extend(box, p, first);
    return box;
}

double GetPerimeter(const Contour2D& contour)
{
    const USize n = contour.vertices.GetSize();
    double perimeter = 0.0;
    for (UIndex i = 0; i < n; ++i) {
        const Point2D& p = contour.vertices[i];
        const Point2D& q = contour.vertices[(i + 1) % n];
        const double chord = bg::distance(BoostPoint(p.x, p.y), BoostPoint(q.x, q.y));
        double angle = 0.0;
        // An arc whose angle is not finite is ignored and its edge counts as straight; if several
        // arcs name the same edge, the last one counts.
        for (const ContourArc& arc : contour.arcs)
            if (arc.begIndex == i && std::isfinite(arc.arcAngle)) angle = std::fabs(arc.arcAngle);
        // A chord of 2 under an angle of pi has a half sine of 1, so the radius is 1 and the
        // length pi. A straight edge, or an angle whose half sine is not positive, counts as its
        // chord, which also avoids dividing by zero.
        const double halfSine = std::sin(angle / 2.0);
        // An arc's length is its radius times its angle; the radius follows from the chord.
        perimeter += angle == 0.0 || halfSine <= 0.0 ? chord : chord / (2.0 * halfSine) * angle;
    }
    return perimeter;
}

// Returns the stretches of the unbounded line inside the polygon, ordered along the direction and
// each pointing that way. The direction may have any finite length but zero.
GS::Array<Sector> IntersectLine(const Polygon2D& polygon, const Point2D& point, const Point2D& direction)
{
    GS::Array<Sector> sectors;
    const double length = std::hypot(direction.x, direction.y);
    if (IsEmpty(polygon) || length == 0.0 || !std::isfinite(length)) return sectors;
    const double ux = direction.x / length;
    const double uy = direction.y / length;
    const BoostPolygon area = ToBoostPolygon(polygon);
    const Box2DData box = GetBoundBox(polygon);
    // Measured from the foot of the box's centre on the line, so that a point far off the
    // polygon costs no precision.
    const double cx = (box.xMin + box.xMax) / 2.0;
    const double cy = (box.yMin + box.yMax) / 2.0;
    const double offset = (cx - point.x) * ux + (cy - point.y) * uy;
    const Point2D foot{point.x + ux * offset, point.y + uy * offset};
    // The box's diagonal is more than enough to reach past the polygon both ways from the foot;
    // the added 1 keeps the ends clear of the outline. A 10 by 10 box gives about 15.14.
    const double reach = bg::distance(BoostPoint(box.xMin, box.yMin), BoostPoint(box.xMax, box.yMax)) + 1.0;
    BoostLine line;
    line.push_back(BoostPoint(foot.x - ux * reach, foot.y - uy * reach));
    line.push_back(BoostPoint(foot.x + ux * reach, foot.y + uy * reach));
    BoostLines pieces;
    bg::intersection(line, area, pieces);

    struct Span {
        double from;
        double to;
        Point2D c1;
        Point2D c2;
    };
    // The signed distance from the foot along the unit direction, which gives the pieces a common
    // scale to be ordered on.
    auto along = [&](const BoostPoint& p) { return (p.x() - foot.x) * ux + (p.y() - foot.y) * uy; };
    std::vector<Span> spans;
    for (const BoostLine& piece : pieces) {
        if (piece.size() < 2) continue;
        const Point2D a{piece.front().x(), piece.front().y()};
        const Point2D b{piece.back().x(), piece.back().y()};
        const double ta = along(piece.front());
        const double tb = along(piece.back());
        // Boost's piece may run against the direction, so its ends are swapped where needed.
        spans.push_back(ta <= tb ? Span{ta, tb, a, b} : Span{tb, ta, b, a});
    }
    // The merge below compares a span only with the last merged one, which works only in order of
    // their starts.
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.from < y.from; });
    // Pieces that meet (the line passing a vertex) are one piece inside.
    constexpr double Touch = 1e-9;
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.from <= merged.back().to + Touch) {
            // Spans 0 to 4 and 4 to 9 become 0 to 9; a span that ends within the previous one must
            // not shorten it.
            if (span.to > merged.back().to) {
                merged.back().to = span.to;
                merged.back().c2 = span.c2;
            }
        } else {
            merged.push_back(span);
        }
    }
    for (const Span& span : merged)
        if (span.to - span.from > Touch) sectors.Push(Sector{span.c1, span.c2});
    return sectors;
}

void InitPolygon2DData(Polygon2DData& data)
{
    // Discards the old content. The entries pushed at index 0 are placeholders that the loops here
    // skip by starting at 1.
    data = Polygon2DData();
    data.vertices.Push(Point2D());
    data.contourEnds.Push(0);
    data.arcs.Push(PolyArcRec());
}

void UpdatePolygon2DDataBoundBox(Polygon2DData& data)
{
    data.boundBox = Box2DData();
    bool first = true;
    for (UIndex i = 1; i < data.vertices.GetSize(); ++i) Extend(data.boundBox, data.vertices[i], first);
    // An arc can bulge beyond its end vertices, so the points along it have to extend the box too.
    for (UIndex a = 1; a < data.arcs.GetSize(); ++a) {
        const PolyArcRec& arc = data.arcs[a];
        // The indices come from the data and may lie outside it; such arcs are skipped before they
        // are used to read vertices.
        if (arc.begIndex >= data.vertices.GetSize() || arc.endIndex >= data.vertices.GetSize()) continue;
        std::vector<Point2D> points;
        AppendArcPoints(data.vertices[arc.begIndex], data.vertices[arc.endIndex], arc.arcAngle, points);
        for (const Point2D& p : points) Extend(data.boundBox, p, first);
    }
}

// Counts for each contour how many others contain it: an even depth makes it a boundary, an odd
// one a hole of the contour directly around it. Squares of side 10, 6 and 2 nested in each other
// have depths 0, 1 and 2, giving one polygon with a hole and a second polygon inside that hole.
MultiPolygon2D ConvertPolygon2DDataToMultiPolygon(const Polygon2DData& data)
{
    std::vector<Contour2D> contours;
    for (UIndex c = 1; c < data.contourEnds.GetSize(); ++c) {
        Contour2D contour;
        if (ContourOfData(data, c, contour) && !contour.vertices.IsEmpty()) contours.push_back(contour);
    }

    const std::size_t n = contours.size();
    std::vector<BoostRing> rings;
    std::vector<double> areas;
    for (const Contour2D& contour : contours) {
        rings.push_back(ToRing(contour));
        areas.push_back(std::fabs(bg::area(rings.back())));
    }
    // Contours do not cross, so the first point of i off j's boundary tells.
    auto inside = [&](std::size_t i, std::size_t j) {
        // Requiring a strictly larger area keeps two identical contours from each containing the
        // other. A closed ring with area has at least four points, its closing repeat included.
        if (i == j || areas[j] <= areas[i] || rings[j].size() < 4) return false;
        for (const BoostPoint& point : rings[i]) {
            // A point on the boundary decides nothing, so the search goes on to the next; if all
            // of them lie on it, i does not count as inside.
            if (!bg::covered_by(point, rings[j])) return false;
            if (bg::within(point, rings[j])) return true;
        }
        return false;
    };
    std::vector<int> depth(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (inside(i, j)) ++depth[i];

    MultiPolygon2D result;
    // Maps a contour to its polygon in the result, with n meaning none. Boundaries are placed in a
    // pass of their own because a hole may come before its boundary in the data.
    std::vector<std::size_t> polygonOf(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 != 0) continue;
        polygonOf[i] = result.GetSize();
        result.PushNew().contours.Push(contours[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 == 0) continue;
        std::size_t parent = n;
        // The parent is the smallest container exactly one level up; a hole for which none is
        // found is left out of the result.
        for (std::size_t j = 0; j < n; ++j)
            if (depth[j] == depth[i] - 1 && inside(i, j) && (parent == n || areas[j] < areas[parent])) parent = j;
        if (parent != n) result[polygonOf[parent]].contours.Push(contours[i]);
    }
    return result;
}

Polygon2DData ConvertPolygon2DToPolygon2DData(const Polygon2D& polygon)
{
    Polygon2DData data;
    InitPolygon2DData(data);
    for (const Contour2D& contour : polygon.contours) {
        if (contour.vertices.IsEmpty()) continue;
        // In fresh data a triangle starts at 1, takes entries 1 to 3, has its closing repeat at 4,
        // and 4 is pushed as the contour's end.
        const UIndex start = data.vertices.GetSize();
        for (const Point2D& p : contour.vertices) data.vertices.Push(p);
        data.vertices.Push(contour.vertices[0]);
        data.contourEnds.Push(data.vertices.GetSize() - 1);
        for (const ContourArc& arc : contour.arcs) {
            if (arc.begIndex >= contour.vertices.GetSize()) continue;
            // The closing repeat makes the end index plus one even for the last edge: in that
            // triangle, local edge 2 becomes 3 to 4.
            data.arcs.Push(PolyArcRec{start + arc.begIndex, start + arc.begIndex + 1, arc.arcAngle});
        }
    }
    // Has to come last, since the box depends on both the vertices and the arcs.
    UpdatePolygon2DDataBoundBox(data);
    return data;
}

}  // namespace Geometry
