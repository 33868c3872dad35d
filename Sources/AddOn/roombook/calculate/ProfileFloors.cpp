/*
 * Turns a wall profile, cut horizontally at floor level, into plan areas. The cut gives intervals
 * across the wall, which become quadrilaterals over the stretches of its length that openings
 * leave free. FloorOpening_ToPolygons does this for bare profile polygons.
 * ProfileFloorSource_Areas does it for layered components and also examines both faces of a solid
 * stretch: ProfileFace_FinishDepth tells how far the finish goes in, and Face_AddAreas whether the
 * room borders that face. Quadrilaterals are gathered first and united last, so a failure leaves
 * the output regions empty.
 */
#include "roombook/calculate/ProfileFloors.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/ProfileWalls.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/WallPartClipping.hpp"

namespace Roombook {

namespace {

constexpr double ProfileTolerance = 1e-8;
constexpr double PlanTolerance = 1e-6;
constexpr Int16 CoreStructure = 2;

bool IsFinite(double value) { return std::isfinite(value); }

// The index is used unchecked, so callers must have dropped intervals with an unknown component
// before asking.
bool StopsFinish(const GS::Array<ProfileWallComponent>& components, Int32 index)
{
    const ProfileWallComponent& component = components[index];
    return !component.floorFinish || component.layer.structureType == CoreStructure;
}

// The along-intervals of [0, length] left after removing every stretch.
GS::Array<AlongInterval> Intervals_Remove(GS::Array<AlongInterval> intervals, double from, double to)
{
    GS::Array<AlongInterval> left;
    for (const AlongInterval& interval : intervals) {
        // A stretch that merely touches an interval leaves it whole, as does one whose ends the
        // caller's clamping has reversed because the opening lies beyond the wall. Removing 2 to 3
        // from 0 to 5 leaves 0 to 2 and 3 to 5.
        if (!(from < interval.end && to > interval.start)) {
            left.Push(interval);
            continue;
        }
        if (from > interval.start) left.Push({interval.start, from});
        if (to < interval.end) left.Push({to, interval.end});
    }
    return left;
}

}  // namespace

// The depth is a profile coordinate, not a thickness. With side true the material is followed from
// x towards smaller values, otherwise towards larger ones. For a face at 0, side false, a finish
// from 0 to 0.02 and a core from 0.02 to 0.22, the walk passes the finish, meets the core and
// returns 0.02.
bool ProfileFace_FinishDepth(const GS::Array<ProfileWallComponent>& components,
                             const GS::Array<ProfileLayerInterval>& intervals, double x, bool side, double& depth)
{
    // Dropping unknown components after the stable sort keeps the others' order.
    GS::Array<ProfileLayerInterval> material;
    for (const ProfileLayerInterval& interval : ProfileIntervals_FromFace(intervals, x, side))
        if (interval.component >= 0 && static_cast<UIndex>(interval.component) < components.GetSize())
            material.Push(interval);
    // The end is clamped to the face, so material that begins outside x counts from x onwards.
    const auto nearEnd = [&](const ProfileLayerInterval& interval) {
        return side ? std::min(x, interval.end) : std::max(x, interval.start);
    };

    double c = x;
    for (const ProfileLayerInterval& interval : material) {
        const double e = nearEnd(interval);
        // A gap wider than the tolerance ends the walk, so a core behind an air space is not taken
        // as the stop of this run.
        if (side ? e < c - ProfileTolerance : e > c + ProfileTolerance) break;
        if (StopsFinish(components, interval.component)) {
            depth = e;
            return true;
        }
        // Keeps the furthest reach so far. A short interval overlapped by a longer one must not
        // pull it back, or the next interval would seem to follow a gap.
        c = side ? std::min(c, interval.start) : std::max(c, interval.end);
    }

    // No stop in the contiguous run: half way to the nearest edge of material met from the face,
    // or a stop nearer to the face than that.
    bool found = false;
    double edge = x;
    bool kept = false;
    double keptEnd = x;
    for (const ProfileLayerInterval& interval : material) {
        found = true;
        edge = side ? std::max(edge, interval.end) : std::min(edge, interval.start);
        if (!StopsFinish(components, interval.component)) continue;
        const double e = nearEnd(interval);
        if (!kept || std::fabs(e - x) < std::fabs(keptEnd - x)) keptEnd = e;
        kept = true;
    }
    depth = (edge + x) / 2.0;
    if (kept && (side ? keptEnd > depth : keptEnd < depth)) depth = keptEnd;
    return found;
}

bool FloorOpening_ToPolygons(const Geometry::MultiPolygon2D& body, const API_Element& wall, double baseLevel,
                             double cutLevel, const GS::Array<OtdOpening>& openings,
                             Geometry::MultiPolygon2D& region)
{
    region.Clear();
    // The quadrilaterals are laid along one straight axis, so log walls and walls with an arc
    // angle are refused rather than approximated.
    if (wall.wall.logWall || !IsFinite(wall.wall.angle) || std::fabs(wall.wall.angle) > PlanTolerance) return false;
    WallAxis axis;
    if (!WallAxis_FromWall(wall.wall, axis)) return false;
    // Profile heights count from the wall's base: a cut at 3.0 over a base of 2.75 slices the
    // profile at 0.25.
    const double y = cutLevel - baseLevel;
    if (!IsFinite(y)) return false;

    GS::Array<AlongInterval> along = {{0.0, axis.length}};
    for (const OtdOpening& opening : openings) {
        const double top = opening.bottom + opening.height;
        if (!IsFinite(opening.bottom) || !IsFinite(opening.height) || !IsFinite(opening.width) ||
            !IsFinite(opening.position) || !IsFinite(top))
            return false;
        if (opening.height <= PlanTolerance || opening.width <= PlanTolerance) continue;
        // The opening must span the cut level to interrupt the wall. At a cut of 3.0 a door from
        // 3.0 to 5.1 does, while a window starting at 3.9 does not, and neither does an opening
        // whose top ends at 3.0.
        if (!(opening.bottom <= cutLevel + PlanTolerance && top > cutLevel + PlanTolerance)) continue;
        along = Intervals_Remove(along, std::max(0.0, opening.position - opening.width / 2.0),
                                 std::min(axis.length, opening.position + opening.width / 2.0));
    }

    Geometry::MultiPolygon2D quads;
    for (const Geometry::Polygon2D& polygon : body) {
        // A concave polygon can be crossed several times, and each crossing becomes its own strip,
        // so hollows in the profile stay open.
        const GS::Array<Geometry::Sector> pieces = Geometry::IntersectLine(polygon, {0.0, y}, {1.0, 0.0});
        for (const Geometry::Sector& piece : pieces) {
            const double xa = std::min(piece.c1.x, piece.c2.x);
            const double xb = std::max(piece.c1.x, piece.c2.x);
            if (!IsFinite(xa) || !IsFinite(xb)) return false;
            if (xb - xa <= PlanTolerance) continue;
            for (const AlongInterval& interval : along)
                if (interval.end - interval.start > PlanTolerance)
                    quads.Push(WallAxis_Quad(axis, interval.start, interval.end, xa, xb));
        }
    }
    try {
        region = Geometry::Unify(quads);
    } catch (const GS::GSException&) {
        region.Clear();
        return false;
    }
    return true;
}

// Finds the parts of the box's x range that the others leave uncovered at one height. minLength
// serves twice: as the height of that probe above yMin and as the length a free or covered part
// must exceed to count. An invalid box among the others fails the call with the output empty.
bool Box_FreeIntervals(const Geometry::Box2DData& box, const GS::Array<Geometry::Box2DData>& others,
                       double minLength, GS::Array<AlongInterval>& intervals)
{
    intervals.Clear();
    if (!IsFinite(minLength) || minLength < 0.0 || !Box_IsValid(box)) return false;
    const double y = box.yMin + minLength;
    std::vector<AlongInterval> overlaps;
    for (const Geometry::Box2DData& other : others) {
        if (!Box_IsValid(other)) return false;
        // The half-open range keeps two boxes stacked on a shared edge from both counting at that
        // height.
        if (!(other.yMin <= y && y < other.yMax)) continue;
        const AlongInterval overlap{std::max(box.xMin, other.xMin), std::min(box.xMax, other.xMax)};
        if (overlap.end - overlap.start > minLength) overlaps.push_back(overlap);
    }
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const AlongInterval& a, const AlongInterval& b) { return a.start < b.start; });
    GS::Array<AlongInterval> free;
    double current = box.xMin;
    // The sweep relies on the sort by start. With a box from 0 to 5 and overlaps 1 to 2 and 1.5 to
    // 3, it emits 0 to 1, moves to 2 and then 3, and the rest after the loop gives 3 to 5. Taking
    // the maximum keeps a nested overlap from moving the position back.
    for (const AlongInterval& overlap : overlaps) {
        if (overlap.start - current > minLength) free.Push({current, overlap.start});
        current = std::max(current, overlap.end);
    }
    if (box.xMax - current > minLength) free.Push({current, box.xMax});
    intervals = free;
    return true;
}

namespace {

// Solid stretches of the profile at floor level, merged in the order the cut gives them.
GS::Array<AlongInterval> Intervals_MergeSolid(const GS::Array<ProfileLayerInterval>& intervals)
{
    GS::Array<AlongInterval> stretches;
    for (const ProfileLayerInterval& interval : intervals) {
        // Expects the intervals in ascending order of start. Layers 0 to 0.02 and 0.02 to 0.22
        // become one stretch 0 to 0.22, so its ends are true faces of the solid and not joints
        // between layers.
        if (!stretches.IsEmpty() && interval.start <= stretches.GetLast().end + ProfileTolerance) {
            AlongInterval& last = stretches[stretches.GetSize() - 1];
            last.end = std::max(last.end, interval.end);
            continue;
        }
        stretches.Push({interval.start, interval.end});
    }
    return stretches;
}

// Cuts the polygon with a line parallel to the wall at the given offset and returns the pieces as
// positions along the wall. The boundary argument decides whether a line running on the polygon's
// outline counts. No piece is still a success; false means the geometry call threw.
bool Polygon_CutAlong(const Geometry::Polygon2D& polygon, const WallAxis& axis, double offset, double from, double to,
                      Int32 boundary, GS::Array<AlongInterval>& pieces)
{
    pieces.Clear();
    GS::Array<Geometry::Sector> sectors;
    try {
        sectors = Geometry::IntersectSegment(
            polygon, {WallAxis_Point(axis, from, offset), WallAxis_Point(axis, to, offset)}, boundary);
    } catch (const GS::GSException&) {
        return false;
    }
    for (const Geometry::Sector& sector : sectors) {
        // A sector may run against the axis, so its ends are ordered before they are used as an
        // interval.
        const double a = WallAxis_Along(axis, sector.c1);
        const double b = WallAxis_Along(axis, sector.c2);
        pieces.Push({std::min(a, b), std::max(a, b)});
    }
    return true;
}

// Zero when v lies within a to b, which needs a not above b.
double Interval_Distance(double v, double a, double b) { return v < a ? a - v : v > b ? v - b : 0.0; }

// Holds references to the locals and arguments of ProfileFloorSource_Areas, so it must not outlive
// that call.
struct FaceContext {
    const ProfileFloorSource& source;
    const OtdRoom& zone;
    const OtdSlab& floor;
    const WallAxis& axis;
    const GS::Array<AlongInterval>& stretches;
    const GS::Array<Geometry::Box2DData>& free;
    double extent;  // beyond the profile's x range
};

// The freed and extension quadrilaterals of one face for one clipped strip piece and one wall
// part of the zone. False only when a cut fails.
bool Face_AddAreas(const FaceContext& c, double face, bool side, double depth, double p, double q,
                   const Geometry::Sector& edge, Geometry::MultiPolygon2D& freed, Geometry::MultiPolygon2D& extension)
{
    const double a = WallAxis_Along(c.axis, edge.c1), b = WallAxis_Along(c.axis, edge.c2);
    const double r = WallAxis_Across(c.axis, edge.c1);
    // The common stretch of room edge, clipped piece and wall length. An edge from 0.5 to 4 and a
    // piece from 4.2 to 1 on a wall of length 5 give 1 to 4.
    const double lo = std::max(0.0, std::max(std::min(a, b), std::min(p, q)));
    const double hi = std::min(c.axis.length, std::min(std::max(a, b), std::max(p, q)));
    // An edge whose ends differ in offset does not run parallel to the wall, and r could not stand
    // for all of it. True here means nothing to add; false is kept for failed cuts.
    if (!(hi - lo > PlanTolerance) || !(std::fabs(WallAxis_Across(c.axis, edge.c2) - r) <= PlanTolerance)) return true;

    const Geometry::Polygon2D& zonePolygon = c.zone.zoneSlab.polygon;
    const Geometry::Box2DData box = Geometry::GetBoundBox(zonePolygon);
    // The probe across the wall must pass right through the room, so it reaches at least 1 beyond
    // the furthest corner of the room's bounding box.
    double u = c.extent;
    for (const Geometry::Point2D& corner : Box_Corners(box))
        u = std::max(u, std::fabs(WallAxis_Across(c.axis, corner)) + 1.0);
    GS::Array<Geometry::Sector> probe;
    try {
        const double middle = (lo + hi) / 2.0;
        probe = Geometry::IntersectSegment(
            zonePolygon, {WallAxis_Point(c.axis, middle, -u), WallAxis_Point(c.axis, middle, u)},
            Geometry::Boundary_Excluded);
    } catch (const GS::GSException&) {
        return false;
    }
    Int32 containing = 0;
    double zoneA = 0.0, zoneB = 0.0;
    for (const Geometry::Sector& piece : probe) {
        const double x0 = WallAxis_Across(c.axis, piece.c1), x1 = WallAxis_Across(c.axis, piece.c2);
        const double pa = std::min(x0, x1), pb = std::max(x0, x1);
        if (!(pa - PlanTolerance <= r && r <= pb + PlanTolerance)) continue;
        ++containing;
        zoneA = pa;
        zoneB = pb;
    }
    // The room's extent across the wall is usable when exactly one probed piece contains the edge.
    // With none or several it is not clear on which side of the edge the room lies.
    if (containing != 1) return true;

    double nearest = INFINITY;
    for (const AlongInterval& stretch : c.stretches)
        nearest = std::min({nearest, Interval_Distance(stretch.start, zoneA, zoneB),
                            Interval_Distance(stretch.end, zoneA, zoneB)});
    // Keeps a face that is as near to the room as any end of the solid stretches. With a stretch
    // from 0 to 0.3 and a room from 0.3 to 4, the face at 0.3 has distance 0 and passes, while the
    // face at 0 has distance 0.3 and is dropped.
    if (!(Interval_Distance(face, zoneA, zoneB) <= nearest + ProfileTolerance)) return true;
    for (const AlongInterval& stretch : c.stretches) {
        const double farEnd = side ? stretch.start : stretch.end;
        // If the opposite end of a stretch is just as near, as when the room covers the wall's
        // whole thickness, the room does not lie clearly before this face and nothing is added.
        if (Interval_Distance(farEnd, zoneA, zoneB) <= nearest + ProfileTolerance) return true;
    }
    const bool zoneSide = side ? r >= depth - ProfileTolerance : r <= depth + ProfileTolerance;
    if (!zoneSide || !(std::fabs(r - depth) > ProfileTolerance)) return true;
    // The quadrilateral runs from the finish depth out to the face or the room edge, whichever
    // lies further out. With side true, depth 0.28, face 0.3 and edge 0.35 it covers 0.28 to 0.35,
    // leaving no gap between them.
    const double y = side ? std::max(face, r) : std::min(face, r);

    GS::Array<AlongInterval> inside;
    // The line lies at the offset of a room edge and may run along the polygon's outline, so the
    // boundary has to be included for it to be found.
    if (!Polygon_CutAlong(zonePolygon, c.axis, r, lo, hi, Geometry::Boundary_Included, inside)) return false;
    for (const AlongInterval& piece : inside) {
        for (const Geometry::Box2DData& interval : c.free) {
            const double q0 = std::max(interval.xMin, piece.start), q1 = std::min(interval.xMax, piece.end);
            if (!(q1 - q0 > PlanTolerance)) continue;
            freed.Push(WallAxis_Quad(c.axis, q0, q1, y, depth));
            GS::Array<AlongInterval> onFloor;
            // The freed area needs the room alone, but the extension also needs this floor piece
            // to be present along the same line. A floor that ends earlier along the wall grows
            // just over its own stretch.
            if (!Polygon_CutAlong(c.floor.polygon, c.axis, r, q0, q1, Geometry::Boundary_Included, onFloor))
                return false;
            for (const AlongInterval& f : onFloor)
                if (f.end - f.start > PlanTolerance) extension.Push(WallAxis_Quad(c.axis, f.start, f.end, y, depth));
        }
    }
    return true;
}

}  // namespace

// Occupied is the solid footprint outside the openings, freed the part between finish depth and
// face or room edge, and extension the share of freed that this floor piece borders. Success may
// leave them empty.
bool ProfileFloorSource_Areas(const ProfileFloorSource& source, const OtdRoom& zone, const OtdSlab& floor,
                              Geometry::MultiPolygon2D& occupied, Geometry::MultiPolygon2D& freed,
                              Geometry::MultiPolygon2D& extension)
{
    occupied.Clear();
    freed.Clear();
    extension.Clear();
    const API_WallType& w = source.wall.wall;
    WallAxis axis;
    if (!WallAxis_FromWall(w, axis)) return false;
    const double f = zone.level - source.baseLevel;
    if (!IsFinite(f) || source.components.IsEmpty()) return false;

    double xmin = INFINITY, xmax = -INFINITY;
    for (const ProfileWallComponent& component : source.components) {
        for (const Geometry::Polygon2D& polygon : component.polygon) {
            const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
            xmin = std::min(xmin, box.xMin);
            xmax = std::max(xmax, box.xMax);
        }
    }
    // Without a polygon in the components the limits stay infinite, and the source is refused
    // here.
    if (!IsFinite(xmin) || !IsFinite(xmax)) return false;

    GS::Array<ProfileLayerInterval> intervals;
    // The margin of 1 on both sides lets the cut start and end outside the solid, so the outermost
    // faces are not clipped.
    if (!ProfileComponents_CutAtLevel(source.components, f, xmin - 1.0, xmax + 1.0, intervals, ProfileCut_Polygon))
        return false;
    const GS::Array<AlongInterval> stretches = Intervals_MergeSolid(intervals);

    GS::Array<Geometry::Box2DData> floorBoxes;
    for (const OtdOpening& opening : source.openings) {
        const double bottom = opening.lower + source.baseLevel;
        if (!IsFinite(opening.position) || !IsFinite(opening.width) || !IsFinite(opening.height) ||
            !IsFinite(bottom) || !(opening.width > 0.0) || !(opening.height > 0.0))
            return false;
        // Probing just above the floor's own level counts a door whose sill is level with the
        // floor and leaves out an opening whose head ends there.
        const double probe = floor.level + PlanTolerance;
        if (bottom <= probe && bottom + opening.height > probe)
            floorBoxes.Push(
                {opening.position - opening.width / 2.0, 0.0, opening.position + opening.width / 2.0, 1.0});
    }
    GS::Array<Geometry::Box2DData> free;
    // Positions along the wall are handled as boxes of height 1, so box subtraction does the
    // interval work. A door at 2 with width 1 in a wall of length 5 leaves 0 to 1.5 and 2.5 to 5.
    if (!Box_SubtractAll({0.0, 0.0, axis.length, 1.0}, floorBoxes, free)) return false;

    const API_Guid wallGuid = source.wall.header.guid;
    Geometry::MultiPolygon2D occupiedQuads, freedQuads, extensionQuads;
    for (const AlongInterval& stretch : stretches)
        for (const Geometry::Box2DData& interval : free)
            occupiedQuads.Push(WallAxis_Quad(axis, interval.xMin, interval.xMax, stretch.start, stretch.end));

    bool named = false;
    // A wall that none of the room's wall parts names still yields its occupied area, but its
    // faces are skipped and freed and extension stay empty.
    for (const RoomWallPart& part : zone.wallParts) named = named || part.guid == wallGuid;
    const double extent = std::max(std::fabs(xmin), std::fabs(xmax)) + 1.0;
    const FaceContext context{source, zone, floor, axis, stretches, free, extent};
    for (const AlongInterval& stretch : named ? stretches : GS::Array<AlongInterval>()) {
        for (const bool side : {false, true}) {
            const double face = side ? stretch.end : stretch.start;
            double depth = 0.0;
            if (!ProfileFace_FinishDepth(source.components, intervals, face, side, depth)) continue;
            OtdWall strip;
            // The strip runs forwards on the far face and backwards on the near one, so the
            // outside of the wall is on the same hand of both. Swapping the ends would turn the
            // strip's facing round for the clipping.
            const Geometry::Point2D from = WallAxis_Point(axis, side ? 0.0 : axis.length, face);
            const Geometry::Point2D to = WallAxis_Point(axis, side ? axis.length : 0.0, face);
            strip.x0 = from.x;
            strip.y0 = from.y;
            strip.x1 = to.x;
            strip.y1 = to.y;
            strip.z0 = strip.z1 = floor.level;
            strip.height = 1.0;
            strip.draw.baseGuid = wallGuid;
            strip.draw.baseType = 1;
            strip.fromSurface = true;
            const GS::Array<OtdWall> pieces = OtdWall_ClipToWallParts(
                strip, {w.begC.x, w.begC.y}, {w.endC.x, w.endC.y}, zone.wallParts, zone.outlineEdges, zone.level,
                zone.walls, true);
            for (const OtdWall& piece : pieces) {
                const double p = WallAxis_Along(axis, {piece.x0, piece.y0});
                const double q = WallAxis_Along(axis, {piece.x1, piece.y1});
                for (const RoomWallPart& part : zone.wallParts) {
                    // roomEdge counts from 1, hence the subtraction below; zero or a number past
                    // the outline is passed over. A piece is tried against every part of this
                    // wall, and Face_AddAreas drops pairs that do not overlap.
                    if (part.guid != wallGuid || part.roomEdge < 1 ||
                        static_cast<USize>(part.roomEdge) > zone.outlineEdges.GetSize())
                        continue;
                    if (!Face_AddAreas(context, face, side, depth, p, q, zone.outlineEdges[part.roomEdge - 1],
                                       freedQuads, extensionQuads))
                        return false;
                }
            }
        }
    }
    // The three regions belong together, so if one union throws, those already computed are
    // cleared too.
    try {
        occupied = Geometry::Unify(occupiedQuads);
        freed = Geometry::Unify(freedQuads);
        extension = Geometry::Unify(extensionQuads);
    } catch (const GS::GSException&) {
        occupied.Clear();
        freed.Clear();
        extension.Clear();
        return false;
    }
    return true;
}

}  // namespace Roombook
