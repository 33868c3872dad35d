/*
 * Cuts a finishing strip to the stretches that its wall's parts give along the zone edges. The
 * parts hold intervals along a reference line; CollectStretches projects them onto the strip's own
 * line and holds them to the edges, Merged joins those that touch, and each joined stretch becomes
 * a copy of the strip with its openings cut to fit. Positions are lengths from the strip's start,
 * so a stretch may begin below zero or end past the strip's length, which lengthens the strip.
 * Unusable data or a sliver in one stretch empties the whole result.
 */
#include "roombook/records/WallPartClipping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Roombook {

namespace {

// Tiny is the slack of comparisons, MinSize the shortest length worth keeping. An overlap up to
// Tiny counts as none and is skipped; a remainder between the two is a sliver and rejects the
// piece.
constexpr double Tiny = 1e-6;
constexpr double MinSize = 1e-4;

struct Interval {
    double start = 0.0;
    double end = 0.0;
};

// The piece's line: its start and unit direction, with its length.
struct PieceLine {
    Vec2 start;
    Vec2 e;
    double length = 0.0;

    double Along(const Vec2& p) const { return (p.x - start.x) * e.x + (p.y - start.y) * e.y; }
    // Signed distance from the line, positive to the right of the direction.
    double Across(const Vec2& p) const { return (p.x - start.x) * e.y - (p.y - start.y) * e.x; }
};

bool IsFinite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Follows the piece's lean over a height difference: with slopeX = 0.1 and rise = 2 the point
// moves 0.2 in x.
Vec2 Shifted(const Vec2& p, double rise, const OtdWall& piece)
{
    return {p.x + rise * piece.slopeX, p.y + rise * piece.slopeY};
}

GS::Array<Interval> Merged(std::vector<Interval> intervals)
{
    // Each interval is compared with the last merged one only, which is enough once they are
    // sorted by start: [1, 3], [5, 6], [0, 2] become [0, 3] and [5, 6].
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    GS::Array<Interval> merged;
    for (const Interval& interval : intervals) {
        if (!merged.IsEmpty() && interval.start <= merged.GetLast().end + Tiny) {
            merged.GetLast().end = std::max(merged.GetLast().end, interval.end);
            continue;
        }
        merged.Push(interval);
    }
    return merged;
}

// How far collinear face pieces of the same wall reach along the piece's line around [s0, s1];
// the piece itself gives [0, length].
Interval NeighbourExtent(const OtdWall& piece, const PieceLine& line, const GS::Array<OtdWall>& roomWalls,
                         double s0, double s1)
{
    Interval extent{0.0, line.length};
    const double base = OtdWall_BaseHeight(piece);
    for (const OtdWall& other : roomWalls) {
        if (!other.fromSurface || other.ownFinish || other.draw.baseType != 1) continue;
        if (other.draw.baseGuid != piece.draw.baseGuid) continue;
        const double otherBase = OtdWall_BaseHeight(other);
        // Pieces that merely stand above or below this one share no height and do not continue it.
        const double overlap = std::min(base + piece.height, otherBase + other.height) - std::max(base, otherBase);
        if (!(overlap > Tiny)) continue;
        if (!(std::fabs(other.slopeX - piece.slopeX) <= Tiny) || !(std::fabs(other.slopeY - piece.slopeY) <= Tiny))
            continue;
        // A leaning piece has its line elsewhere at each height, so the other's ends are brought
        // to this piece's base before the collinearity test.
        const double rise = base - otherBase;
        const Vec2 a = Shifted({other.x0, other.y0}, rise, other);
        const Vec2 b = Shifted({other.x1, other.y1}, rise, other);
        if (!(std::fabs(line.Across(a)) <= Tiny) || !(std::fabs(line.Across(b)) <= Tiny)) continue;
        const double f = line.Along(a);
        const double g = line.Along(b);
        // A piece running the other way along the line has g below f and is passed over here.
        if (!(g - f > Tiny)) continue;
        if (!(std::min(g, s1) - std::max(f, s0) > Tiny)) continue;
        extent.start = std::min(extent.start, f);
        extent.end = std::max(extent.end, g);
    }
    return extent;
}

// The openings of the piece on the stretch [start, end]; an opening touching an end of the
// piece reaches to the stretch's end there. False for a sliver.
bool ClipOpenings(const OtdWall& piece, double length, double start, double end, GS::Array<OtdOpening>& clipped)
{
    for (const OtdOpening& opening : piece.openings) {
        double v = opening.position - opening.width / 2.0;
        double i = opening.position + opening.width / 2.0;
        // An opening that touches the piece's end must follow when the stretch goes beyond it. For
        // a stretch [-0.2, 3] and an opening of width 1 centred at 0.5, v moves from 0 to -0.2,
        // and the copy gets width 1.2 and position 0.6 from the new start.
        if (v <= Tiny) v = std::min(start, v);
        if (i >= length - Tiny) i = std::max(end, i);
        const double from = std::max(start, v);
        const double to = std::min(end, i);
        if (to - from <= Tiny) continue;
        if (to - from < MinSize) return false;
        OtdOpening copy = opening;
        copy.width = to - from;
        copy.position = (to + from) / 2.0 - start;
        clipped.Push(copy);
    }
    return true;
}

// The stretches the wall parts of the piece's wall give along the piece: on zone edges lying on
// its line (direct), and on zone edges parallel to it (fallback, with their spread of distances
// lo to hi).
struct Stretches {
    bool found = false;
    std::vector<Interval> direct;
    std::vector<Interval> fallback;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
};

// False for wall part data that cannot be used.
bool CollectStretches(const OtdWall& piece, const PieceLine& line, const Vec2& refStart, const Vec2& a, double g,
                      const GS::Array<RoomWallPart>& wallParts, const GS::Array<Geometry::Sector>& zoneEdges,
                      double roomLevel, bool allowParallel, Stretches& out)
{
    const double h = line.length;
    const double rise = OtdWall_BaseHeight(piece) - roomLevel;
    for (const RoomWallPart& part : wallParts) {
        if (part.guid != piece.draw.baseGuid) continue;
        // Set before the part is tested, so a wall whose parts give no stretch yields an empty
        // result, not the uncut piece.
        out.found = true;
        if (part.roomEdge < 1 || static_cast<UIndex>(part.roomEdge) > zoneEdges.GetSize()) return false;
        if (!std::isfinite(part.tBeg) || !std::isfinite(part.tEnd)) return false;
        const Geometry::Sector& edge = zoneEdges[part.roomEdge - 1];
        // Zone edges are taken at the room's level and carried along the piece's slope to its base
        // height.
        const Vec2 e0 = Shifted(edge.c1, rise, piece);
        const Vec2 e1 = Shifted(edge.c2, rise, piece);
        const bool collinear = std::fabs(line.Across(e0)) <= Tiny && std::fabs(line.Across(e1)) <= Tiny;
        if (!collinear) {
            if (!allowParallel) continue;
            const double edgeLength = std::hypot(e1.x - e0.x, e1.y - e0.y);
            if (!IsFinite(e0) || !IsFinite(e1) || !(edgeLength >= MinSize)) continue;
            // The cross product is the edge's length times the sine of the angle between the
            // lines, hence the limit scaled by edgeLength.
            const double cross = (e1.x - e0.x) * line.e.y - (e1.y - e0.y) * line.e.x;
            if (!(std::fabs(cross) <= edgeLength * Tiny)) continue;
        }
        double begin = part.tBeg;
        double end = part.tEnd;
        if (std::fabs(begin) <= Tiny || std::fabs(begin - g) <= Tiny) begin = 0.0;
        if (std::fabs(end) <= Tiny || std::fabs(end - g) <= Tiny) end = g;
        // The reference line may run against the piece, in which case b is greater than c; the
        // interval below puts them in order.
        const double b = line.Along({refStart.x + begin * a.x, refStart.y + begin * a.y});
        const double c = line.Along({refStart.x + end * a.x, refStart.y + end * a.y});
        const double m0 = line.Along(e0);
        const double m1 = line.Along(e1);
        // The stretch, held to the shifted edge's extent.
        const Interval interval{std::max(std::min(b, c), std::min(m0, m1)),
                                std::min(std::max(b, c), std::max(m0, m1))};
        if (!(interval.end - interval.start > Tiny)) continue;
        if (collinear) {
            out.direct.push_back(interval);
            continue;
        }
        // Only a parallel stretch that overlaps the piece may widen lo and hi, or an edge
        // elsewhere along the wall would make the distance look ambiguous.
        if (std::min(interval.end, h) - std::max(interval.start, 0.0) > Tiny) {
            for (const double across : {line.Across(e0), line.Across(e1)}) {
                out.lo = std::min(out.lo, across);
                out.hi = std::max(out.hi, across);
            }
            out.fallback.push_back(interval);
        }
    }
    return true;
}

}  // namespace

// Returns the piece unchanged when no wall part names its wall, and an empty list when nothing of
// it remains or the input cannot be used.
GS::Array<OtdWall> OtdWall_ClipToWallParts(const OtdWall& piece, const Geometry::Point2D& refStart,
                                           const Geometry::Point2D& refEnd,
                                           const GS::Array<RoomWallPart>& wallParts,
                                           const GS::Array<Geometry::Sector>& zoneEdges, double roomLevel,
                                           const GS::Array<OtdWall>& roomWalls, bool allowParallel)
{
    const double g = std::hypot(refEnd.x - refStart.x, refEnd.y - refStart.y);
    const double h = std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0);
    const double base = OtdWall_BaseHeight(piece);
    if (!std::isfinite(g) || !std::isfinite(h) || !std::isfinite(roomLevel) || !std::isfinite(base) ||
        !std::isfinite(piece.height) || !std::isfinite(piece.slopeX) || !std::isfinite(piece.slopeY))
        return {};
    if (g < MinSize || h < MinSize || piece.height < MinSize) return {};
    const Vec2 a{(refEnd.x - refStart.x) / g, (refEnd.y - refStart.y) / g};
    const PieceLine line{{piece.x0, piece.y0}, {(piece.x1 - piece.x0) / h, (piece.y1 - piece.y0) / h}, h};
    // The sine of the angle between the two lines; opposite directions pass as well.
    if (!(std::fabs(line.e.y * a.x - line.e.x * a.y) <= Tiny)) return {};

    Stretches stretches;
    if (!CollectStretches(piece, line, refStart, a, g, wallParts, zoneEdges, roomLevel, allowParallel, stretches))
        return {};
    if (!stretches.found) return {piece};
    // With no parallel stretch collected, hi - lo is minus infinity and passes the test below; an
    // empty list is copied and the result stays empty.
    std::vector<Interval>& direct = stretches.direct;
    // Parallel edges stand in only when they all lie at one distance: else the contact is
    // ambiguous and the piece has no stretch.
    if (direct.empty() && allowParallel && stretches.hi - stretches.lo <= Tiny) direct = stretches.fallback;

    GS::Array<OtdWall> result;
    for (const Interval& merged : Merged(direct)) {
        const double s0 = merged.start;
        const double s1 = merged.end;
        if (std::min(s1, h) - std::max(s0, 0.0) <= Tiny) continue;
        // A stretch reaches beyond the piece only where no collinear piece of the wall goes on.
        const Interval reach = NeighbourExtent(piece, line, roomWalls, s0, s1);
        // For h = 3, a stretch [-0.2, 3.3] and a neighbour reaching to 5, reach is [0, 5]: the
        // start stays at -0.2, while the end is cut back to 3 so that the two pieces do not
        // overlap.
        const double start = reach.start < -Tiny ? std::max(s0, 0.0) : s0;
        const double end = reach.end > h + Tiny ? std::min(s1, h) : s1;
        // Drops the stretches already cut as well.
        if (end - start < MinSize) return {};
        OtdWall cut = piece;
        cut.x0 = piece.x0 + start * line.e.x;
        cut.y0 = piece.y0 + start * line.e.y;
        cut.x1 = piece.x0 + end * line.e.x;
        cut.y1 = piece.y0 + end * line.e.y;
        cut.extent = end - start;
        // The copy's openings are still placed from the old start, so they are rebuilt from the
        // uncut piece.
        cut.openings.Clear();
        if (!ClipOpenings(piece, h, start, end, cut.openings)) return {};
        result.Push(cut);
    }
    return result;
}

}  // namespace Roombook
