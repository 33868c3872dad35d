#include "Geometry/Polygon2DOperations.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeosOverlay.hpp"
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

using GeometryImpl::Boolean;
using GeometryImpl::Outline;
using GeometryImpl::Ring;
using GeometryImpl::Shape;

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

// A boolean step gave no result, or one its operands rule out. Caught by Robustly, never
// leaves the library.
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

// The outline without repeated neighbours and without a closing repeat.
Ring CleanOutline(const Contour2D& contour)
{
    Ring points;
    for (const Point2D& p : Outline(contour))
        if (points.empty() || points.back() != p) points.push_back(p);
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    return points;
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

// A vertex exactly on the straight line between its neighbours, as the machinery leaves where
// edges of the operands ran together, adds nothing to a computed result.
Ring WithoutStraightVertices(Ring ring)
{
    bool dropped = true;
    while (dropped && ring.size() > 3) {
        dropped = false;
        for (std::size_t i = 0; i < ring.size() && ring.size() > 3; ++i) {
            const Point2D& before = ring[(i + ring.size() - 1) % ring.size()];
            const Point2D& after = ring[(i + 1) % ring.size()];
            const Point2D& p = ring[i];
            const bool between = (p.x - before.x) * (after.x - p.x) + (p.y - before.y) * (after.y - p.y) > 0.0;
            if (!between || GeometryImpl::Orientation(before, p, after) != 0) continue;
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            dropped = true;
        }
    }
    return ring;
}

// The ring as a contour running counter-clockwise, or clockwise for a hole; its first vertex
// stays first.
Contour2D ContourOfRing(const Ring& ring, bool hole)
{
    Contour2D contour;
    const bool turn = hole ? SignedArea(ring) > 0.0 : SignedArea(ring) < 0.0;
    if (ring.empty()) return contour;
    contour.vertices.Push(ring[0]);
    if (turn)
        for (std::size_t i = ring.size() - 1; i > 0; --i) contour.vertices.Push(ring[i]);
    else
        for (std::size_t i = 1; i < ring.size(); ++i) contour.vertices.Push(ring[i]);
    return contour;
}

// The operands' vertices by the grid point they snap to. A snap-rounded result's points go on
// our grid, and a vertex that had its grid point to itself gets its coordinates back, so that
// snapping moves only the points it makes one and the points the overlay computes.
class Unsnapping {
public:
    Unsnapping() = default;
    Unsnapping(std::initializer_list<const MultiPolygon2D*> operands, double scale) : scale_(scale)
    {
        if (!(scale > 0.0)) return;
        for (const MultiPolygon2D* polygons : operands)
            for (const Polygon2D& polygon : *polygons)
                for (const Contour2D& contour : polygon.contours)
                    for (const Point2D& p : Outline(contour))
                        points_.push_back(Entry{{Snap(p.x, scale), Snap(p.y, scale)}, p, false});
        std::sort(points_.begin(), points_.end(), Before);
        for (std::size_t from = 0, to = 0; from < points_.size(); from = to) {
            bool shared = false;
            for (to = from + 1; to < points_.size() && points_[to].snapped == points_[from].snapped; ++to)
                shared = shared || points_[to].original != points_[from].original;
            for (std::size_t i = from; i < to; ++i) points_[i].shared = shared;
        }
    }

    Point2D operator()(Point2D p) const
    {
        if (!(scale_ > 0.0)) return p;
        // The machinery's grid is 1 / (1 / scale), an ulp off ours: its points are put back on ours.
        p = Point2D{Snap(p.x, scale_), Snap(p.y, scale_)};
        const auto at = std::lower_bound(points_.begin(), points_.end(), Entry{p, p, false}, Before);
        if (at == points_.end() || at->snapped != p || at->shared) return p;
        return at->original;
    }

private:
    struct Entry {
        Point2D snapped;
        Point2D original;
        bool shared;
    };
    static bool Before(const Entry& a, const Entry& b)
    {
        return a.snapped.x < b.snapped.x || (a.snapped.x == b.snapped.x && a.snapped.y < b.snapped.y);
    }

    double scale_ = 0.0;
    std::vector<Entry> points_;
};

// The polygons of a region; computed ones without straight vertices.
MultiPolygon2D FromShape(const Shape& shape, bool computed, const Unsnapping& unsnap = Unsnapping())
{
    MultiPolygon2D result;
    for (std::vector<Ring> rings : GeometryImpl::PolygonsOf(shape.get())) {
        for (Ring& ring : rings)
            for (Point2D& p : ring) p = unsnap(p);
        const Ring outer = computed ? WithoutStraightVertices(rings[0]) : rings[0];
        if (outer.size() < 3 || !(std::fabs(SignedArea(outer)) > 0.0)) continue;
        Polygon2D& added = result.PushNew();
        added.contours.Push(ContourOfRing(outer, false));
        for (std::size_t i = 1; i < rings.size(); ++i) {
            const Ring hole = computed ? WithoutStraightVertices(rings[i]) : rings[i];
            if (hole.size() >= 3) added.contours.Push(ContourOfRing(hole, true));
        }
    }
    return result;
}

// The polygon as the machinery takes it; null when a contour has fewer than three points.
Shape FromPolygon(const Polygon2D& polygon)
{
    if (polygon.contours.IsEmpty()) return GeometryImpl::EmptyShape();
    std::vector<Ring> rings;
    for (const Contour2D& contour : polygon.contours) rings.push_back(CleanOutline(contour));
    return GeometryImpl::PolygonShape(rings);
}

// A region and whether the machinery computed it (rather than taking a polygon as given).
struct Region {
    Shape shape;
    bool computed = false;
};

// The rounding a result's area may show: the operands' extent times their magnitude.
double RoundingOf(const Shape& a, const Shape& b)
{
    double magnitude = 0.0;
    double extent = 0.0;
    GeometryImpl::ShapeExtent(a.get(), b.get(), magnitude, extent);
    return RoundingSlack * extent * (extent + magnitude);
}

// One boolean step, snap-rounded to the grid 1 / scale unless scale is 0, its result's area
// checked against what the operands' areas allow whatever their shapes: an intersection no
// larger than either operand, a union no smaller than either and no larger than both, a
// difference within what it takes from.
Shape Apply(Boolean operation, const Shape& a, const Shape& b, double scale)
{
    Shape out = GeometryImpl::Overlay(operation, a.get(), b.get(), scale);
    if (out == nullptr) throw Implausible{};
    double low = 0.0;
    double high = 0.0;
    const double areaA = GeometryImpl::ShapeArea(a.get());
    const double areaB = GeometryImpl::ShapeArea(b.get());
    switch (operation) {
    case Boolean::Union:
        low = std::max(areaA, areaB);
        high = areaA + areaB;
        break;
    case Boolean::Intersection: high = std::min(areaA, areaB); break;
    case Boolean::Difference:
        low = areaA - areaB;
        high = areaA;
        break;
    case Boolean::SymDifference:
        low = std::fabs(areaA - areaB);
        high = areaA + areaB;
        break;
    }
    const double area = GeometryImpl::ShapeArea(out.get());
    const double slack = AreaSlack * (areaA + areaB) + RoundingOf(a, b);
    if (!(area >= low - slack && area <= high + slack)) throw Implausible{};
    return out;
}

// The even-odd region of one closed point list: the exclusive or of the triangles fanned
// out from its first point, which holds however the list crosses itself.
Shape EvenOddFill(const Ring& points, double scale)
{
    Shape fill = GeometryImpl::EmptyShape();
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Ring triangle{points[0], points[i], points[i + 1]};
        if (!(std::fabs(SignedArea(triangle)) > 0.0)) continue;
        Shape piece = GeometryImpl::PolygonShape({triangle});
        if (piece == nullptr) continue;
        fill = Apply(Boolean::SymDifference, fill, piece, scale);
    }
    return fill;
}

// The regular region of one polygon, its steps snap-rounded to the grid 1 / scale unless scale
// is 0; a regular polygon is taken as it is.
Region RegularOf(const Polygon2D& polygon, double scale = 0.0)
{
    Shape direct = FromPolygon(polygon);
    if (polygon.contours.IsEmpty() || GeometryImpl::IsValidShape(direct.get())) return Region{std::move(direct), false};
    Shape region = GeometryImpl::EmptyShape();
    for (const Contour2D& contour : polygon.contours)
        region = Apply(Boolean::SymDifference, region, EvenOddFill(CleanOutline(contour), scale), scale);
    return Region{std::move(region), true};
}

bool IsEmptyShape(const Shape& shape) { return GeometryImpl::PolygonsOf(shape.get()).empty(); }

Region UnionOf(const MultiPolygon2D& polygons, double scale)
{
    Region all{GeometryImpl::EmptyShape(), false};
    bool first = true;
    for (const Polygon2D& polygon : polygons) {
        Region regular = RegularOf(polygon, scale);
        if (IsEmptyShape(regular.shape)) continue;
        if (first) {
            all = std::move(regular);
            first = false;
            continue;
        }
        all = Region{Apply(Boolean::Union, all.shape, regular.shape, scale), true};
    }
    return all;
}

// The grid an operation's polygons snap to, as its scale, and whether they hold points closer
// than a step of it, which it snap-rounds from the start.
struct Grid {
    double scale = SnapScale;
    bool nearlyCoincident = false;
};

// Whether a vertex lies closer than `step` to an edge it is no end of, yet not exactly on its
// line: a corner placed on another polygon's edge comes back so after turning, and nodes
// computed for edges that close mislead the overlay.
bool VertexNearEdge(const std::vector<Ring>& rings, double step)
{
    std::vector<Point2D> points;
    for (const Ring& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    std::sort(points.begin(), points.end(), [](const Point2D& p, const Point2D& q) { return p.x < q.x; });
    for (const Ring& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point2D& a = ring[i];
            const Point2D& b = ring[(i + 1) % ring.size()];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length2 = dx * dx + dy * dy;
            if (!(length2 > 0.0)) continue;
            const double yLow = std::min(a.y, b.y) - step;
            const double yHigh = std::max(a.y, b.y) + step;
            auto it = std::lower_bound(points.begin(), points.end(), std::min(a.x, b.x) - step,
                                       [](const Point2D& p, double x) { return p.x < x; });
            for (; it != points.end() && it->x <= std::max(a.x, b.x) + step; ++it) {
                const Point2D& p = *it;
                if (p.y < yLow || p.y > yHigh || p == a || p == b) continue;
                const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
                const double distance = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
                if (distance < step && GeometryImpl::Orientation(a, b, p) != 0) return true;
            }
        }
    }
    return false;
}

// 1e-9, coarser by tens while the largest coordinate on it would not be exact. Coordinates are
// compared along each axis, the way computed points a rounding error apart come, and vertices
// with the edges they nearly lie on.
Grid GridOf(std::initializer_list<const MultiPolygon2D*> operands)
{
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<Ring> rings;
    for (const MultiPolygon2D* polygons : operands) {
        for (const Polygon2D& polygon : *polygons) {
            for (const Contour2D& contour : polygon.contours) {
                Ring& ring = rings.emplace_back();
                if (contour.arcs.IsEmpty())
                    for (const Point2D& p : contour.vertices) ring.push_back(p);
                else
                    ring = Outline(contour);
                for (const Point2D& p : ring) {
                    xs.push_back(p.x);
                    ys.push_back(p.y);
                }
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
    if (!grid.nearlyCoincident) grid.nearlyCoincident = VertexNearEdge(rings, 1.0 / grid.scale);
    return grid;
}

// Runs an operation, given 0 as its snapping scale; when one of its boolean steps gives no
// result or one the operands rule out, runs it again on the operands snap-rounded to the grid,
// which makes points a rounding error apart one. Operands with coordinates that close are
// snapped first and taken as they are second. The operation fails when both runs give such a
// result.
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
        const std::string said = GeometryImpl::LastGeosMessage();
        Fail(operation,
             "the boolean machinery gave no result its operands allow" + (said.empty() ? "" : " (" + said + ")"));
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
            return FromShape(Apply(boolean, UnionOf(a, scale).shape, UnionOf(b, scale).shape, scale), true,
                             Unsnapping({&a, &b}, scale));
        });
    });
}

MultiPolygon2D RegularRobustly(const char* operation, const Polygon2D& polygon)
{
    const MultiPolygon2D operand{polygon};
    return Robustly(operation, GridOf({&operand}), [&](double scale) {
        const Region region = RegularOf(polygon, scale);
        return FromShape(region.shape, region.computed, Unsnapping({&operand}, scale));
    });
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

// Already regular: no repeated points, and valid as the machinery sees it.
bool IsRegular(const Polygon2D& polygon)
{
    return !HasRepeats(polygon) && GeometryImpl::IsValidShape(FromPolygon(polygon).get());
}

// Positions along the segment, from 0 at c1 to its length at c2.
struct Interval {
    double from;
    double to;
};

std::vector<Interval> IntervalsOf(const std::vector<Ring>& lines, const Sector& segment, double length)
{
    const double ux = (segment.c2.x - segment.c1.x) / length;
    const double uy = (segment.c2.y - segment.c1.y) / length;
    auto along = [&](const Point2D& p) {
        return std::clamp((p.x - segment.c1.x) * ux + (p.y - segment.c1.y) * uy, 0.0, length);
    };
    std::vector<Interval> intervals;
    for (const Ring& line : lines) {
        if (line.size() < 2) continue;
        double from = length;
        double to = 0.0;
        for (const Point2D& p : line) {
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
std::vector<Interval> AlongRing(const Ring& ring, const Sector& segment, double length, double tolerance)
{
    const double ux = (segment.c2.x - segment.c1.x) / length;
    const double uy = (segment.c2.y - segment.c1.y) / length;
    auto along = [&](const Point2D& p) { return (p.x - segment.c1.x) * ux + (p.y - segment.c1.y) * uy; };
    auto beside = [&](const Point2D& p) { return std::fabs((p.y - segment.c1.y) * ux - (p.x - segment.c1.x) * uy); };
    std::vector<Interval> intervals;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point2D& a = ring[i];
        const Point2D& b = ring[(i + 1) % ring.size()];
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
        if (IsRegular(polygon)) return MultiPolygon2D{Oriented(polygon)};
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
        if (IsRegular(polygon)) return MultiPolygon2D{Oriented(polygon)};
        return RegularRobustly(Operation, polygon);
    });
}

MultiPolygon2D Unify(const MultiPolygon2D& polygons)
{
    constexpr const char* Operation = "Unify";
    Begin(Operation);
    RequireFinite(Operation, polygons);
    return Guarded(Operation, [&] {
        return Robustly(Operation, GridOf({&polygons}), [&](double scale) {
            const Region united = UnionOf(polygons, scale);
            return FromShape(united.shape, united.computed, Unsnapping({&polygons}, scale));
        });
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
        const Shape line = GeometryImpl::LineShape(segment.c1, segment.c2);
        const MultiPolygon2D operand{polygon};
        const Shape region = Robustly(Operation, GridOf({&operand}), [&](double scale) {
            Region regular = RegularOf(polygon, scale);
            return std::move(regular.shape);
        });
        const Shape pieces = GeometryImpl::Overlay(Boolean::Intersection, line.get(), region.get(), 0.0);
        if (line == nullptr || pieces == nullptr) Fail(Operation, GeometryImpl::LastGeosMessage());
        std::vector<Interval> found = IntervalsOf(GeometryImpl::LinesOf(pieces.get()), segment, length);
        std::vector<Interval> boundary;
        for (const std::vector<Ring>& rings : GeometryImpl::PolygonsOf(region.get())) {
            for (const Ring& ring : rings) {
                std::vector<Interval> on = AlongRing(ring, segment, length, EPS);
                if (boundaryMode == Boundary_Excluded) {
                    const Shape edges = GeometryImpl::RingLineShape(ring);
                    const Shape along = GeometryImpl::Overlay(Boolean::Intersection, line.get(), edges.get(), 0.0);
                    if (edges == nullptr || along == nullptr) Fail(Operation, GeometryImpl::LastGeosMessage());
                    const std::vector<Interval> exact = IntervalsOf(GeometryImpl::LinesOf(along.get()), segment, length);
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
            return FromShape(Apply(Boolean::Intersection, RegularOf(polygon, scale).shape, FromPolygon(kept), scale),
                             true, Unsnapping({&operands}, scale));
        });
    });
}

}  // namespace Geometry
