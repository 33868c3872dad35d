/*
 * Cuts a room's horizontal ceilings where walls stand through them. Discovery lists the walls
 * once, may narrow them with an index of plan boxes, and passes them to the collection, which
 * keeps each wall whose section at a ceiling's level overlaps that ceiling. The united sections
 * are then subtracted from the ceilings. The list, the index and completed wall sources stay in
 * the discovery object for the next room. A wall that cannot be read or sectioned fails the room
 * rather than being skipped, and the room's slabs are replaced only at the very end.
 */
#include "roombook/calculate/CeilingWalls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Reporter.hpp"
#include "VectorImage/ProfileVectorImage.hpp"
#include "roombook/calculate/ProfileFloors.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

const char* const DiscoveryFunction = "Ceiling wall discovery";
const char* const SectionFunction = "Ceiling wall section";

// Unlike the wall list, this filter does not ask for a visible layer, so an opening on a hidden
// layer still counts against its wall.
constexpr Int32 GenericOpeningFilter = APIFilt_VisibleByRenovation;
constexpr API_ElemFilterFlags WallListFilter =
    static_cast<API_ElemFilterFlags>(APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation);

bool IsFinite(double value) { return std::isfinite(value); }

bool IsCeiling(const OtdSlab& slab) { return slab.enabled && slab.draw.typeOtd == TypeOtd_Ceil; }

bool HasHorizontalCeiling(const OtdRoom& room)
{
    for (const OtdSlab& slab : room.slabs)
        if (OtdSlab_IsHorizontalCeiling(slab)) return true;
    return false;
}

// The level is left untouched when no story has the index, so callers must test the result first.
bool StoryLevelOf(const GS::Array<Story>& stories, short index, double& level)
{
    for (const Story& story : stories) {
        if (story.index != index) continue;
        level = story.level;
        return true;
    }
    return false;
}

bool IsProfileWall(const API_Element& wall) { return wall.wall.modelElemStructureType == API_ProfileStructure; }

// ---- reading a wall ----

bool ReadSource(const API_Guid& guid, RoomBookContext& context, CeilingWallSource& source)
{
    const ElementRead read = ReadCache_GetElement(guid, &context.readCache);
    if (read.errorCode != NoError || read.element.header.type.typeID != API_WallID) return false;
    double storyLevel = 0.0;
    if (!StoryLevelOf(context.stories, read.element.header.floorInd, storyLevel)) return false;
    // Starts from a blank source, so no body or openings of an earlier wall can remain.
    source = CeilingWallSource();
    source.wall = read.element;
    // Heights are absolute from here on, on the scale slab levels are compared with: a story at
    // 3.0 and a bottom offset of -0.2 give a base of 2.8.
    source.baseLevel = storyLevel + read.element.wall.bottomOffset;
    return IsFinite(source.baseLevel);
}

// Every hatch of the drawn profile as polygons of the body.
bool ReadBody(CeilingWallSource& source)
{
    API_ElementMemo memo;
    // Failures are carried in a flag instead of returning early, so that the memo is disposed of
    // on each of these paths.
    bool ok = ACAPI_Element_GetMemo(source.wall.header.guid, &memo, APIMemoMask_CustomOrigProfile) == NoError &&
              memo.customOrigProfile != nullptr;
    if (ok) {
        for (ConstVectorImageIterator it(*memo.customOrigProfile); ok && !it.IsEOI(); ++it) {
            // Only hatches enclose an area; the profile's other items add nothing to the section.
            if (it->item_Typ != SyHatch) continue;
            const HatchObject& hatch = it;
            Geometry::MultiPolygon2D polygons;
            // The loop condition stops at the first hatch that fails. The body may then be half
            // filled, so the source must not be used after a false result.
            ok = hatch.ToPolygon2D(polygons, Geometry::VertexAndEdgeData_Omit) == NoError;
            for (const Geometry::Polygon2D& polygon : polygons) source.body.Push(polygon);
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

bool ReadOutlineBox(const API_Guid& guid, Geometry::Box2DData& box)
{
    API_ElementMemo memo;
    Geometry::Polygon2D outline;
    // An empty outline counts as a failure, since it has no box to measure.
    const bool ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon) == NoError &&
                    MemoToPolygon(memo, outline) == NoError && !Geometry::IsEmpty(outline);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (ok) box = Geometry::GetBoundBox(outline);
    return ok;
}

// The box of the reference line; of the whole circle for a curved wall.
bool WallPlanBox(const API_Element& element, Geometry::Box2DData& box)
{
    const API_WallType& wall = element.wall;
    if (wall.type == APIWtyp_Poly) return ReadOutlineBox(element.header.guid, box);
    const API_Coord& b = wall.begC;
    const API_Coord& e = wall.endC;
    if (wall.angle == 0.0) {
        box = {std::min(b.x, e.x), std::min(b.y, e.y), std::max(b.x, e.x), std::max(b.y, e.y)};
        return true;
    }
    // The centre lies on the perpendicular through the chord's middle, half the chord over the
    // tangent away. From (0, 0) to (2, 0) with an angle of π/2 the tangent is 1 and the sine
    // 0.707, so the centre is (1, 1) and the radius 2 / 1.414 = 1.414.
    const double tangent = std::tan(wall.angle / 2.0);
    const double sine = std::sin(wall.angle / 2.0);
    // Both values are divisors below, so a zero or non-finite one has to stop here.
    if (!IsFinite(tangent) || !IsFinite(sine) || tangent == 0.0 || sine == 0.0) return false;
    const double dx = e.x - b.x;
    const double dy = e.y - b.y;
    const double radius = std::hypot(dx, dy) / (2.0 * std::fabs(sine));
    const double cx = (b.x + e.x) / 2.0 - dy / (2.0 * tangent);
    const double cy = (b.y + e.y) / 2.0 + dx / (2.0 * tangent);
    box = {cx - radius, cy - radius, cx + radius, cy + radius};
    return true;
}

// How far the body may reach beside its plan box: thickness and offset, the profile's width,
// and the lean of slanted faces over the height.
double LateralMargin(const CeilingWallSource& source)
{
    const API_WallType& wall = source.wall.wall;
    double margin = std::fabs(wall.offset) + std::max(std::fabs(wall.thickness), std::fabs(wall.thickness1));
    for (const Geometry::Polygon2D& polygon : source.body) {
        const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
        // The larger distance on either side is used for both, so the margin holds whichever way
        // the profile faces.
        margin = std::max({margin, std::fabs(box.xMin), std::fabs(box.xMax)});
    }
    if (wall.profileType == APISect_Slanted || wall.profileType == APISect_Trapez) {
        // Each slanted face adds at most the wall's height: at 80 degrees the tangent is 5.67, so
        // a wall 3.0 high adds 3.0 / 5.67 = 0.53, and a right angle adds next to nothing. A
        // tangent of zero makes the margin infinite, which puts the wall near every ceiling.
        for (const double angle : {wall.slantAlpha, wall.slantBeta}) {
            const double tangent = std::fabs(std::tan(angle));
            margin += !IsFinite(tangent) || tangent <= 1e-12 ? std::numeric_limits<double>::infinity()
                                                             : wall.height * std::min(tangent, 1.0 / tangent);
        }
    }
    return margin;
}

// Boxes that only touch count as overlapping, so this test errs towards keeping a wall.
bool BoxesOverlap(const Geometry::Box2DData& a, const Geometry::Box2DData& b)
{
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

// Sloped ceilings count here as well. This only rules out distant walls; the section at the level
// decides.
bool NearSomeCeiling(const OtdRoom& room, const Geometry::Box2DData& box, double margin)
{
    const Geometry::Box2DData grown{box.xMin - margin, box.yMin - margin, box.xMax + margin, box.yMax + margin};
    for (const OtdSlab& slab : room.slabs)
        if (IsCeiling(slab) && BoxesOverlap(Geometry::GetBoundBox(slab.polygon), grown)) return true;
    return false;
}

// The wall's top is excluded: with base 0 and height 3.0 it reaches a ceiling at 0 or 2.9 but not
// one at 3.0, which merely rests on it. The limits must stay the same as in CeilingWall_SectionAt.
bool ReachesSomeCeiling(const OtdRoom& room, double baseLevel, double height)
{
    for (const OtdSlab& slab : room.slabs)
        if (OtdSlab_IsHorizontalCeiling(slab) && slab.level >= baseLevel - PointTolerance &&
            slab.level < baseLevel + height - PointTolerance)
            return true;
    return false;
}

// One matching item is enough, looked up by the second GUID of each pair. On a failed read
// `carries` is not set, so the result has to be tested first.
bool CarriesFinishClass(const API_Guid& guid, RoomBookContext& context, bool& carries)
{
    const ClassificationRead read = ReadCache_GetClassification(guid, &context.readCache);
    if (read.errorCode != NoError) return false;
    carries = false;
    for (const GS::Pair<API_Guid, API_Guid>& item : read.items)
        carries = carries || context.classItems.ContainsKey(item.second);
    return true;
}

bool ReadOpenings(const API_Guid& wallGuid, API_ElemTypeID type, RoomBookContext& context,
                  CeilingWallSource& source)
{
    const ConnectedElementsRead connected = ReadCache_GetConnected(wallGuid, type, APIFilt_None, &context.readCache);
    if (connected.errorCode != NoError) return false;
    for (const API_Guid& guid : connected.guids) {
        const ElementRead read = ReadCache_GetElement(guid, &context.readCache);
        if (read.errorCode != NoError || read.element.header.type.typeID != type) return false;
        const API_WindowType& record = type == API_WindowID ? read.element.window : read.element.door;
        // One bad opening fails the whole wall. Leaving it out would make the section solid where
        // the wall has a gap.
        if (record.owner != wallGuid || !IsFinite(record.width) || !(record.width > 0.0) ||
            !IsFinite(record.height) || !(record.height > 0.0) || !IsFinite(record.objLoc) || !IsFinite(record.lower))
            return false;
        OtdOpening opening;
        opening.guid = guid;
        opening.width = record.width;
        opening.height = record.height;
        opening.position = record.objLoc;
        opening.lower = record.lower;
        // The bottom is absolute while `lower` stays relative to the wall's base: 0.9 above a base
        // of 3.0 gives 3.9.
        opening.bottom = record.lower + source.baseLevel;
        opening.revealOn = true;
        source.openings.Push(opening);
    }
    return true;
}

// Generic openings are refused outright; windows and doors become the source's openings.
bool CompleteSource(RoomBookContext& context, CeilingWallSource& source)
{
    const API_Guid& guid = source.wall.header.guid;
    const ConnectedElementsRead generic =
        ReadCache_GetConnected(guid, API_OpeningID, GenericOpeningFilter, &context.readCache);
    if (generic.errorCode != NoError || !generic.guids.IsEmpty()) {
        report_error(SectionFunction, "Generic Opening is unreadable or unsupported; stopped before writing",
                     APIERR_BADPARS, guid);
        return false;
    }
    if (!ReadOpenings(guid, API_WindowID, context, source) || !ReadOpenings(guid, API_DoorID, context, source))
        return false;
    // A wall that says it has a door or window while none was found is treated as unreadable, not
    // as solid.
    return !((source.wall.wall.hasDoor || source.wall.wall.hasWindow) && source.openings.IsEmpty());
}

bool Meets(const Geometry::MultiPolygon2D& cut, const Geometry::Polygon2D& polygon)
{
    return !cut.IsEmpty() && !Geometry::Intersect(cut, {polygon}).IsEmpty();
}

// One wall of the list: false fails the collection; `taken` says whether it cuts the room.
bool CollectWall(const API_Guid& guid, const OtdRoom& room, RoomBookContext& context, CeilingWallSourceTable& table,
                 CeilingWallSource& source, bool& taken)
{
    // A true result with `taken` still false means the wall was read but does not matter to this
    // room.
    taken = false;
    // A source from the table already has its body and openings, so ReadBody and CompleteSource
    // are skipped for it.
    const bool known = table.ContainsKey(guid);
    if (known)
        source = table.Get(guid);
    else if (!ReadSource(guid, context, source))
        return false;
    const double height = source.wall.wall.height;
    if (!IsFinite(height) || !IsFinite(source.baseLevel + height)) return false;
    // The height test comes before the memo read and the section, so walls that miss every ceiling
    // level cost little.
    if (!ReachesSomeCeiling(room, source.baseLevel, height)) return true;
    bool finish = false;
    if (!CarriesFinishClass(guid, context, finish)) return false;
    // Walls that carry a finish class never cut a ceiling, so they are left out before their
    // geometry is examined.
    if (finish) return true;
    if (!known && IsProfileWall(source.wall) && !ReadBody(source)) return false;
    Geometry::Box2DData box;
    if (!WallPlanBox(source.wall, box)) return false;
    if (!NearSomeCeiling(room, box, LateralMargin(source))) return true;
    for (const OtdSlab& slab : room.slabs) {
        if (!OtdSlab_IsHorizontalCeiling(slab)) continue;
        Geometry::MultiPolygon2D cut;
        // For a wall new to the table the openings are not read yet, so this section is that of
        // the solid wall. The later cut uses the completed source, openings included.
        if (!CeilingWall_SectionAt(source, slab.level, cut)) {
            report_error(SectionFunction, "Unsupported wall geometry; stopped before writing", APIERR_BADPARS, guid);
            return false;
        }
        if (!Meets(cut, slab.polygon)) continue;
        if (!known) {
            // The source enters the table only after it is complete, so later rooms can use it
            // without reading the openings again.
            if (!CompleteSource(context, source)) return false;
            table.Add(guid, source);
        }
        // The first ceiling met settles it; OtdRoom_CutCeilingsByWalls sections the wall again at
        // each ceiling's level.
        taken = true;
        return true;
    }
    return true;
}

// ---- plan cuts ----

struct Interval {
    double start = 0.0;
    double end = 0.0;
};

// [0, length] less the openings that reach the level; false for an opening with non-finite
// values.
bool FreeStretches(const GS::Array<OtdOpening>& openings, double length, double level, GS::Array<Interval>& free)
{
    // Starts with the whole wall free and lets each opening trim, split or remove the stretches
    // left by those before it, so overlapping openings need no special care.
    free = {Interval{0.0, length}};
    for (const OtdOpening& opening : openings) {
        const double top = opening.bottom + opening.height;
        if (!IsFinite(opening.bottom) || !IsFinite(opening.height) || !IsFinite(opening.width) ||
            !IsFinite(opening.position) || !IsFinite(top))
            return false;
        if (opening.height <= PointTolerance || opening.width <= PointTolerance) continue;
        // The opening's bottom is included and its top excluded, as for the wall itself: one from
        // 0.9 to 2.4 interrupts the wall at level 0.9 but not at 2.4.
        if (!(opening.bottom <= level + PointTolerance && top > level + PointTolerance)) continue;
        // The position is the opening's middle. On a wall 5 long, an opening 1 wide at 2 runs from
        // 1.5 to 2.5 and leaves [0, 1.5] and [2.5, 5]; the ends are held to the wall.
        const double from = std::max(0.0, opening.position - opening.width / 2.0);
        const double to = std::min(length, opening.position + opening.width / 2.0);
        GS::Array<Interval> left;
        for (const Interval& interval : free) {
            // An opening that only touches a stretch leaves it whole.
            if (to <= interval.start || from >= interval.end) {
                left.Push(interval);
                continue;
            }
            if (from > interval.start) left.Push({interval.start, from});
            if (to < interval.end) left.Push({to, interval.end});
        }
        free = left;
    }
    return true;
}

// The band [x0, x1] across a straight wall over its free stretches, in plan.
Geometry::MultiPolygon2D BandOverStretches(const API_WallType& wall, double length, const GS::Array<Interval>& free,
                                           double x0, double x1)
{
    // The length is a divisor and must be positive; BasicWallCut checks that beforehand.
    const double dx = (wall.endC.x - wall.begC.x) / length;
    const double dy = (wall.endC.y - wall.begC.y) / length;
    // Positive x lies to the left of the direction from begC to endC: for a wall along (1, 0) from
    // the origin, s = 2 and x = 0.1 give the point (2, 0.1).
    const auto at = [&](double s, double x) {
        return Geometry::Point2D{wall.begC.x + s * dx - x * dy, wall.begC.y + s * dy + x * dx};
    };
    Geometry::MultiPolygon2D quads;
    for (const Interval& interval : free) {
        // Slivers between neighbouring openings are dropped. When openings take the whole length
        // the result is empty, which means no cut rather than a failure.
        if (interval.end - interval.start <= PointTolerance) continue;
        Geometry::Polygon2D quad;
        quad.contours.Push(
            {{at(interval.start, x0), at(interval.end, x0), at(interval.end, x1), at(interval.start, x1)}, {}});
        quads.Push(quad);
    }
    return quads.IsEmpty() ? quads : Geometry::Unify(quads);
}

// A straight upright wall of one thickness: its section is the same at every height, so the
// band across it is taken directly rather than cut from a section polygon at the level.
bool BasicWallCut(const CeilingWallSource& source, double level, Geometry::MultiPolygon2D& cut)
{
    const API_WallType& wall = source.wall.wall;
    const bool begEqualsEnd = wall.begC.x == wall.endC.x && wall.begC.y == wall.endC.y;
    // Anything but a plain straight wall is refused, which stops the room instead of subtracting a
    // wrong shape.
    if (wall.angle != 0.0 || wall.profileType != APISect_Normal || wall.type != 0 || wall.offsetFromOutside != 0.0 ||
        begEqualsEnd || !IsFinite(wall.thickness) || !(wall.thickness > 0.0) || !IsFinite(wall.offset) ||
        wall.logWall)
        return false;
    const double length = std::hypot(wall.endC.x - wall.begC.x, wall.endC.y - wall.begC.y);
    if (!IsFinite(wall.begC.x) || !IsFinite(wall.begC.y) || !IsFinite(length) || !(length > PointTolerance))
        return false;
    // Flipping mirrors the band about the reference line: offset 0.1 and thickness 0.3 give [-0.2,
    // 0.1], flipped [-0.1, 0.2]. The minimum and maximum taken below restore the order of the two
    // edges.
    const double side = wall.flipped ? -1.0 : 1.0;
    const double a = wall.offset * side;
    const double b = (wall.offset - wall.thickness) * side;
    GS::Array<Interval> free;
    if (!FreeStretches(source.openings, length, level, free)) return false;
    cut = BandOverStretches(wall, length, free, std::min(a, b), std::max(a, b));
    return true;
}

bool ProfileWallCut(const CeilingWallSource& source, double level, Geometry::MultiPolygon2D& cut)
{
    // A profile wall without hatches has no body to section, so it counts as unsupported rather
    // than as cutting nothing.
    if (source.body.IsEmpty() || source.wall.wall.profileType > APISect_Poly) return false;
    return FloorOpening_ToPolygons(source.body, source.wall, source.baseLevel, level, source.openings, cut);
}

}  // namespace

bool OtdSlab_IsHorizontalCeiling(const OtdSlab& slab)
{
    return IsCeiling(slab) && std::fabs(slab.slopeX) <= PointTolerance && std::fabs(slab.slopeY) <= PointTolerance;
}

// True with an empty cut means that the wall is absent at this level; false means that its
// geometry could not be sectioned. Callers must keep the two apart, since only the second stops
// the room.
bool CeilingWall_SectionAt(const CeilingWallSource& source, double level, Geometry::MultiPolygon2D& cut)
{
    cut.Clear();
    const double base = source.baseLevel;
    const double height = source.wall.wall.height;
    if (source.wall.header.type.typeID != API_WallID || !IsFinite(level) || !IsFinite(base) || !IsFinite(height) ||
        !(height > PointTolerance) || !IsFinite(base + height))
        return false;
    // The same half-open range as in ReachesSomeCeiling. It is tested before the wall's shape, so
    // an unsupported wall does no harm at levels it does not reach.
    if (level < base - PointTolerance || level >= base + height - PointTolerance) return true;
    try {
        if (IsProfileWall(source.wall)) return ProfileWallCut(source, level, cut);
        return BasicWallCut(source, level, cut);
    } catch (const GS::GSException&) {
        // The polygon operations may throw after part of the cut was made, so it is emptied again.
        cut.Clear();
        return false;
    }
}

// Sources come out in the order of the list. After a false result the array may hold the walls
// taken so far and must not be used.
bool CeilingWall_Collect(const OtdRoom& room, RoomBookContext& context, const GS::Array<API_Guid>& walls,
                         CeilingWallSourceTable& table, GS::Array<CeilingWallSource>& sources)
{
    sources.Clear();
    for (const API_Guid& guid : walls) {
        CeilingWallSource source;
        bool taken = false;
        try {
            if (!CollectWall(guid, room, context, table, source, taken)) return false;
        } catch (const GS::GSException&) {
            return false;
        }
        if (taken) sources.Push(source);
    }
    return true;
}

bool OtdRoom_CutCeilingsByWalls(OtdRoom& room, const GS::Array<CeilingWallSource>& sources)
{
    if (sources.IsEmpty()) return true;
    GS::Array<OtdSlab> pieces;
    try {
        for (const OtdSlab& slab : room.slabs) {
            // Every other slab, sloped ceilings included, passes through unchanged and keeps its
            // place in the order.
            if (!OtdSlab_IsHorizontalCeiling(slab)) {
                pieces.Push(slab);
                continue;
            }
            Geometry::MultiPolygon2D cuts;
            for (const CeilingWallSource& source : sources) {
                Geometry::MultiPolygon2D cut;
                if (!CeilingWall_SectionAt(source, slab.level, cut)) return false;
                for (const Geometry::Polygon2D& polygon : cut) cuts.Push(polygon);
            }
            // Walls overlap at corners and junctions, so their sections are united and subtracted
            // as one region.
            const Geometry::MultiPolygon2D walls = cuts.IsEmpty() ? cuts : Geometry::Unify(cuts);
            // A ceiling that no wall meets keeps its polygon exactly, without a pass through
            // Subtract.
            if (!Meets(walls, slab.polygon)) {
                pieces.Push(slab);
                continue;
            }
            // A ceiling wholly covered by walls leaves no polygons and so disappears from the
            // room.
            const Geometry::MultiPolygon2D left = Geometry::Subtract({slab.polygon}, walls);
            for (UIndex i = 0; i < left.GetSize(); ++i) {
                OtdSlab piece = slab;
                piece.polygon = left[i];
                // The first part keeps the slab's otdGuid and the others get a null one, so parts
                // of a split ceiling do not share the same GUID.
                if (i > 0) piece.draw.otdGuid = APINULLGuid;
                pieces.Push(piece);
            }
        }
    } catch (const GS::GSException&) {
        return false;
    }
    // The slabs are replaced only after every ceiling was cut, so a failure above leaves the room
    // as it was.
    room.slabs = pieces;
    return true;
}

namespace {

// Where the wall's body may stand in plan, as the collection weighs it; everywhere when a read
// fails or the box cannot be measured, so that the collection meets the failure as before.
// A finishing wall is never taken, so its box needs no body.
PlanBox WallReach(const API_Guid& guid, RoomBookContext& context)
{
    CeilingWallSource source;
    if (!ReadSource(guid, context, source)) return PlanBox();
    const double height = source.wall.wall.height;
    if (!IsFinite(height) || !IsFinite(source.baseLevel + height)) return PlanBox();
    bool finish = false;
    if (!CarriesFinishClass(guid, context, finish)) return PlanBox();
    if (!finish && IsProfileWall(source.wall) && !ReadBody(source)) return PlanBox();
    Geometry::Box2DData box;
    if (!WallPlanBox(source.wall, box)) return PlanBox();
    // The margin is the one CollectWall uses, so the index does not narrow the reach further than
    // the collection would. Openings are not needed for it.
    return PlanBox_Grown(PlanBox_FromBox(box), LateralMargin(source));
}

void IndexWallReach(CeilingWallDiscovery& discovery)
{
    std::vector<PlanBox> boxes;
    boxes.reserve(discovery.walls.GetSize());
    // Each wall adds exactly one box, even on failure, because positions in the index are used as
    // positions in `discovery.walls`. The context must not be null here; CeilingWall_Discover sees
    // to that.
    for (const API_Guid& guid : discovery.walls) {
        try {
            boxes.push_back(WallReach(guid, *discovery.context));
        } catch (const GS::GSException&) {
            boxes.push_back(PlanBox());
        }
    }
    discovery.reach = PlanBoxIndex_Build(boxes);
    discovery.reachIndexed = true;
}

// The listed walls whose reach meets a ceiling piece's box, in list order: the others are too
// far from every ceiling for the collection to read more of them or take them.
GS::Array<API_Guid> WallsNearCeilings(const CeilingWallDiscovery& discovery, const OtdRoom& room)
{
    // Holds positions in the wall list, not GUIDs, so that sorting them brings back the list's
    // order.
    std::vector<UIndex> near;
    for (const OtdSlab& slab : room.slabs) {
        if (!IsCeiling(slab)) continue;
        const std::vector<UIndex> found =
            PlanBoxIndex_Find(discovery.reach, PlanBox_FromBox(Geometry::GetBoundBox(slab.polygon)));
        near.insert(near.end(), found.begin(), found.end());
    }
    // A wall near two ceilings is found twice: {1, 4} and {1, 7} become {1, 4, 7}. Without this
    // step it could be collected and subtracted more than once.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    GS::Array<API_Guid> walls;
    for (const UIndex i : near) walls.Push(discovery.walls[i]);
    return walls;
}

}  // namespace

bool CeilingWall_Discover(CeilingWallDiscovery& discovery, OtdRoom& room)
{
    // Rooms without a horizontal ceiling succeed at once and never cause the walls to be listed.
    if (!HasHorizontalCeiling(room)) return true;
    // A flag records the listing, since a project without walls has an empty list that must not be
    // read again for each room. It is set only on success, so a failed read is tried again next
    // time.
    if (!discovery.wallsListed) {
        GS::Array<API_Guid> walls;
        const GSErrCode err =
            ACAPI_Element_GetElemList(API_ElemType(API_WallID), &walls, WallListFilter, APIVarId_Generic, APINULLGuid);
        if (err != NoError) {
            report_error(DiscoveryFunction, "Cannot read walls; stopped before writing", err, room.zoneGuid);
            return false;
        }
        discovery.walls = walls;
        discovery.wallsListed = true;
    }
    // Without a context the full list is passed on and the null test further down reports the
    // failure.
    const bool prefilter = discovery.context != nullptr && discovery.context->planPrefilters;
    if (prefilter && !discovery.reachIndexed) IndexWallReach(discovery);
    const GS::Array<API_Guid> walls = prefilter ? WallsNearCeilings(discovery, room) : discovery.walls;
    GS::Array<CeilingWallSource> sources;
    // The order matters: the null test guards the dereference in the collection, and the cut, the
    // only step that changes the room, runs last with complete sources.
    if (discovery.context == nullptr ||
        !CeilingWall_Collect(room, *discovery.context, walls, discovery.sources, sources) ||
        !OtdRoom_CutCeilingsByWalls(room, sources)) {
        report_error(SectionFunction, "Incomplete section; existing finishes retained", APIERR_BADPARS, room.zoneGuid);
        return false;
    }
    return true;
}

}  // namespace Roombook
