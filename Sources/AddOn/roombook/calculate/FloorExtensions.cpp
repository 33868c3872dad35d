/*
 * Reshapes a room's floor pieces where openings, wall cores and profiled walls call for it, and
 * derives wall face areas and skirtings from the wall segments. Growing a floor under an opening
 * or towards a wall core follows one pattern: build small shapes that slightly overlap the floor,
 * unite them with it, and accept the union only if it is a single polygon that lost none of the
 * floor. Where such a union is refused, the piece keeps its former outline and the function
 * reports false while going on with the others. Profile floors are applied all or nothing: the
 * room's pieces are replaced only after every one has been computed.
 */
#include "roombook/calculate/FloorExtensions.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/ProfileFloors.hpp"
#include "roombook/records/FinishGeometry.hpp"

namespace Roombook {

namespace {

// Serves as tolerance for lengths, slopes, areas and, multiplied by lengths, for angles. It is
// also the distance by which added shapes overlap the floor, so changing it affects both.
constexpr double Tiny = 1e-6;
constexpr double MinSize = 1e-4;
constexpr Int32 FavoriteSlab = 8;
constexpr Int32 MeshType = 10;

using Geometry::Point2D;

Point2D Add(const Point2D& a, const Point2D& b) { return {a.x + b.x, a.y + b.y}; }
Point2D Sub(const Point2D& a, const Point2D& b) { return {a.x - b.x, a.y - b.y}; }
Point2D Scale(const Point2D& a, double k) { return {a.x * k, a.y * k}; }
double Dot(const Point2D& a, const Point2D& b) { return a.x * b.x + a.y * b.y; }
// Positive when b points to the left of a, zero when they are parallel. The code uses it for turn
// direction, for parallel tests and, with a unit vector, for the distance from a line.
double Cross(const Point2D& a, const Point2D& b) { return a.x * b.y - a.y * b.x; }
double Length(const Point2D& a) { return std::hypot(a.x, a.y); }

bool IsFloorPiece(const OtdSlab& slab)
{
    return slab.enabled && slab.draw.typeOtd == TypeOtd_Floor && !Geometry::IsEmpty(slab.polygon) &&
           slab.draw.baseType != MeshType;
}

bool IsFlat(const OtdSlab& slab) { return std::fabs(slab.slopeX) <= Tiny && std::fabs(slab.slopeY) <= Tiny; }

// Relies on the reveal types being consecutive in the enumeration.
bool IsReveal(TypeOtd type) { return type >= TypeOtd_RevealMain && type <= TypeOtd_RevealDown; }

// The only polygon of the union when its loss against `original` is negligible.
bool UniteWithoutLoss(const Geometry::Polygon2D& original, const Geometry::MultiPolygon2D& set, bool sameContours,
                      Geometry::Polygon2D& united)
{
    const Geometry::MultiPolygon2D result = Geometry::Unify(set);
    // More than one polygon means that an added shape did not join the floor.
    if (result.GetSize() != 1) return false;
    // With sameContours set, a union that opens or closes a hole is refused too.
    if (sameContours && result[0].contours.GetSize() != original.contours.GetSize()) return false;
    // Measures how much of the original the union fails to cover. The output is written only after
    // this test, so a refused union leaves it as it was.
    if (Geometry::GetArea(Geometry::Subtract({original}, result)) > Tiny) return false;
    united = result[0];
    return true;
}

// A stretch along a wall, in lengths from the wall's start.
struct Interval {
    double start = 0.0;
    double end = 0.0;
};

// Cuts one stretch out of all intervals. Removing 1 to 2 from 0 to 5 leaves 0 to 1 and 2 to 5; a
// stretch that merely touches an interval leaves it whole.
void RemoveInterval(GS::Array<Interval>& intervals, double start, double end)
{
    GS::Array<Interval> kept;
    for (const Interval& interval : intervals) {
        if (end <= interval.start || start >= interval.end) {
            kept.Push(interval);
            continue;
        }
        if (start > interval.start) kept.Push({interval.start, start});
        if (end < interval.end) kept.Push({end, interval.end});
    }
    intervals = kept;
}

// The offset segments of every wall piece standing on a floor whose top is at `top`.
GS::Array<FloorCoreOffset> FloorCore_Offsets(const OtdRoom& room, double top)
{
    GS::Array<FloorCoreOffset> offsets;
    GS::Array<API_Guid> bases;
    for (const OtdWall& wall : room.walls) {
        if (!wall.valid || wall.draw.baseGuid == APINULLGuid || IsReveal(wall.draw.typeOtd)) continue;
        const double base = OtdWall_BaseHeight(wall);
        // The floor's top must lie within the wall's height, the foot included and the head
        // excluded. For a wall from 0 to 3, a top at 0.15 counts and a top at 3 does not.
        if (!(base - Tiny <= top && top < base + wall.height - Tiny)) continue;
        if (!bases.Contains(wall.draw.baseGuid)) bases.Push(wall.draw.baseGuid);
        // Numbers the base elements, not the entries of room.walls. Several pieces of one wall
        // thus share an index and are not mistaken for walls that disagree.
        const Int64 wallIndex = static_cast<Int64>(bases.FindFirst(wall.draw.baseGuid));

        // A leaning wall is met at the floor's top, not at its foot: with a slopeX of 0.2 and a
        // rise of 0.1 the segment moves 0.02 along x.
        const double rise = top - base;
        const Point2D start{wall.x0 + rise * wall.slopeX, wall.y0 + rise * wall.slopeY};
        const Point2D direction{wall.x1 - wall.x0, wall.y1 - wall.y0};
        const double n = Length(direction);
        if (!(n > Tiny)) continue;
        const Point2D u = Scale(direction, 1.0 / n);

        GS::Array<Interval> free = {{0.0, n}};
        for (const OtdOpening& opening : wall.openings) {
            // Only openings that reach across the floor's top interrupt the wall; a window with
            // its sill above the floor leaves the stretch whole.
            if (!(opening.bottom <= top + Tiny && top + Tiny < opening.bottom + opening.height)) continue;
            const double from = std::max(0.0, opening.position - opening.width / 2.0);
            const double to = std::min(n, opening.position + opening.width / 2.0);
            if (to > from) RemoveInterval(free, from, to);
        }
        const bool coreKnown = wall.draw.baseType == 1 && !wall.slabSide && wall.coreOffsetValid;
        // A piece without a known core offset is still listed, with width 0. Where it covers the
        // same stretch as another wall, the two disagree and no strip is made there.
        const double width = coreKnown ? wall.coreOffset : 0.0;
        for (const Interval& interval : free)
            offsets.Push({Add(start, Scale(u, interval.start)), Add(start, Scale(u, interval.end)), width, wallIndex});
    }
    return offsets;
}

// Edges keep the contour's order and the last one closes it. An edge with an arc flatter than the
// tolerance still counts as straight.
GS::Array<FloorContourEdge> ContourEdges(const Geometry::Contour2D& contour)
{
    GS::Array<FloorContourEdge> edges;
    const USize count = contour.vertices.GetSize();
    for (UIndex i = 0; i < count; ++i) {
        FloorContourEdge edge{contour.vertices[i], contour.vertices[(i + 1) % count], true};
        for (const Geometry::ContourArc& arc : contour.arcs)
            if (arc.begIndex == i && std::fabs(arc.arcAngle) > Tiny) edge.straight = false;
        edges.Push(edge);
    }
    return edges;
}

Geometry::Polygon2D QuadPolygon(const FloorQuad& quad)
{
    Geometry::Polygon2D polygon;
    Geometry::Contour2D contour;
    contour.vertices = quad;
    polygon.contours = {contour};
    return polygon;
}

// The part of a contour edge that one wall segment covers, in lengths from the edge's start and
// clipped to the edge.
struct OffsetMatch {
    double start = 0.0;
    double end = 0.0;
    double width = 0.0;
    Int64 wallIndex = 0;
};

// A stretch of contour with one strip width. A zero offset means no strip, yet the stretch stays
// in the list because strips and corner patches find their neighbours by position.
struct SubEdge {
    Point2D start;
    Point2D end;
    Point2D offset;
};

// The matches of the offset segments lying on a straight edge, and their ends as breakpoints.
GS::Array<OffsetMatch> EdgeMatches(const Point2D& origin, const Point2D& unit, double length,
                                   const GS::Array<FloorCoreOffset>& offsets, GS::Array<double>& breaks)
{
    GS::Array<OffsetMatch> matches;
    for (const FloorCoreOffset& offset : offsets) {
        const Point2D delta = Sub(offset.end, offset.start);
        const double size = Length(delta);
        if (!(size > Tiny) || !std::isfinite(offset.width) || offset.width < 0.0) continue;
        // The segment must run the same way as the edge, not just parallel to it. The two tests
        // after this one then require both its ends to lie on the edge's line.
        if (!(Dot(delta, unit) > 0.0) || std::fabs(Cross(unit, delta)) > Tiny * size) continue;
        if (std::fabs(Cross(unit, Sub(offset.start, origin))) > Tiny) continue;
        if (std::fabs(Cross(unit, Sub(offset.end, origin))) > Tiny) continue;
        double t0 = std::max(0.0, Dot(Sub(offset.start, origin), unit));
        double t1 = std::min(length, Dot(Sub(offset.end, origin), unit));
        if (!(t1 - t0 > Tiny)) continue;
        // Ends within tolerance of the edge's own ends are snapped onto them, since duplicate
        // breakpoints are later dropped by exact comparison. On an edge 4 long, 3.9999995 becomes
        // 4 and makes no extra stretch.
        for (double* t : {&t0, &t1}) {
            if (std::fabs(*t) <= Tiny) *t = 0.0;
            if (std::fabs(*t - length) <= Tiny) *t = length;
        }
        matches.Push({t0, t1, offset.width, offset.wallIndex});
        breaks.Push(t0);
        breaks.Push(t1);
    }
    return matches;
}

// The width of the one wall covering `middle`; 0 for none or for walls that disagree.
double CoveringWidth(const GS::Array<OffsetMatch>& matches, double middle)
{
    // Two pieces of one wall with width 0.1 give 0.1. Two different walls give 0 even when their
    // widths agree.
    const OffsetMatch* first = nullptr;
    for (const OffsetMatch& match : matches) {
        if (middle < match.start || middle > match.end) continue;
        if (first == nullptr) {
            first = &match;
            continue;
        }
        if (match.wallIndex != first->wallIndex || std::fabs(match.width - first->width) > Tiny) return 0.0;
    }
    return first == nullptr ? 0.0 : first->width;
}

// `reach` moves the sides a patch shares with its two strips that far into the strips, its
// outer edges staying on their lines.
void AddCornerPatches(const GS::Array<SubEdge>& subEdges, double reach, GS::Array<FloorQuad>& quads)
{
    const USize count = subEdges.GetSize();
    for (UIndex i = 0; i < count; ++i) {
        const SubEdge& a = subEdges[i];
        const SubEdge& b = subEdges[(i + 1) % count];
        if (Length(Sub(a.end, b.start)) > Tiny) continue;
        // A patch fills the gap between two strips, so both stretches must have one.
        if (!(Length(a.offset) > Tiny) || !(Length(b.offset) > Tiny)) continue;
        const Point2D da = Sub(a.end, a.start);
        const Point2D db = Sub(b.end, b.start);
        const double turn = Cross(da, db);
        // A right turn is a reflex corner of the floor: the strips already overlap there.
        if (!(turn > Length(da) * Length(db) * Tiny)) continue;
        const Point2D p = Add(a.end, a.offset);
        const Point2D q = Add(b.start, b.offset);
        // Where the outer lines of the two strips cross. With a from (0,0) to (4,0) offset by
        // (0,-0.1), and b from (4,0) to (4,3) offset by (0.2,0), p is (4,-0.1) and q is (4.2,0).
        // The factor is 0.6 / 12 = 0.05, which gives x = (4.2,-0.1).
        const Point2D x = Add(p, Scale(da, Cross(Sub(q, p), db) / turn));
        if (!std::isfinite(x.x) || !std::isfinite(x.y)) continue;
        const Point2D intoA = Scale(da, -reach / Length(da));
        const Point2D intoB = Scale(db, reach / Length(db));
        quads.Push({Add(Add(a.end, intoA), intoB), Add(p, intoA), x, Add(q, intoB)});
    }
}

// The slab pieces lying level with `level`, holes filled, as one set.
Geometry::MultiPolygon2D LevelFloors(const GS::Array<OtdSlab>& slabs, double level)
{
    // The piece being extended is among these when it is flat, so an extension taken less this set
    // covers neither neighbouring floors nor any hole of the piece itself.
    Geometry::MultiPolygon2D floors;
    for (const OtdSlab& slab : slabs) {
        if (!IsFloorPiece(slab) || !IsFlat(slab) || std::fabs(slab.level - level) > 1e-8) continue;
        floors.Push(Geometry::FillHoles(slab.polygon));
    }
    return floors;
}

}  // namespace

// ---- floor pieces ----

bool OtdSlab_TopLevel(const OtdSlab& slab, double& level)
{
    // For a slab Favorite the top is the level plus the Favorite's reference depth: level 0 and
    // depth 0.05 give 0.05. Without such a Favorite the level is the top. On failure the caller's
    // value is not touched.
    double top = slab.level;
    const MatarialToFavorite& favorite = slab.draw.favorite;
    if (favorite.type == FavoriteSlab && !favorite.name.IsEmpty()) {
        if (!favorite.refDepthValid || !std::isfinite(favorite.refDepth) || favorite.refDepth < 0.0) return false;
        top += favorite.refDepth;
    }
    if (!std::isfinite(top)) return false;
    level = top;
    return true;
}

bool FloorOpening_ExtendFloor(OtdRoom& room, const OtdWall& wall, const OtdOpening& opening)
{
    const Point2D direction{wall.x1 - wall.x0, wall.y1 - wall.y0};
    const double length = Length(direction);
    const double depth = Opening_CenterOffset(opening);
    // This and the next three tests return true: an opening without usable size, position or depth
    // asks for no extension and is no failure.
    if (!wall.valid || opening.guid == APINULLGuid || !std::isfinite(length) || length <= Tiny) return true;
    if (!std::isfinite(opening.position) || !std::isfinite(opening.width) || opening.width <= Tiny) return true;
    if (!std::isfinite(depth) || depth <= Tiny || !std::isfinite(opening.bottom)) return true;
    if (!std::isfinite(opening.height) || opening.height <= Tiny) return true;

    // The opening is clipped to its wall segment, so one that sticks out past the wall's end
    // extends the floor only as far as the wall runs.
    const double s0 = std::max(0.0, opening.position - opening.width / 2.0);
    const double s1 = std::min(length, opening.position + opening.width / 2.0);
    if (s1 - s0 <= Tiny) return true;
    const Point2D u = Scale(direction, 1.0 / length);
    const Point2D start{wall.x0, wall.y0};
    const Geometry::Sector span{Add(start, Scale(u, s0)), Add(start, Scale(u, s1))};
    // Points to the right of the wall's direction; for a wall along +x that is -y.
    const Point2D deep = Scale({u.y, -u.x}, depth);
    // The rectangle reaches back into the floor: standing on the floor's edge it would meet the
    // floor only up to rounding, and on a turned plan the union may then keep the two apart.
    const Point2D back = Scale({u.y, -u.x}, -Tiny);

    bool result = true;
    for (OtdSlab& slab : room.slabs) {
        if (!IsFloorPiece(slab)) continue;
        const bool slabFavorite = slab.draw.favorite.type == FavoriteSlab;
        if (!slabFavorite && opening.bottom > room.level + Tiny) continue;
        double top = 0.0;
        if (!OtdSlab_TopLevel(slab, top)) {
            result = false;
            continue;
        }
        // The opening must start at or below this piece's top and end above it, so a raised window
        // does not pull the floor in.
        if (!(opening.bottom <= top + Tiny && top + Tiny < opening.bottom + opening.height)) continue;
        try {
            Geometry::MultiPolygon2D set = {slab.polygon};
            bool added = false;
            // The span runs along the floor's edge, so the boundary belongs to it.
            for (const Geometry::Sector& part :
                 Geometry::IntersectSegment(slab.polygon, span, Geometry::Boundary_Included)) {
                if (!(part.GetLength() > Tiny)) continue;
                Geometry::Polygon2D rectangle;
                // The near side is moved back into the floor and the offset lengthened by the same
                // amount, so the far side still lies exactly at the opening's depth.
                set.Push(Polygon_FromOffsetSegment(rectangle, Add(part.c1, back), Add(part.c2, back),
                                                   deep.x - back.x, deep.y - back.y));
                added = true;
            }
            if (!added) continue;
            Geometry::Polygon2D united;
            // The contour count may change here, unlike when extending to wall cores. A refused
            // union leaves this piece alone and the remaining pieces are still tried.
            if (UniteWithoutLoss(slab.polygon, set, false, united)) {
                slab.polygon = united;
            } else {
                result = false;
            }
        } catch (const std::exception&) {
            result = false;
        }
    }
    return result;
}

namespace {

// Whether a strip may reach past the point where stretch `a` hands over to `b` into the other
// one's side: there lies the other stretch's strip (or their corner patch), or floor where the
// contour turns right there (a threshold's side, a reflex corner). Past a left turn or a straight
// run onto a stretch without strip lies nothing.
bool MayReachAcross(const SubEdge& a, const SubEdge& b, const SubEdge& other)
{
    if (Length(Sub(a.end, b.start)) > Tiny) return false;
    if (Length(other.offset) > Tiny) return true;
    const Point2D da = Sub(a.end, a.start);
    const Point2D db = Sub(b.end, b.start);
    return Cross(da, db) < -Length(da) * Length(db) * Tiny;
}

// The strips and corner patches of one contour. With a `reach` above 0 each strip reaches that
// far back into the floor and across its ends wherever something lies there, and each patch into
// its strips: pieces made to abut meet only up to rounding once the plan is turned, and a union
// may then keep them apart or leave a hairline hole between them; overlapping, they unite
// whatever the plan's orientation.
GS::Array<FloorQuad> SplitEdges(const GS::Array<FloorContourEdge>& edges, const GS::Array<FloorCoreOffset>& offsets,
                                double reach)
{
    GS::Array<FloorQuad> quads;
    GS::Array<SubEdge> subEdges;
    for (const FloorContourEdge& edge : edges) {
        const Point2D delta = Sub(edge.end, edge.start);
        const double length = Length(delta);
        // Curved and tiny edges get no strip but are entered with a zero offset, so that their
        // neighbours are not taken for adjacent stretches.
        if (!edge.straight || !(length > Tiny)) {
            subEdges.Push({edge.start, edge.end, {0.0, 0.0}});
            continue;
        }
        const Point2D unit = Scale(delta, 1.0 / length);
        GS::Array<double> breaks = {0.0, length};
        const GS::Array<OffsetMatch> matches = EdgeMatches(edge.start, unit, length, offsets, breaks);
        std::sort(breaks.begin(), breaks.end());
        // Between neighbouring breakpoints the set of covering walls does not change. On an edge 5
        // long with a wall from 1 to 3, the breaks 0, 1, 3, 5 give three stretches, and only the
        // middle one gets a width.
        breaks.SetSize(static_cast<USize>(std::unique(breaks.begin(), breaks.end()) - breaks.begin()));
        for (UIndex i = 0; i + 1 < breaks.GetSize(); ++i) {
            const double f = breaks[i];
            const double e = breaks[i + 1];
            // Testing the midpoint avoids deciding at an end, where two adjoining walls would both
            // match.
            const double h = e - f > Tiny ? CoveringWidth(matches, (f + e) / 2.0) : 0.0;
            const Point2D from = Add(edge.start, Scale(unit, f));
            const Point2D to = Add(edge.start, Scale(unit, e));
            // Outward on a counter-clockwise boundary.
            const Point2D offset = Scale({unit.y, -unit.x}, h);
            subEdges.Push({from, to, offset});
        }
    }
    const USize count = subEdges.GetSize();
    for (UIndex i = 0; i < count; ++i) {
        const SubEdge& edge = subEdges[i];
        const double h = Length(edge.offset);
        if (!(h > Tiny)) continue;
        // With a reach of 0 this and the next vector vanish, and the strips merely abut the floor
        // and one another. The division in the next line is sound because only stretches longer
        // than the tolerance were given a width.
        const Point2D back = Scale(edge.offset, -reach / h);
        const Point2D along = Scale(Sub(edge.end, edge.start), reach / Length(Sub(edge.end, edge.start)));
        const SubEdge& previous = subEdges[(i + count - 1) % count];
        const SubEdge& next = subEdges[(i + 1) % count];
        // The contour is closed, so the first stretch has the last one as its predecessor. The
        // third argument names the neighbour being entered: the previous one here, the next one
        // below.
        const Point2D before = MayReachAcross(previous, edge, previous) ? Scale(along, -1.0) : Point2D{0.0, 0.0};
        const Point2D after = MayReachAcross(edge, next, next) ? along : Point2D{0.0, 0.0};
        quads.Push({Add(Add(edge.start, back), before), Add(Add(edge.end, back), after),
                    Add(Add(edge.end, edge.offset), after), Add(Add(edge.start, edge.offset), before)});
    }
    AddCornerPatches(subEdges, reach, quads);
    return quads;
}

}  // namespace

// The variant without overlap: strips and patches meet exactly along their edges, while the
// extension of a room uses the overlapping one.
GS::Array<FloorQuad> FloorCore_SplitEdgesByOffsets(const GS::Array<FloorContourEdge>& edges,
                                                   const GS::Array<FloorCoreOffset>& offsets)
{
    return SplitEdges(edges, offsets, 0.0);
}

// Works on a copy of the list and keeps its order and length, so an index into the room's slabs
// stays valid afterwards.
bool FloorCore_Extend(OtdRoom& room)
{
    bool result = true;
    GS::Array<OtdSlab> pieces;
    for (const OtdSlab& slab : room.slabs) {
        if (!IsFloorPiece(slab)) {
            pieces.Push(slab);
            continue;
        }
        double top = 0.0;
        if (!OtdSlab_TopLevel(slab, top)) {
            pieces.Push(slab);
            result = false;
            continue;
        }
        // Computed anew for each piece, since the top decides which walls and openings count and
        // where a leaning wall is met.
        const GS::Array<FloorCoreOffset> offsets = FloorCore_Offsets(room, top);
        OtdSlab extended = slab;
        try {
            Geometry::MultiPolygon2D set = {slab.polygon};
            bool grown = false;
            for (const Geometry::Contour2D& contour : slab.polygon.contours) {
                for (const FloorQuad& quad : SplitEdges(ContourEdges(contour), offsets, Tiny)) {
                    // A quad may be degenerate or have its corners in either order, so it is
                    // regularised before it joins the union; nothing is added when no area
                    // remains.
                    const Geometry::MultiPolygon2D strip = Geometry::Regularize(QuadPolygon(quad));
                    if (strip.IsEmpty()) continue;
                    set.Append(strip);
                    grown = true;
                }
            }
            // The number of contours must stay the same, so strips that would close a hole are
            // refused and the piece keeps its old outline.
            if (grown && !UniteWithoutLoss(slab.polygon, set, true, extended.polygon)) result = false;
        } catch (const std::exception&) {
            extended = slab;
            result = false;
        }
        pieces.Push(extended);
    }
    // This second pass also covers ceilings and the floor pieces the first one passed over. A
    // polygon that would fall apart into several is left as it is, so each slab stays one piece.
    for (OtdSlab& piece : pieces) {
        if (!piece.enabled || (piece.draw.typeOtd != TypeOtd_Floor && piece.draw.typeOtd != TypeOtd_Ceil)) continue;
        try {
            const Geometry::MultiPolygon2D regular = Geometry::Regularize(Polygon_WithoutSpikes(piece.polygon));
            if (regular.GetSize() == 1) piece.polygon = regular[0];
        } catch (const std::exception&) {
            // A polygon the library cannot regularise is drawn as it is.
        }
    }
    room.slabs = pieces;
    return result;
}

bool OtdRoom_ApplyProfileFloors(OtdRoom& room, const Geometry::MultiPolygon2D& region)
{
    if (region.IsEmpty() && room.profileFloorSources.IsEmpty()) return true;
    try {
        GS::Array<OtdSlab> pieces;
        for (const OtdSlab& slab : room.slabs) {
            if (!IsFloorPiece(slab) || !IsFlat(slab)) {
                pieces.Push(slab);
                continue;
            }
            // Collects the area the floor must stay out of: the given region and, for each source,
            // what it occupies less what it frees.
            Geometry::MultiPolygon2D kept = region;
            Geometry::MultiPolygon2D extension;
            for (const ProfileFloorSource& source : room.profileFloorSources) {
                Geometry::MultiPolygon2D occupied, freed, reach;
                if (!ProfileFloorSource_Areas(source, room, slab, occupied, freed, reach)) return false;
                kept.Append(Geometry::Subtract(occupied, freed));
                extension.Append(reach);
            }
            const Geometry::MultiPolygon2D piece = {slab.polygon};
            // Nothing to add and nothing to cut: the piece is passed on without going through the
            // polygon operations.
            if (extension.IsEmpty() && (kept.IsEmpty() || Geometry::Intersect(piece, kept).IsEmpty())) {
                pieces.Push(slab);
                continue;
            }
            Geometry::MultiPolygon2D grown = piece;
            // Compared with the room's original pieces, not those already grown in this loop, so
            // the outcome does not depend on their order.
            if (!extension.IsEmpty()) grown.Append(Geometry::Subtract(extension, LevelFloors(room.slabs, slab.level)));
            grown.Append(kept);
            // The excluded area is first united with the floor and then cut out, so the result
            // ends along its outline. The cut may split the piece or leave nothing, in which case
            // it disappears from the room.
            const Geometry::MultiPolygon2D result =
                kept.IsEmpty() ? Geometry::Unify(grown) : Geometry::Subtract(Geometry::Unify(grown), kept);
            for (UIndex i = 0; i < result.GetSize(); ++i) {
                OtdSlab copy = slab;
                copy.polygon = result[i];
                // Only one piece may reuse the finishing element the original had.
                if (i > 0) copy.draw.otdGuid = APINULLGuid;
                pieces.Push(copy);
            }
        }
        room.slabs = pieces;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- slab sides ----

bool SlabSide_ProjectSegment(const SlabSideProjection& projection, const OtdWall& wall,
                             Geometry::MultiPolygon2D& polygons)
{
    // Maps the wall's face to a plane whose first axis runs along the projection's direction and
    // whose second is height. Results are appended only in the last step, so a refusal leaves the
    // caller's polygons unchanged.
    const Point2D delta{wall.x1 - wall.x0, wall.y1 - wall.y0};
    const double length = Length(delta);
    const double base = OtdWall_BaseHeight(wall);
    if (!std::isfinite(length) || length <= MinSize || !std::isfinite(wall.height) || wall.height <= MinSize)
        return false;
    if (!std::isfinite(base) || !std::isfinite(wall.slopeX) || !std::isfinite(wall.slopeY)) return false;

    const OtdWall& reference = projection.reference;
    const Point2D unit = Scale(delta, 1.0 / length);
    // Both senses along the direction are accepted; the sign is dealt with further down.
    if (std::fabs(Cross(unit, projection.direction)) > Tiny) return false;
    if (std::fabs(wall.slopeX - reference.slopeX) > Tiny || std::fabs(wall.slopeY - reference.slopeY) > Tiny)
        return false;
    const double f = Dot(Sub({wall.x0, wall.y0}, {reference.x0, reference.y0}), projection.direction);
    const Vec3 onFace = projection.facePoint(reference, projection.direction, f, base);
    // Being parallel with equal slopes is not enough: the wall's start must also lie on the
    // reference face, or a wall standing in front of it would be projected too.
    if (!Vec3_IsNear(onFace, {wall.x0, wall.y0, base})) return false;

    // A wall drawn against the direction has its positions mirrored. With f = 5, a length of 3 and
    // k = -1, the face spans 2 to 5 and an opening at position 1 is centred at 4.
    const double k = Dot(unit, projection.direction) < 0.0 ? -1.0 : 1.0;
    Geometry::Polygon2D rectangle;
    Polygon_Rectangle(rectangle, std::min(f, f + k * length), std::max(f, f + k * length), base, base + wall.height);
    Geometry::MultiPolygon2D cuts;
    for (const OtdOpening& opening : wall.openings) {
        if (!std::isfinite(opening.position) || !std::isfinite(opening.width) || !std::isfinite(opening.bottom) ||
            !std::isfinite(opening.height) || opening.width <= MinSize || opening.height <= MinSize)
            return false;
        const double centre = k * opening.position + f;
        Geometry::Polygon2D cut;
        Polygon_Rectangle(cut, centre - opening.width / 2.0, centre + opening.width / 2.0, opening.bottom,
                          opening.bottom + opening.height);
        cuts.Push(cut);
    }
    try {
        polygons.Append(cuts.IsEmpty() ? Geometry::MultiPolygon2D{rectangle} : Geometry::Subtract({rectangle}, cuts));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- skirtings ----

bool OtdRoom_BuildFloorSkirtings(const OtdRoom& room, GS::Array<OtdBeam>& skirtings)
{
    skirtings.Clear();
    for (UIndex i = 0; i < room.walls.GetSize(); ++i) {
        const OtdWall& wall = room.walls[i];
        if (!wall.valid || !wall.enabled || IsReveal(wall.draw.typeOtd)) continue;
        const double base = OtdWall_BaseHeight(wall);
        // Only walls standing on the room's level get a skirting. The negated form also skips a
        // base that is not a number.
        if (!(std::fabs(base - room.level) <= Tiny)) continue;
        const Point2D delta{wall.x1 - wall.x0, wall.y1 - wall.y0};
        const double length = Length(delta);
        if (!(length > MinSize)) continue;

        // Along the wall, from its start; the skirting's line lies MinSize above the floor.
        const Geometry::Box2DData box{0.0, base, length, base + wall.height};
        GS::Array<Geometry::Box2DData> openings;
        for (const OtdOpening& opening : wall.openings) {
            // The position is the opening's centre: 2 with a width of 0.9 blocks 1.55 to 2.45. On
            // a wall 4 long, a door there leaves two skirtings, 0 to 1.55 and 2.45 to 4.
            openings.Push({opening.position - opening.width / 2.0, opening.bottom,
                           opening.position + opening.width / 2.0, opening.bottom + opening.height});
        }
        GS::Array<AlongInterval> free;
        if (!Box_FreeIntervals(box, openings, MinSize, free)) return false;
        const Point2D unit = Scale(delta, 1.0 / length);
        for (const AlongInterval& interval : free) {
            OtdBeam skirting;
            const Point2D from = Add({wall.x0, wall.y0}, Scale(unit, interval.start));
            const Point2D to = Add({wall.x0, wall.y0}, Scale(unit, interval.end));
            skirting.x0 = from.x;
            skirting.y0 = from.y;
            skirting.z0 = base;
            skirting.x1 = to.x;
            skirting.y1 = to.y;
            skirting.z1 = base;
            skirting.story = wall.story;
            skirting.draw.baseGuid = wall.draw.baseGuid;
            skirting.draw.baseType = wall.draw.baseType;
            skirting.draw.typeOtd = TypeOtd_Skirting;
            skirting.text = room.skirtingType;
            // An index into room.walls with skipped walls counted, so it can be used directly to
            // find the wall again.
            skirting.wallIndex = static_cast<Int32>(i);
            skirtings.Push(skirting);
        }
    }
    return true;
}

}  // namespace Roombook
