#include "Geometry/Polygon2DOperations.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoostGeometry.hpp"

#include "HostGeometry.hpp"
#include "PolygonOutline.hpp"

namespace {

// -1: no failure asked for; otherwise the operations still to pass before one throws.
Int32 failureCountdown = -1;

}  // namespace

namespace Host {

void FailNextGeometryOperation(Int32 skip) { failureCountdown = skip < 0 ? 0 : skip; }

void ClearGeometryFailure() { failureCountdown = -1; }

bool IsGeometryFailurePending() { return failureCountdown >= 0; }

}  // namespace Host

namespace Geometry {

namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
// Counter-clockwise boundaries, clockwise holes, closed rings: the orientation results have.
using BoostPolygon = bg::model::polygon<BoostPoint, false>;
using BoostRing = BoostPolygon::ring_type;
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;
using BoostLine = bg::model::linestring<BoostPoint>;
using BoostLines = bg::model::multi_linestring<BoostLine>;

using GeometryImpl::Outline;

constexpr int MaxArcChords = 4096;
// Pieces of a cut segment closer than this, relative to its length, are one.
constexpr double SegmentTouch = 1e-12;
// The grid polygons snap to when points a rounding error apart would mislead the boolean
// machinery: 1e-9 (a decimal with nine places or fewer keeps its value), coarser where
// coordinates are too large for it to be exact.
constexpr double SnapScale = 1e9;
constexpr double ExactScaled = 1125899906842624.0;  // 2^50
// Areas a boolean result may miss its bounds by: relative to the operands' areas, and to their
// extent times their magnitude, which bounds what rounding the computed points costs.
constexpr double AreaSlack = 1e-9;
constexpr double RoundingSlack = 1e-12;

// A boolean step gave a result its operands rule out: points a rounding error apart misled
// the machinery. Caught by Robustly, never leaves the library.
struct Implausible {};

[[noreturn]] void Fail(const char* operation, const std::string& why)
{
    throw GS::GSException(std::string(operation) + ": " + why);
}

// Every operation that may throw passes here first, so that a test can make it fail.
void Begin(const char* operation)
{
    if (failureCountdown < 0) return;
    if (failureCountdown-- > 0) return;
    Fail(operation, "failure asked for by the host");
}

// Runs a boolean operation, turning what the boolean machinery throws into GSException.
template <class F>
auto Guarded(const char* operation, F run)
{
    try {
        return run();
    } catch (const GS::GSException&) {
        throw;
    } catch (const std::exception& e) {
        Fail(operation, e.what());
    }
}

bool IsFinite(const Point2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void RequireFinite(const char* operation, const Polygon2D& polygon)
{
    for (const Contour2D& contour : polygon.contours) {
        for (const Point2D& p : contour.vertices)
            if (!IsFinite(p)) Fail(operation, "coordinate not finite");
        for (const ContourArc& arc : contour.arcs)
            if (!std::isfinite(arc.arcAngle)) Fail(operation, "arc angle not finite");
    }
}

double Snap(double value, double scale)
{
    const double scaled = value * scale;
    if (!(std::fabs(scaled) < 4.0 * ExactScaled)) return value;
    return std::round(scaled) / scale;
}

// The outline, snapped to the grid 1 / scale unless scale is 0, without repeated neighbours
// and without a closing repeat.
std::vector<Point2D> CleanOutline(const Contour2D& contour, double scale = 0.0)
{
    std::vector<Point2D> points;
    for (Point2D p : Outline(contour)) {
        if (scale > 0.0) p = Point2D{Snap(p.x, scale), Snap(p.y, scale)};
        if (points.empty() || points.back() != p) points.push_back(p);
    }
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    return points;
}

BoostRing RingOf(const std::vector<Point2D>& points)
{
    BoostRing ring;
    for (const Point2D& p : points) ring.push_back(BoostPoint(p.x, p.y));
    if (!points.empty()) ring.push_back(BoostPoint(points.front().x, points.front().y));
    return ring;
}

double SignedArea(const std::vector<Point2D>& points)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2D& p = points[i];
        const Point2D& q = points[(i + 1) % points.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2.0;
}

Contour2D ContourOfRing(const BoostRing& ring)
{
    Contour2D contour;
    for (const BoostPoint& p : ring) contour.vertices.Push(Point2D{p.x(), p.y()});
    if (contour.vertices.GetSize() > 1 && contour.vertices[0] == contour.vertices.GetLast())
        contour.vertices.DeleteLast();
    return contour;
}

MultiPolygon2D FromBoost(const BoostMulti& multi)
{
    MultiPolygon2D result;
    for (const BoostPolygon& polygon : multi) {
        Contour2D outer = ContourOfRing(polygon.outer());
        if (outer.vertices.GetSize() < 3 || !(std::fabs(bg::area(polygon.outer())) > 0.0)) continue;
        Polygon2D& added = result.PushNew();
        added.contours.Push(outer);
        for (const BoostRing& inner : polygon.inners()) {
            Contour2D hole = ContourOfRing(inner);
            if (hole.vertices.GetSize() >= 3) added.contours.Push(hole);
        }
    }
    return result;
}

BoostMulti FromPolygon(const Polygon2D& polygon, double scale = 0.0)
{
    BoostMulti result;
    if (polygon.contours.IsEmpty()) return result;
    BoostPolygon boost;
    boost.outer() = RingOf(CleanOutline(polygon.contours[0], scale));
    for (UIndex i = 1; i < polygon.contours.GetSize(); ++i)
        boost.inners().push_back(RingOf(CleanOutline(polygon.contours[i], scale)));
    bg::correct(boost);
    result.push_back(boost);
    return result;
}

enum class Boolean { Union, Intersection, Difference, SymDifference };

// The rounding a result's area may show: the operands' extent times their magnitude.
double RoundingOf(const BoostMulti& a, const BoostMulti& b)
{
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    bool first = true;
    for (const BoostMulti* operand : {&a, &b}) {
        for (const BoostPolygon& polygon : *operand) {
            for (const BoostPoint& p : polygon.outer()) {
                xMin = first ? p.x() : std::min(xMin, p.x());
                xMax = first ? p.x() : std::max(xMax, p.x());
                yMin = first ? p.y() : std::min(yMin, p.y());
                yMax = first ? p.y() : std::max(yMax, p.y());
                first = false;
            }
        }
    }
    const double extent = std::hypot(xMax - xMin, yMax - yMin);
    const double magnitude = std::max({std::fabs(xMin), std::fabs(xMax), std::fabs(yMin), std::fabs(yMax)});
    return RoundingSlack * extent * (extent + magnitude);
}

// One boolean step, its result's area checked against what the operands' areas allow
// whatever their shapes: an intersection no larger than either operand, a union no smaller
// than either and no larger than both, a difference within what it takes from.
BoostMulti Apply(Boolean operation, const BoostMulti& a, const BoostMulti& b)
{
    BoostMulti out;
    double low = 0.0;
    double high = 0.0;
    const double areaA = bg::area(a);
    const double areaB = bg::area(b);
    switch (operation) {
    case Boolean::Union:
        bg::union_(a, b, out);
        low = std::max(areaA, areaB);
        high = areaA + areaB;
        break;
    case Boolean::Intersection:
        bg::intersection(a, b, out);
        high = std::min(areaA, areaB);
        break;
    case Boolean::Difference:
        bg::difference(a, b, out);
        low = areaA - areaB;
        high = areaA;
        break;
    case Boolean::SymDifference:
        bg::sym_difference(a, b, out);
        low = std::fabs(areaA - areaB);
        high = areaA + areaB;
        break;
    }
    const double area = bg::area(out);
    const double slack = AreaSlack * (areaA + areaB) + RoundingOf(a, b);
    if (!(area >= low - slack && area <= high + slack)) throw Implausible{};
    return out;
}

// The even-odd region of one closed point list: the exclusive or of the triangles fanned
// out from its first point, which holds however the list crosses itself.
BoostMulti EvenOddFill(const std::vector<Point2D>& points)
{
    BoostMulti fill;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        BoostPolygon triangle;
        triangle.outer() = RingOf({points[0], points[i], points[i + 1]});
        bg::correct(triangle);
        if (!(bg::area(triangle) > 0.0)) continue;
        fill = Apply(Boolean::SymDifference, fill, BoostMulti{triangle});
    }
    return fill;
}

// The regular region of one polygon, in the boolean machinery's form; snapped to the grid
// 1 / scale unless scale is 0.
BoostMulti RegularOf(const Polygon2D& polygon, double scale = 0.0)
{
    const BoostMulti direct = FromPolygon(polygon, scale);
    if (direct.empty() || bg::is_valid(direct)) return direct;
    BoostMulti region;
    for (const Contour2D& contour : polygon.contours)
        region = Apply(Boolean::SymDifference, region, EvenOddFill(CleanOutline(contour, scale)));
    return region;
}

BoostMulti UnionOf(const MultiPolygon2D& polygons, double scale)
{
    BoostMulti all;
    for (const Polygon2D& polygon : polygons) {
        const BoostMulti regular = RegularOf(polygon, scale);
        if (regular.empty()) continue;
        all = all.empty() ? regular : Apply(Boolean::Union, all, regular);
    }
    return all;
}

// The grid an operation's polygons snap to, as its scale, and whether they hold coordinates
// closer than a step of it, which they are snapped for from the start.
struct Grid {
    double scale = SnapScale;
    bool nearlyCoincident = false;
};

// 1e-9, coarser by tens while the largest coordinate on it would not be exact. Coordinates are
// compared along each axis, the way computed points a rounding error apart come.
Grid GridOf(std::initializer_list<const MultiPolygon2D*> operands)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (const MultiPolygon2D* polygons : operands) {
        for (const Polygon2D& polygon : *polygons) {
            for (const Contour2D& contour : polygon.contours) {
                const auto add = [&](const Point2D& p) {
                    xs.push_back(p.x);
                    ys.push_back(p.y);
                };
                if (contour.arcs.IsEmpty())
                    for (const Point2D& p : contour.vertices) add(p);
                else
                    for (const Point2D& p : Outline(contour)) add(p);
            }
        }
    }
    double magnitude = 0.0;
    for (const std::vector<double>* values : {&xs, &ys})
        for (const double value : *values) magnitude = std::max(magnitude, std::fabs(value));
    Grid grid;
    while (grid.scale > 1.0 && magnitude * grid.scale > ExactScaled) grid.scale /= 10.0;
    for (std::vector<double>* values : {&xs, &ys}) {
        std::sort(values->begin(), values->end());
        for (std::size_t i = 1; i < values->size() && !grid.nearlyCoincident; ++i) {
            const double gap = (*values)[i] - (*values)[i - 1];
            grid.nearlyCoincident = gap > 0.0 && gap * grid.scale < 1.0;
        }
    }
    return grid;
}

// Runs an operation, given 0 as its snapping scale; when one of its boolean steps gives a
// result the operands rule out, runs it again on the operands snapped to the grid, which
// makes points a rounding error apart one. Operands with coordinates that close are snapped
// first and taken as they are second. The operation fails when both runs give such a result.
template <class F>
auto Robustly(const char* operation, const Grid& grid, F run)
{
    const double first = grid.nearlyCoincident ? grid.scale : 0.0;
    try {
        return run(first);
    } catch (const Implausible&) {
    }
    try {
        return run(grid.scale - first);
    } catch (const Implausible&) {
        Fail(operation, "the boolean machinery gave a result its operands rule out");
    }
}

void RequireFinite(const char* operation, const MultiPolygon2D& polygons)
{
    for (const Polygon2D& polygon : polygons) RequireFinite(operation, polygon);
}

MultiPolygon2D Overlay(const char* operation, const MultiPolygon2D& a, const MultiPolygon2D& b, Boolean boolean)
{
    Begin(operation);
    RequireFinite(operation, a);
    RequireFinite(operation, b);
    return Guarded(operation, [&] {
        return Robustly(operation, GridOf({&a, &b}), [&](double scale) {
            return FromBoost(Apply(boolean, UnionOf(a, scale), UnionOf(b, scale)));
        });
    });
}

MultiPolygon2D RegularRobustly(const char* operation, const Polygon2D& polygon)
{
    const MultiPolygon2D operand{polygon};
    return Robustly(operation, GridOf({&operand}), [&](double scale) { return FromBoost(RegularOf(polygon, scale)); });
}

// The contour walked the other way; arcs keep their edges and turn the other way.
Contour2D Reversed(const Contour2D& contour)
{
    const USize n = contour.vertices.GetSize();
    Contour2D reversed;
    for (UIndex i = n; i-- > 0;) reversed.vertices.Push(contour.vertices[i]);
    // The edge i -> i+1 becomes the edge from the reversed index of i+1.
    for (const ContourArc& arc : contour.arcs)
        reversed.arcs.Push(ContourArc{n - 1 - (arc.begIndex + 1) % n, -arc.arcAngle});
    return reversed;
}

Polygon2D Oriented(const Polygon2D& polygon)
{
    Polygon2D result;
    for (UIndex i = 0; i < polygon.contours.GetSize(); ++i) {
        const Contour2D& contour = polygon.contours[i];
        const double area = GetContourArea(contour);
        const bool turn = i == 0 ? area < 0.0 : area > 0.0;
        result.contours.Push(turn ? Reversed(contour) : contour);
    }
    return result;
}

bool HasRepeats(const Polygon2D& polygon)
{
    for (const Contour2D& contour : polygon.contours) {
        const USize n = contour.vertices.GetSize();
        for (UIndex i = 0; i < n; ++i)
            if (contour.vertices[i] == contour.vertices[(i + 1) % n]) return true;
    }
    return false;
}

// Positions along the segment, from 0 at c1 to its length at c2.
struct Interval {
    double from;
    double to;
};

std::vector<Interval> IntervalsOf(const BoostLines& lines, const Sector& segment, double length)
{
    const double ux = (segment.c2.x - segment.c1.x) / length;
    const double uy = (segment.c2.y - segment.c1.y) / length;
    auto along = [&](const BoostPoint& p) {
        return std::clamp((p.x() - segment.c1.x) * ux + (p.y() - segment.c1.y) * uy, 0.0, length);
    };
    std::vector<Interval> intervals;
    for (const BoostLine& line : lines) {
        if (line.size() < 2) continue;
        double from = length;
        double to = 0.0;
        for (const BoostPoint& p : line) {
            from = std::min(from, along(p));
            to = std::max(to, along(p));
        }
        intervals.push_back(Interval{from, to});
    }
    return intervals;
}

std::vector<Interval> Merged(std::vector<Interval> intervals, double touch)
{
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
    std::vector<Interval> merged;
    for (const Interval& interval : intervals) {
        if (!merged.empty() && interval.from <= merged.back().to + touch)
            merged.back().to = std::max(merged.back().to, interval.to);
        else
            merged.push_back(interval);
    }
    return merged;
}

std::vector<Interval> Without(const std::vector<Interval>& intervals, const std::vector<Interval>& removed)
{
    std::vector<Interval> result;
    for (const Interval& interval : intervals) {
        std::vector<Interval> pieces{interval};
        for (const Interval& cut : removed) {
            std::vector<Interval> next;
            for (const Interval& piece : pieces) {
                if (cut.to <= piece.from || cut.from >= piece.to) {
                    next.push_back(piece);
                    continue;
                }
                if (cut.from > piece.from) next.push_back(Interval{piece.from, cut.from});
                if (cut.to < piece.to) next.push_back(Interval{cut.to, piece.to});
            }
            pieces = next;
        }
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    return result;
}

// The stretches of the segment that run along an edge of the ring within the tolerance. Exact
// intersection misses them when a computed point lies a rounding error beside the edge.
std::vector<Interval> AlongRing(const BoostRing& ring, const Sector& segment, double length, double tolerance)
{
    const double ux = (segment.c2.x - segment.c1.x) / length;
    const double uy = (segment.c2.y - segment.c1.y) / length;
    auto along = [&](const BoostPoint& p) { return (p.x() - segment.c1.x) * ux + (p.y() - segment.c1.y) * uy; };
    auto beside = [&](const BoostPoint& p) { return std::fabs((p.y() - segment.c1.y) * ux - (p.x() - segment.c1.x) * uy); };
    std::vector<Interval> intervals;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const BoostPoint& a = ring[i];
        const BoostPoint& b = ring[i + 1];
        if (beside(a) > tolerance || beside(b) > tolerance) continue;
        const double from = std::max(0.0, std::min(along(a), along(b)));
        const double to = std::min(length, std::max(along(a), along(b)));
        if (to > from) intervals.push_back(Interval{from, to});
    }
    return intervals;
}

Point2D At(const Sector& segment, double position, double length)
{
    if (position <= 0.0) return segment.c1;
    if (position >= length) return segment.c2;
    const double t = position / length;
    return Point2D{segment.c1.x + (segment.c2.x - segment.c1.x) * t, segment.c1.y + (segment.c2.y - segment.c1.y) * t};
}

}  // namespace

MultiPolygon2D CreatePolygons(const GS::Array<Point2D>& points,
                              const GS::Array<UIndex>& contourEnds,
                              const GS::Array<PolyArcRec>& arcs,
                              UInt32 flags)
{
    constexpr const char* Operation = "CreatePolygons";
    Begin(Operation);
    MultiPolygon2D result;
    if (points.IsEmpty() && contourEnds.IsEmpty()) return result;
    if (contourEnds.IsEmpty() || contourEnds.GetLast() + 1 != points.GetSize())
        Fail(Operation, "the contour ends do not end at the last point");
    Polygon2D polygon;
    std::vector<UIndex> firsts;
    UIndex first = 0;
    for (const UIndex end : contourEnds) {
        if (end < first) Fail(Operation, "the contour ends do not increase");
        firsts.push_back(first);
        Contour2D& contour = polygon.contours.PushNew();
        for (UIndex i = first; i <= end; ++i) contour.vertices.Push(points[i]);
        if (contour.vertices.GetSize() > 1 && contour.vertices[0] == contour.vertices.GetLast())
            contour.vertices.DeleteLast();
        first = end + 1;
    }
    for (const PolyArcRec& arc : arcs) {
        bool placed = false;
        for (UIndex c = 0; c < contourEnds.GetSize() && !placed; ++c) {
            const UIndex from = firsts[c];
            const USize size = polygon.contours[c].vertices.GetSize();
            if (arc.begIndex < from || arc.begIndex >= from + size) continue;
            const UIndex local = arc.begIndex - from;
            const UIndex next = local + 1 == size ? from : arc.begIndex + 1;
            if (arc.endIndex != next) break;
            polygon.contours[c].arcs.Push(ContourArc{local, arc.arcAngle});
            placed = true;
        }
        if (!placed) Fail(Operation, "an arc is not an edge of a contour");
    }
    RequireFinite(Operation, polygon);
    if ((flags & PolyCreate_Regularize) == 0) {
        result.Push(polygon);
        return result;
    }
    return Guarded(Operation, [&] {
        if (!HasRepeats(polygon) && bg::is_valid(FromPolygon(polygon))) return MultiPolygon2D{Oriented(polygon)};
        return RegularRobustly(Operation, polygon);
    });
}

MultiPolygon2D Regularize(const Polygon2D& polygon)
{
    constexpr const char* Operation = "Regularize";
    Begin(Operation);
    RequireFinite(Operation, polygon);
    if (polygon.contours.IsEmpty()) return {};
    return Guarded(Operation, [&] {
        if (!HasRepeats(polygon) && bg::is_valid(FromPolygon(polygon))) return MultiPolygon2D{Oriented(polygon)};
        return RegularRobustly(Operation, polygon);
    });
}

MultiPolygon2D Unify(const MultiPolygon2D& polygons)
{
    constexpr const char* Operation = "Unify";
    Begin(Operation);
    RequireFinite(Operation, polygons);
    return Guarded(Operation, [&] {
        return Robustly(Operation, GridOf({&polygons}),
                        [&](double scale) { return FromBoost(UnionOf(polygons, scale)); });
    });
}

MultiPolygon2D Intersect(const MultiPolygon2D& a, const MultiPolygon2D& b)
{
    return Overlay("Intersect", a, b, Boolean::Intersection);
}

MultiPolygon2D Subtract(const MultiPolygon2D& a, const MultiPolygon2D& b)
{
    return Overlay("Subtract", a, b, Boolean::Difference);
}

double GetContourArea(const Contour2D& contour) { return SignedArea(Outline(contour)); }

double GetArea(const MultiPolygon2D& polygons)
{
    double area = 0.0;
    for (const Polygon2D& polygon : polygons) area += GetArea(polygon);
    return area;
}

Polygon2D LargestPolygon(const MultiPolygon2D& polygons)
{
    Polygon2D largest;
    double largestArea = 0.0;
    for (const Polygon2D& polygon : polygons) {
        const double area = GetArea(polygon);
        if (IsEmpty(largest) || area > largestArea) {
            largest = polygon;
            largestArea = area;
        }
    }
    return largest;
}

Polygon2D FillHoles(const Polygon2D& polygon)
{
    Polygon2D filled;
    if (!polygon.contours.IsEmpty()) filled.contours.Push(polygon.contours[0]);
    return filled;
}

MultiPolygon2D FillHoles(const MultiPolygon2D& polygons)
{
    MultiPolygon2D filled;
    for (const Polygon2D& polygon : polygons) filled.Push(FillHoles(polygon));
    return filled;
}

Polygon2D DivideArcs(const Polygon2D& polygon, const ArcDivParams& params)
{
    constexpr const char* Operation = "DivideArcs";
    Begin(Operation);
    if (!(params.maxDifference > 0.0) || !std::isfinite(params.maxDifference))
        Fail(Operation, "the largest difference is not a positive length");
    RequireFinite(Operation, polygon);
    Polygon2D divided;
    for (const Contour2D& contour : polygon.contours) {
        std::vector<Point2D> points;
        const USize n = contour.vertices.GetSize();
        for (UIndex i = 0; i < n; ++i) {
            const Point2D& p = contour.vertices[i];
            const Point2D& q = contour.vertices[(i + 1) % n];
            points.push_back(p);
            for (const ContourArc& arc : contour.arcs) {
                if (arc.begIndex != i) continue;
                const double radius = GeometryImpl::ArcRadius(p, q, arc.arcAngle);
                if (!(radius > 0.0)) continue;
                // A chord of angle a lies radius * (1 - cos(a / 2)) off its arc at most.
                const double ratio = std::max(-1.0, 1.0 - params.maxDifference / radius);
                const double wanted = std::ceil(std::fabs(arc.arcAngle) / (2.0 * std::acos(ratio)));
                const int steps = wanted >= MaxArcChords ? MaxArcChords : std::max(1, static_cast<int>(wanted));
                GeometryImpl::AppendArcPointsInSteps(p, q, arc.arcAngle, steps, points);
            }
        }
        Contour2D& added = divided.contours.PushNew();
        for (const Point2D& p : points) added.vertices.Push(p);
    }
    return divided;
}

MultiPolygon2D DivideArcs(const MultiPolygon2D& polygons, const ArcDivParams& params)
{
    MultiPolygon2D divided;
    for (const Polygon2D& polygon : polygons) divided.Push(DivideArcs(polygon, params));
    return divided;
}

GS::Array<Sector> IntersectSegment(const Polygon2D& polygon, const Sector& segment, Int32 boundaryMode)
{
    constexpr const char* Operation = "IntersectSegment";
    Begin(Operation);
    if (boundaryMode != Boundary_Excluded && boundaryMode != Boundary_Included) Fail(Operation, "unknown boundary mode");
    RequireFinite(Operation, polygon);
    if (!IsFinite(segment.c1) || !IsFinite(segment.c2)) Fail(Operation, "coordinate not finite");
    GS::Array<Sector> sectors;
    const double length = segment.GetLength();
    if (IsEmpty(polygon) || !(length > 0.0)) return sectors;
    const double touch = length * SegmentTouch;

    const std::vector<Interval> inside = Guarded(Operation, [&] {
        const BoostLine line{BoostPoint(segment.c1.x, segment.c1.y), BoostPoint(segment.c2.x, segment.c2.y)};
        const MultiPolygon2D operand{polygon};
        const BoostMulti region = Robustly(Operation, GridOf({&operand}),
                                           [&](double scale) { return RegularOf(polygon, scale); });
        std::vector<Interval> found;
        std::vector<Interval> boundary;
        for (const BoostPolygon& part : region) {
            BoostLines pieces;
            bg::intersection(line, part, pieces);
            const std::vector<Interval> within = IntervalsOf(pieces, segment, length);
            found.insert(found.end(), within.begin(), within.end());
            std::vector<const BoostRing*> rings{&part.outer()};
            for (const BoostRing& inner : part.inners()) rings.push_back(&inner);
            for (const BoostRing* ring : rings) {
                std::vector<Interval> on = AlongRing(*ring, segment, length, EPS);
                if (boundaryMode == Boundary_Excluded) {
                    const BoostLine edges(ring->begin(), ring->end());
                    BoostLines along;
                    bg::intersection(line, edges, along);
                    const std::vector<Interval> exact = IntervalsOf(along, segment, length);
                    on.insert(on.end(), exact.begin(), exact.end());
                }
                auto& to = boundaryMode == Boundary_Included ? found : boundary;
                to.insert(to.end(), on.begin(), on.end());
            }
        }
        return Without(Merged(found, touch), Merged(boundary, touch));
    });
    for (const Interval& interval : inside)
        if (interval.to - interval.from > touch)
            sectors.Push(Sector{At(segment, interval.from, length), At(segment, interval.to, length)});
    return sectors;
}

MultiPolygon2D CutByHalfPlane(const Polygon2D& polygon, const HalfPlane2D& halfPlane)
{
    constexpr const char* Operation = "CutByHalfPlane";
    Begin(Operation);
    const double norm = std::hypot(halfPlane.normal.x, halfPlane.normal.y);
    if (!std::isfinite(norm) || !(norm > 0.0) || !std::isfinite(halfPlane.offset))
        Fail(Operation, "the half-plane has no direction");
    RequireFinite(Operation, polygon);
    if (IsEmpty(polygon)) return {};
    return Guarded(Operation, [&] {
        // The half-plane as a square reaching past the polygon on every side, standing on
        // the boundary line at the foot of the polygon's centre.
        const Box2DData box = GetBoundBox(polygon);
        const double nx = halfPlane.normal.x / norm;
        const double ny = halfPlane.normal.y / norm;
        const double cx = (box.xMin + box.xMax) / 2.0;
        const double cy = (box.yMin + box.yMax) / 2.0;
        const double beyond = nx * cx + ny * cy - halfPlane.offset / norm;
        const double reach = std::hypot(box.xMax - box.xMin, box.yMax - box.yMin) + std::fabs(beyond) + 1.0;
        const Point2D foot{cx - nx * beyond, cy - ny * beyond};
        const Point2D along{-ny * reach, nx * reach};
        Polygon2D kept;
        kept.contours.PushNew().vertices = {{foot.x - along.x, foot.y - along.y},
                                            {foot.x + along.x, foot.y + along.y},
                                            {foot.x + along.x - nx * 2.0 * reach, foot.y + along.y - ny * 2.0 * reach},
                                            {foot.x - along.x - nx * 2.0 * reach, foot.y - along.y - ny * 2.0 * reach}};
        const MultiPolygon2D operands{polygon, kept};
        return Robustly(Operation, GridOf({&operands}), [&](double scale) {
            return FromBoost(Apply(Boolean::Intersection, RegularOf(polygon, scale), FromPolygon(kept, scale)));
        });
    });
}

}  // namespace Geometry
