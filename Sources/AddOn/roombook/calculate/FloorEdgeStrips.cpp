/*
 * Lays a beam along the straight edges of a room's floor pieces and then takes out doubled
 * stretches, first among the strips of one room and later between rooms. Both passes treat a strip
 * as the parameter range 0 to 1, cut from it what other strips run along, and turn the remaining
 * ranges back into shorter copies. The pass between rooms reads and rewrites the strips stored in
 * the room table, so those must be in place before it runs. Which room keeps a shared edge depends
 * on the table's iteration order.
 */
#include "roombook/calculate/FloorEdgeStrips.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "API/Elements.hpp"
#include "Definitions.hpp"
#include "roombook/calculate/Skirtings.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/PlanBoxes.hpp"

namespace Roombook {

namespace {

// Applied to raw edges and to what is left after cutting, so that cutting leaves no slivers
// behind.
constexpr double MinStripLength = 1e-4;  // in plan
// A length in plan units; the trimming code divides it by the strip's length before comparing
// parameters. For a strip 2 long it becomes 5e-7.
constexpr double LineTolerance = 1e-6;
// Strips that run along one another come within LineTolerance; the rest covers rounding.
constexpr double StripBoxMargin = 4 * LineTolerance;

// One strip of the whole table during the pass between rooms. The strip itself is not altered
// there; the outcome is held in the two last fields.
struct StripRef {
    OtdBeam strip;
    API_Guid zoneGuid;
    GS::Array<OtdBeam> replacements;  // empty: the strip stays as it is
    // Set when nothing long enough is left. It is needed beside the list because an empty list
    // alone means an unchanged strip.
    bool removed = false;
};

Vec3 StripStart(const OtdBeam& strip) { return Vec3{strip.x0, strip.y0, strip.z0}; }
// Not normalised: adding this vector once to the start gives the end, which is why parameters
// along a strip run from 0 to 1.
Vec3 StripDirection(const OtdBeam& strip)
{
    return Vec3{strip.x1 - strip.x0, strip.y1 - strip.y0, strip.z1 - strip.z0};
}

double PlanLength(const OtdBeam& strip) { return std::hypot(strip.x1 - strip.x0, strip.y1 - strip.y0); }

// A copy of the strip on [t0, t1] of its own parameter.
OtdBeam Strip_Part(const OtdBeam& strip, double t0, double t1)
{
    const Vec3 start = StripStart(strip);
    const Vec3 d = StripDirection(strip);
    // Story, drawing data and piece index come along with the copy; only the two ends change.
    OtdBeam part = strip;
    part.x0 = start.x + t0 * d.x;
    part.y0 = start.y + t0 * d.y;
    part.z0 = start.z + t0 * d.z;
    part.x1 = start.x + t1 * d.x;
    part.y1 = start.y + t1 * d.y;
    part.z1 = start.z + t1 * d.z;
    return part;
}

// Takes the stretch `other` runs along on the strip's line out of the strip's intervals;
// nothing when `other` does not lie on that line.
void Intervals_RemoveStrip(GS::Array<ParamInterval>& intervals, const OtdBeam& strip, const OtdBeam& other,
                           double tolerance)
{
    const Vec3 start = StripStart(strip);
    const Vec3 d = StripDirection(strip);
    double t0 = 0.0, t1 = 0.0;
    if (!Line_ProjectPoint(start, d, StripStart(other), t0)) return;
    if (!Line_ProjectPoint(start, d, Vec3{other.x1, other.y1, other.z1}, t1)) return;
    // The other strip may run the opposite way, so its parameters are ordered first. On a strip
    // from x = 0 to 4, another from 3 to 1 projects to 0.75 and 0.25, and the range 0.25 to 0.75
    // is removed.
    ParamIntervals_Remove(intervals, std::min(t0, t1), std::max(t0, t1), tolerance);
}

// Null when the entry is absent, is not a beam or carries another name. The caller takes that as a
// run without strips, not as a failure.
const MatarialToFavorite* StripFavorite(const FavoriteTable& favorites)
{
    const MatarialToFavorite* entry = favorites.GetPtr(Finish::FavoriteFloorEdgeStrip);
    if (entry == nullptr || entry->type != API_BeamID || entry->name != Finish::FavoriteFloorEdgeStrip) return nullptr;
    return entry;
}

const Geometry::ContourArc* ArcOfEdge(const Geometry::Contour2D& contour, UIndex edge)
{
    for (const Geometry::ContourArc& arc : contour.arcs)
        if (arc.begIndex == edge) return &arc;
    return nullptr;
}

// One strip along every straight edge of the piece, on its finished surface.
bool AddPieceStrips(const OtdSlab& piece, Int32 pieceIndex, const MatarialToFavorite& favorite,
                    GS::Array<OtdBeam>& strips)
{
    double h = 0.0;
    if (!OtdSlab_FinishPlaneZ(piece, h) || !std::isfinite(piece.x0) || !std::isfinite(piece.y0)) return false;
    // Height of the finished plane at a plan point, where h is its height at the piece's reference
    // point. With h = 0.1 and slopeX = 0.02, a point 3 further along x lies at 0.16.
    const auto zAt = [&](const Geometry::Point2D& p) {
        return (p.x - piece.x0) * piece.slopeX + h + (p.y - piece.y0) * piece.slopeY;
    };
    for (const Geometry::Contour2D& contour : piece.polygon.contours) {
        const UIndex count = contour.vertices.GetSize();
        for (UIndex k = 0; k < count; ++k) {
            // An arc entry with angle 0 still counts as a straight edge, while an angle that is
            // not finite fails the whole piece.
            if (const Geometry::ContourArc* arc = ArcOfEdge(contour, k)) {
                if (!std::isfinite(arc->arcAngle)) return false;
                if (arc->arcAngle != 0.0) continue;
            }
            const Geometry::Point2D& p = contour.vertices[k];
            const Geometry::Point2D& q = contour.vertices[(k + 1) % count];
            OtdBeam strip;
            strip.x0 = p.x;
            strip.y0 = p.y;
            strip.z0 = zAt(p);
            strip.x1 = q.x;
            strip.y1 = q.y;
            strip.z1 = zAt(q);
            strip.story = piece.story;
            strip.draw.baseGuid = piece.draw.baseGuid;
            strip.draw.baseType = piece.draw.baseType;
            strip.draw.typeOtd = TypeOtd_Floor;
            strip.draw.favoriteType = API_BeamID;
            strip.draw.favorite = favorite;
            strip.wallIndex = -1;
            strip.slabIndex = pieceIndex;
            // Must come before the length test: a NaN length compares false with the minimum and
            // the strip would be pushed.
            if (!std::isfinite(Vec3_Length(StripDirection(strip)))) return false;
            if (PlanLength(strip) < MinStripLength) continue;
            strips.Push(strip);
        }
    }
    return true;
}

// Drops from each strip what an earlier strip runs along, and the edges two pieces share (their
// strips run opposite ways), in both of them.
bool RemoveOverlapsInRoom(const GS::Array<OtdBeam>& built, GS::Array<OtdBeam>& strips)
{
    // Each strip is weighed against the untrimmed list, not against the results so far. That is
    // what lets an edge shared by two pieces vanish from both: neither strip's removal hides it
    // from the other.
    for (UIndex j = 0; j < built.GetSize(); ++j) {
        const OtdBeam& strip = built[j];
        const Vec3 d = StripDirection(strip);
        const double lengthSquared = Vec3_Dot(d, d);
        if (!std::isfinite(lengthSquared) || !(lengthSquared > 0.0)) return false;
        const double tolerance = LineTolerance / std::sqrt(lengthSquared);
        GS::Array<ParamInterval> intervals = {ParamInterval{0.0, 1.0}};
        for (UIndex k = 0; k < built.GetSize() && !intervals.IsEmpty(); ++k) {
            if (k == j) continue;
            // A later strip running the same way is ignored here, since it gives up the common
            // stretch when its own turn comes; otherwise both would lose it.
            if (k > j && Vec3_Dot(StripDirection(built[k]), d) >= 0.0) continue;
            Intervals_RemoveStrip(intervals, strip, built[k], tolerance);
        }
        for (const ParamInterval& interval : intervals) {
            const OtdBeam part = Strip_Part(strip, interval.a, interval.b);
            if (PlanLength(part) >= MinStripLength) strips.Push(part);
        }
    }
    return true;
}

bool PrepareStrips(const OtdRoom& room, const MatarialToFavorite& favorite, GS::Array<OtdBeam>& strips)
{
    // Strips of all pieces are gathered before any trimming, because overlaps between pieces show
    // only in the complete list.
    GS::Array<OtdBeam> built;
    for (UIndex i = 0; i < room.slabs.GetSize(); ++i) {
        const OtdSlab& piece = room.slabs[i];
        if (!piece.enabled || piece.draw.typeOtd != TypeOtd_Floor || Geometry::IsEmpty(piece.polygon)) continue;
        if (!AddPieceStrips(piece, static_cast<Int32>(i), favorite, built)) return false;
    }
    return RemoveOverlapsInRoom(built, strips);
}

// What of the ref's strip is left by the strips of other zones met before it; `earlier` holds,
// ascending, every index below j whose strip may run along it.
void StripRef_Trim(GS::Array<StripRef>& refs, UIndex j, const std::vector<UIndex>& earlier)
{
    StripRef& ref = refs[j];
    const Vec3 d = StripDirection(ref.strip);
    const double lengthSquared = Vec3_Dot(d, d);
    if (!std::isfinite(lengthSquared) || !(lengthSquared > 0.0)) return;
    const double tolerance = LineTolerance / std::sqrt(lengthSquared);
    GS::Array<ParamInterval> intervals = {ParamInterval{0.0, 1.0}};
    for (const UIndex h : earlier) {
        if (h >= j || intervals.IsEmpty()) break;
        // Strips of the same zone were already weighed against each other when the room was
        // prepared. A removed strip no longer takes anything away, but a shortened one still
        // counts with its full original extent.
        if (refs[h].removed || refs[h].zoneGuid == ref.zoneGuid) continue;
        Intervals_RemoveStrip(intervals, ref.strip, refs[h].strip, tolerance);
    }
    // The full range is left, so the strip keeps its exact original ends instead of recomputed
    // ones.
    if (intervals.GetSize() == 1 && intervals[0].a <= tolerance && intervals[0].b >= 1.0 - tolerance) return;
    for (const ParamInterval& interval : intervals) {
        const OtdBeam part = Strip_Part(ref.strip, interval.a, interval.b);
        if (PlanLength(part) >= MinStripLength) ref.replacements.Push(part);
    }
    ref.removed = ref.replacements.IsEmpty();
}

}  // namespace

bool FloorEdgeStrips_Prepare(const OtdRoom& room, const FavoriteTable& favorites, GS::Array<OtdBeam>& strips)
{
    // Cleared first and filled only at the end, so a failure or an exception halfway leaves the
    // caller with an empty list.
    strips.Clear();
    if (!room.collected || !room.hasFloor || !room.createFloor) return true;
    const MatarialToFavorite* favorite = StripFavorite(favorites);
    if (favorite == nullptr) return true;
    GS::Array<OtdBeam> result;
    try {
        if (!PrepareStrips(room, *favorite, result)) return false;
    } catch (const std::exception&) {
        return false;
    }
    strips = result;
    return true;
}

void FloorEdgeStrips_Deduplicate(GS::HashTable<API_Guid, OtdRoom>& rooms, bool prefilter)
{
    GS::Array<StripRef> refs;
    for (const auto& entry : rooms) {
        for (const OtdBeam& strip : entry.value.floorEdgeStrips) {
            StripRef ref;
            ref.strip = strip;
            ref.zoneGuid = entry.key;
            refs.Push(ref);
        }
    }
    if (refs.GetSize() < 2) return;
    std::vector<PlanBox> boxes;
    for (const StripRef& ref : refs) {
        const OtdBeam& s = ref.strip;
        const PlanBox box = PlanBox_Grown(PlanBox_OfSegment(s.x0, s.y0, s.x1, s.y1), StripBoxMargin);
        boxes.push_back(prefilter ? box : PlanBox());
    }
    const PlanBoxIndex index = PlanBoxIndex_Build(boxes);
    // Has to run in ascending order, because trimming a strip reads the removed flags of those
    // before it. The first strip has nothing earlier to yield to.
    for (UIndex j = 1; j < refs.GetSize(); ++j) StripRef_Trim(refs, j, PlanBoxIndex_Find(index, boxes[j]));

    // Counts through the refs in step with a second walk over the same unchanged table, so each
    // ref meets its own strip again. It advances in the loop header and therefore also past
    // removed strips.
    UIndex next = 0;
    for (auto& entry : rooms) {
        GS::Array<OtdBeam> strips;
        for (UIndex i = 0; i < entry.value.floorEdgeStrips.GetSize(); ++i, ++next) {
            const StripRef& ref = refs[next];
            if (ref.removed) continue;
            if (ref.replacements.IsEmpty()) {
                strips.Push(ref.strip);
            } else {
                for (const OtdBeam& part : ref.replacements) strips.Push(part);
            }
        }
        entry.value.floorEdgeStrips = strips;
    }
}

}  // namespace Roombook
