/*
 * Builds the geometry that linked elements give to the rooms. ZoneSlabTable_Build runs before the
 * rooms exist and pairs slabs with zones by the area they share in plan. Later, Opening_Create_One
 * files each window and door under its owner wall, and OtdWall_Create_FromWall reads that table to
 * place openings on the strips it cuts, so the openings must be complete first. OtdSlab_FindInRoom
 * sorts slabs into floors and ceilings by absolute height. Rooms are changed in place, and zones
 * without a collected room are skipped.
 */
#include "roombook/collect/RoomElements.hpp"

#include <cmath>

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "ElementGeometry.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/PlanBoxes.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

// This and the wall minimum are tested as "not at least", so a NaN size is rejected along with one
// that is too small.
constexpr double MinOpeningSize = 1e-4;
constexpr double MinWallLength = 1e-4;
// Slabs and zones that merely share an edge can intersect in a sliver of rounding size; an area up
// to this value counts as none.
constexpr double OverlapArea = 1e-12;
constexpr double FloorReach = 0.5;  // how far a slab may stay below the floor or above the ceiling
// Polygons whose boxes stay this far apart have no overlap of any area.
constexpr double OverlapBoxMargin = PointTolerance;

// Gives the same false for an unreadable memo and for an outline that cannot be converted. Both
// callers then pass over the element without a report.
bool ReadPolygon(const API_Guid& guid, Geometry::Polygon2D& polygon)
{
    API_ElementMemo memo;
    if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon) != NoError) return false;
    return MemoToPolygon(memo, polygon) == NoError;
}

double OverlapArea_Of(const Geometry::Polygon2D& a, const Geometry::Polygon2D& b)
{
    try {
        double sum = 0.0;
        // Absolute areas are summed so that parts of opposite sign cannot cancel: 2.0 and −1.5
        // give 3.5.
        for (const Geometry::Polygon2D& part : Geometry::Intersect({a}, {b}))
            sum += std::fabs(Geometry::GetArea(part));
        return sum;
    } catch (const GS::GSException&) {
        return 0.0;  // an intersection the geometry cannot make is no overlap
    }
}

// Empty when the sector has no usable direction. The callers take this as a reason to skip the
// edge or the wall.
GS::Optional<Vec2> DirectionOf(const Geometry::Sector& sector)
{
    return sector.GetDirection(Geometry::DistanceTolerance(DirectionTolerance));
}

// The foot of the point on the line through origin along the unit direction.
Vec2 ProjectOntoLine(const Vec2& point, const Vec2& origin, const Vec2& direction)
{
    // The direction must have length 1, or t would be scaled. For origin (1, 0), direction (1, 0)
    // and point (3, 2), t is 2 and the foot is (3, 0).
    const double t = (point.x - origin.x) * direction.x + (point.y - origin.y) * direction.y;
    return Vec2{origin.x + t * direction.x, origin.y + t * direction.y};
}

double Distance(const Vec2& a, const Vec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Here t is a fraction from 0 at s to 1 at e, so a distance along the wall has to be divided by
// its length first. It is not clamped.
Vec2 Along(const Vec2& s, const Vec2& e, double t) { return Vec2{s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)}; }

// What the strips of one wall share.
struct WallLine {
    API_Guid guid;
    Vec2 start;
    Vec2 end;
    Vec2 direction;  // unit
    double length = 0.0;
    double base = 0.0;  // absolute
    double height = 0.0;
    double thickness = 0.0;
    // Read only for strips made from wall parts; strips along found edges take their side from the
    // edge direction alone.
    bool flipped = false;
    // Points into the opening table and is null for a wall without openings. That table must not
    // change while the strips of this wall are made.
    const GS::Array<OtdOpening>* openings = nullptr;
};

// The interval from start to end is measured along the wall from its start point, whichever way
// the room edge runs; the direction travels separately in reversed.
void AddOpenings(const WallLine& wall, bool reversed, double start, double end, OtdWall& piece)
{
    if (wall.openings == nullptr) return;
    for (const OtdOpening& opening : *wall.openings)
        Opening_AddToWallPiece(opening, reversed, wall.base, start, end, wall.length, piece);
}

bool MakePiece(const WallLine& wall, const Geometry::Sector& segment, bool reversed, const OtdRoom& room,
               OtdWall& piece)
{
    return OtdWall_FromSector(piece, wall.guid, segment, reversed, wall.height, wall.base, room.story,
                              wall.thickness);
}

// The strips along the edges the wall was found at.
bool AddEdgePieces(const WallLine& wall, OtdRoom& room)
{
    const GS::Array<Geometry::Sector>* edges = room.wallEdges.GetPtr(wall.guid);
    if (edges == nullptr) return false;
    bool made = false;
    for (const Geometry::Sector& edge : *edges) {
        const GS::Optional<Vec2> direction = DirectionOf(edge);
        if (!direction) continue;
        const bool parallel = Vec2_IsParallel(*direction, wall.direction, DefaultAngleTolerance);
        // Only a parallel edge can be reversed. One at an angle still gets a strip, but without
        // openings, since distances along the wall have no meaning on it.
        const bool reversed = parallel && !Vec2_IsCodirectional(*direction, wall.direction, DefaultAngleTolerance);
        OtdWall piece;
        if (parallel) {
            // The ends are swapped for a reversed edge so that first is the one nearer the wall's
            // start. For a wall from (0, 0) to (10, 0) and an edge from (7, 3) to (2, 3), first is
            // (2, 0) and second (7, 0), so g is 2, l is 3 and openings are placed between 2 and 7.
            const Vec2 first = ProjectOntoLine(reversed ? edge.c2 : edge.c1, wall.start, wall.direction);
            const Vec2 second = ProjectOntoLine(reversed ? edge.c1 : edge.c2, wall.start, wall.direction);
            const double g = Distance(wall.start, first);
            const double l = Distance(wall.end, second);
            AddOpenings(wall, reversed, g, wall.length - l, piece);
        }
        if (!MakePiece(wall, edge, reversed, room, piece)) continue;
        room.walls.Push(piece);
        made = true;
    }
    return made;
}

// The strip of one wall part of the zone relations, along the outline edge it names.
bool AddWallPartPiece(const WallLine& wall, const RoomWallPart& part, OtdRoom& room)
{
    const Int32 k = part.roomEdge;
    // Edge numbers start at 1 while the array starts at 0, so edge 1 is item 0. A number outside
    // the outline gives no strip.
    if (k < 1 || static_cast<USize>(k - 1) >= room.outlineEdges.GetSize()) return false;
    const Geometry::Sector edge = room.outlineEdges[static_cast<UIndex>(k - 1)];
    const GS::Optional<Vec2> direction = DirectionOf(edge);
    if (!direction) return false;
    const bool parallel = Vec2_IsParallel(*direction, wall.direction, DefaultAngleTolerance);
    bool reversed = parallel && !Vec2_IsCodirectional(*direction, wall.direction, DefaultAngleTolerance);
    OtdWall piece;
    Geometry::Sector segment = edge;
    if (parallel) {
        const double b = part.tBeg;
        const double e = part.tEnd;
        Vec2 p = wall.start;
        Vec2 q = wall.end;
        double from = b;
        double to = e;
        // Both ends at zero would otherwise describe a part of no length.
        if (nearly_equal(b, 0.0) && nearly_equal(e, 0.0)) {
            // The part stands for the whole wall, and so do its openings.
            from = 0.0;
            to = wall.length;
        } else {
            const auto inside = [&](double t) { return !nearly_equal(t, 0.0) && !nearly_equal(t, wall.length); };
            // An end at 0 or at the full length keeps the wall's exact end point. On a wall 10
            // long with a part from 2 to 10, p moves to the fraction 0.2 and q stays at the end.
            if (inside(b)) p = Along(wall.start, wall.end, b / wall.length);
            if (inside(e)) q = Along(wall.start, wall.end, e / wall.length);
        }
        // Moves both points from the wall's line onto the room edge, so that the strip lies on the
        // outline of the room.
        p = ProjectOntoLine(p, edge.c1, *direction);
        q = ProjectOntoLine(q, edge.c1, *direction);
        // The points follow the wall, but the strip has to follow the room edge, so they change
        // places when the two run in opposite directions.
        segment = reversed ? Geometry::Sector{q, p} : Geometry::Sector{p, q};
        AddOpenings(wall, reversed, from, to, piece);
        // Must follow AddOpenings, which needs the plain direction. A flipped wall inverts the
        // side: reversed and flipped together give false, either one alone gives true.
        reversed = reversed != wall.flipped;
    }
    if (!MakePiece(wall, segment, reversed, room, piece)) return false;
    room.walls.Push(piece);
    return true;
}

bool IsCollected(const GS::HashTable<API_Guid, OtdRoom>& rooms, const API_Guid& zone)
{
    const OtdRoom* room = rooms.GetPtr(zone);
    return room != nullptr && room->collected;
}

}  // namespace

// Lists for each zone the slabs that overlap it in plan, whatever their height; floors and
// ceilings are told apart later in OtdSlab_FindInRoom. A zone without overlap gets no entry at
// all.
void ZoneSlabTable_Build(ZoneSlabTable& table, const GS::HashTable<API_Guid, bool>& classItems,
                         const GS::Array<API_Guid>& zones, ReadCache* cache, bool prefilter)
{
    GS::Array<API_Guid> slabs;
    const auto filter = static_cast<API_ElemFilterFlags>(APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation);
    if (ACAPI_Element_GetElemList(API_ElemType(API_SlabID), &slabs, filter) != NoError || slabs.IsEmpty()) return;

    GS::Array<API_Guid> kept;
    for (const API_Guid& slab : slabs) {
        API_Guid item;
        // Removes hidden and already classified slabs before any outline is read, as each outline
        // costs a memo read from the host.
        if (!Element_PassesFilter(slab) || ReadCache_FindClassificationIn(slab, classItems, item, cache)) continue;
        kept.Push(slab);
    }
    if (kept.IsEmpty()) return;

    GS::Array<GS::Pair<API_Guid, Geometry::Polygon2D>> zonePolygons;
    std::vector<PlanBox> zoneBoxes;
    for (const API_Guid& zone : zones) {
        Geometry::Polygon2D polygon;
        if (!ReadPolygon(zone, polygon)) continue;
        zonePolygons.Push({zone, polygon});
        // Pushed together with the polygon, also when no prefilter is wanted, because the index
        // returned by the box search is used to address zonePolygons.
        zoneBoxes.push_back(prefilter ? PlanBox_Grown(PlanBox_OfPolygon(polygon), OverlapBoxMargin) : PlanBox());
    }
    const PlanBoxIndex zoneIndex = PlanBoxIndex_Build(zoneBoxes);

    for (const API_Guid& slab : kept) {
        Geometry::Polygon2D slabPolygon;
        if (!ReadPolygon(slab, slabPolygon)) continue;
        for (const UIndex z : PlanBoxIndex_Find(zoneIndex, PlanBox_OfPolygon(slabPolygon))) {
            const auto& zone = zonePolygons[z];
            const double area = OverlapArea_Of(slabPolygon, zone.second);
            // The boxes only narrow the choice; the real intersection decides. An area that is not
            // finite is treated as no overlap.
            if (!std::isfinite(area) || !(area > OverlapArea)) continue;
            GS::Array<API_Guid>& list = table[zone.first];
            if (!list.Contains(slab)) list.Push(slab);
        }
    }
}

// The slab is read once and its source and pieces are then copied into each room it bounds. It is
// registered by type only if at least one room took it.
void OtdSlab_FindInRoom(const GS::Array<Story>& stories, const API_Guid& slabGuid, const GS::Array<API_Guid>& zones,
                        GS::HashTable<API_Guid, OtdRoom>& rooms, ElementsByType& elementsByType, ReadCache* cache)
{
    const ElementRead read = ReadCache_GetElement(slabGuid, cache);
    if (read.errorCode != NoError || !read.element.header.hasMemo) {
        report_error("OtdSlab_FindInRoom err", "ACAPI_Element_Get", read.errorCode, slabGuid);
        return;
    }
    const API_Element& slab = read.element;
    RoomSurfaceSource source;
    GS::Array<OtdSlab> pieces;
    SlabSource_Read(source, slab, stories, pieces);

    // The level refers to the slab's own reference, so the offset is added and the thickness taken
    // off to reach the underside. Level 0, offset 0 and thickness 0.3 give −0.3 relative to the
    // story.
    const double bottom = ElevationToAbsolute(slab.slab.level + slab.slab.offsetFromTop - slab.slab.thickness,
                                              slab.header.floorInd, stories);
    const double top = bottom + slab.slab.thickness;
    bool placed = false;
    for (const API_Guid& zone : zones) {
        if (!IsCollected(rooms, zone)) continue;
        OtdRoom& room = rooms.Get(zone);
        const double floorLevel = room.level;
        const double ceilingLevel = room.level + room.height;
        if (!std::isfinite(floorLevel) || !std::isfinite(ceilingLevel) || !(ceilingLevel > floorLevel)) continue;
        if (!std::isfinite(bottom) || !std::isfinite(top) || !(top > bottom)) continue;
        // One slab can serve two rooms. Lying from 2.7 to 3.0, it is the floor of a room at level
        // 3.0, as 2.7 <= 3.0 and 3.0 >= 2.5, and the ceiling of a room from 0 to 2.7, as 2.7 <=
        // 3.2 and 3.0 >= 2.7.
        const bool isFloor = bottom <= floorLevel && top >= floorLevel - FloorReach;
        const bool isCeiling = bottom <= ceilingLevel + FloorReach && top >= ceilingLevel;
        if (isFloor && !room.floorSlabs.Contains(slabGuid)) room.floorSlabs.Push(slabGuid);
        if (isCeiling && !room.ceilingSlabs.Contains(slabGuid)) room.ceilingSlabs.Push(slabGuid);
        if (!isFloor && !isCeiling) continue;
        bool known = false;
        // A source already present keeps its pieces from being added twice, for instance when the
        // slab is both floor and ceiling or was entered earlier.
        for (const RoomSurfaceSource& s : room.surfaceSources) known = known || s.elementGuid == slabGuid;
        if (!known) {
            room.surfaceSources.Push(source);
            room.slabCandidates.Append(pieces);
        }
        placed = true;
    }
    if (placed) ElementsByType_Add(slabGuid, API_SlabID, elementsByType);
}

void OtdWall_Create_FromWall(const GS::Array<Story>& stories, const API_Guid& wallGuid,
                             const GS::Array<API_Guid>& zones, GS::HashTable<API_Guid, OtdRoom>& rooms,
                             const OpeningTable& openings, ElementsByType& elementsByType, ReadCache* cache)
{
    const ElementRead read = ReadCache_GetElement(wallGuid, cache);
    if (read.errorCode != NoError) {
        report_error("OtdWall_Create_FromWall err", "ACAPI_Element_Get", read.errorCode, wallGuid);
        return;
    }
    const API_Element& element = read.element;
    WallLine wall;
    wall.guid = wallGuid;
    wall.start = Vec2{element.wall.begC.x, element.wall.begC.y};
    wall.end = Vec2{element.wall.endC.x, element.wall.endC.y};
    wall.length = Distance(wall.start, wall.end);
    const GS::Optional<Vec2> direction = DirectionOf(Geometry::Sector{wall.start, wall.end});
    // Later steps divide by the length and project along the direction, so a wall without either
    // is dropped here.
    if (!(wall.length >= MinWallLength) || !direction) return;
    wall.direction = *direction;
    wall.base = ElevationToAbsolute(element.wall.bottomOffset, element.header.floorInd, stories);
    wall.height = element.wall.height;
    wall.thickness = element.wall.thickness;
    wall.flipped = element.wall.flipped;
    wall.openings = openings.GetPtr(wallGuid);

    for (const API_Guid& zone : zones) {
        if (!IsCollected(rooms, zone)) continue;
        OtdRoom& room = rooms.Get(zone);
        bool made = AddEdgePieces(wall, room);
        // Parts from the zone relations add strips to those from found edges. Polygonal walls are
        // left out because the parts are measured along one straight line from start to end.
        if (!room.wallParts.IsEmpty() && element.wall.type != APIWtyp_Poly) {
            // A copy: the parts stay put while the room's strips grow.
            const GS::Array<RoomWallPart> parts = room.wallParts;
            for (const RoomWallPart& part : parts)
                if (part.guid == wallGuid && AddWallPartPiece(wall, part, room)) made = true;
        }
        if (made) ElementsByType_Add(wallGuid, API_WallID, elementsByType);
    }
}

void Opening_Create_One(const GS::Array<Story>& /*stories*/, const API_Guid& openingGuid, OpeningTable& openings,
                        ElementsByType& elementsByType)
{
    API_Element element;
    element.header.guid = openingGuid;
    const GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error("Opening_Create_One err", "ACAPI_Element_Get", err, openingGuid);
        return;
    }
    const API_ElemTypeID type = element.header.type.typeID;
    if (type != API_WindowID && type != API_DoorID) return;
    // Doors and windows share one record layout in the host API, so one reference serves both.
    const API_WindowType& record = type == API_WindowID ? element.window : element.door;

    OtdOpening opening;
    opening.isWindow = type == API_WindowID;
    opening.width = record.width;
    opening.height = record.height;
    opening.position = record.objLoc;
    opening.lower = record.lower;
    opening.side = record.revealSide;
    // Starting values, set without looking at the record.
    opening.revealOn = true;
    opening.revealDepth = 0.0;
    opening.frameThickness = 0.0;
    opening.guid = openingGuid;
    if (!(opening.width >= MinOpeningSize) || !(opening.height >= MinOpeningSize)) return;

    // Keyed by the owner wall, which is how OtdWall_Create_FromWall looks its openings up. An
    // opening that was too small has already been dropped and reaches neither table.
    openings[record.owner].Push(opening);
    // Doors are registered under the window kind as well; isWindow keeps the difference.
    ElementsByType_Add(openingGuid, API_WindowID, elementsByType);
}

}  // namespace Roombook
