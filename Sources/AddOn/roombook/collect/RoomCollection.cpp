/*
 * Turns the chosen zones into rooms and the elements around them into openings, wall strips and
 * slab entries, all held in one RoomBookContext. RoomBook_PrepareZones must run first, since it
 * fills the classification, stories, zone-slab table and mesh sources that the later steps read.
 * RoomBook_CollectRooms then builds one OtdRoom per usable zone and records in the link table
 * which element belongs to which zones. RoomBook_CollectElements walks that table kind by kind and
 * hands each element to the builders for openings, walls and slabs. Host reductions arrive through
 * a callback, which finds its target lists in a variable set for the length of one enumeration.
 */
#include "roombook/collect/RoomCollection.hpp"

#include "CommonFunction.hpp"
#include "ElementGeometry.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/collect/MeshFloorDomains.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomElements.hpp"
#include "roombook/collect/RoomSurfaceCandidates.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

// RoomBook_PrepareZones stores a pointer to this array in the context, so it has to live as long
// as the program. RoomBook_CollectElements follows its order, and moving the walls ahead of
// windows and doors would cut strips without their openings.
const Int32 RelationKinds[7] = {API_WindowID, API_DoorID, API_WallID, API_ColumnID,
                                API_SlabID,   API_ZoneID, API_BeamID};

namespace {

constexpr UInt64 ZoneMemoMask = 0x3FFFFFFFBFFFFFFFULL;
// Compared with the height after rounding to three digits, so a zone 0.0004 high has already
// become 0 and is rejected, while 0.0006 has become 0.001 and passes.
constexpr double MinRoomHeight = 0.0001;
// The openings of a wall found along an edge and of a wall linked otherwise are asked for with
// different filters, so they are two requests in the read cache.
constexpr Int32 LinkedWallOpeningFilter = APIFilt_VisibleByRenovation;
constexpr Int32 FoundWallOpeningFilter = APIFilt_IsEditable | APIFilt_InMyWorkspace | APIFilt_HasAccessRight;
// Limits the wall search to what is visible and present in 3D. It has no editing conditions,
// unlike the filter for the openings of a wall found this way.
constexpr Int32 WallSearchFilter =
    APIFilt_OnVisibleLayer | APIFilt_In3D | APIFilt_VisibleByRenovation | APIFilt_InStructureDisplay;
// The connected-element query takes one type at a time, so each wall is asked twice, once per
// entry.
constexpr API_ElemTypeID OpeningTypes[2] = {API_WindowID, API_DoorID};

const char* const CollectInfoErr = "OtdRoom_CollectInfo err";

// The lists the reduction callback fills while an enumeration runs; null outside one.
ReductionSectors* collectingSectors = nullptr;

// Sets the callback's lists for one enumeration and puts back what was there before.
class ReductionSectorsScope {
public:
    explicit ReductionSectorsScope(ReductionSectors& sectors) : previous_(collectingSectors)
    {
        collectingSectors = &sectors;
    }
    ~ReductionSectorsScope() { collectingSectors = previous_; }
    // A copy would put the previous lists back a second time, possibly in the middle of another
    // enumeration.
    ReductionSectorsScope(const ReductionSectorsScope&) = delete;
    ReductionSectorsScope& operator=(const ReductionSectorsScope&) = delete;

private:
    // Null for an outermost enumeration. A nested one finds the outer lists here and returns them
    // when it ends.
    ReductionSectors* previous_;
};

// Picks the list for a reduction kind. Null means the kind is not collected, and the callback then
// only releases the polygon.
GS::Array<Geometry::Sector>* ListOfKind(ReductionSectors& sectors, Int32 kind)
{
    switch (kind) {
        case 2: return &sectors.walls;
        case 3: return &sectors.columns;
        case 1: return &sectors.outline;
        case 5: return &sectors.lower;
        default: return nullptr;
    }
}

Geometry::Sector SectorOf(const API_Coord& a, const API_Coord& b) { return Geometry::Sector{{a.x, a.y}, {b.x, b.y}}; }

// One edge per consecutive coordinate pair of each contour; coordinates and ends are 1-based.
void AddContourEdges(const GS::Array<API_Coord>& coords, const GS::Array<Int32>& ends, USize contourCount,
                     bool closeWithZeroEdge, GS::Array<Geometry::Sector>& edges)
{
    // Entry i of ends is the last coordinate of contour i and entry i − 1 the last one before it.
    // With ends {0, 5, 10} the first contour covers coordinates 1 to 5 and gives four edges, the
    // second covers 6 to 10 and gives four more.
    for (UIndex i = 1; i <= contourCount && i < ends.GetSize(); ++i) {
        const Int32 first = ends[i - 1] + 1;
        const Int32 last = ends[i];
        // The second bound keeps j + 1 inside the coordinate array when the contour ends claim
        // more points than were delivered.
        for (Int32 j = first; j < last && j + 1 < static_cast<Int32>(coords.GetSize()); ++j)
            if (j >= 1) edges.Push(SectorOf(coords[static_cast<UIndex>(j)], coords[static_cast<UIndex>(j + 1)]));
        // A contour of n coordinates has n − 1 edges, so the empty edge brings it to n items.
        // Without it the edges of the second contour would slip by one against their vertex
        // indices, which AddWallPartPiece uses to look edges up.
        if (closeWithZeroEdge) edges.Push(Geometry::Sector{});
    }
}

StoryLevels StoryLevelsOf(const GS::Array<Story>& stories)
{
    StoryLevels levels;
    for (const Story& story : stories) levels.Push(GS::Pair<short, double>(story.index, story.level));
    return levels;
}

// Links the windows and doors of the wall to the zones; the host's code of a failed read.
GSErrCode LinkWallOpenings(const API_Guid& wall, const GS::Array<API_Guid>& zones, Int32 filterBits,
                           LinkTable& links, ReadCache* cache)
{
    // A failed read returns at once, and links already added for the first type stay in the table.
    // Both callers end the work on this wall with the error.
    for (const API_ElemTypeID type : OpeningTypes) {
        const ConnectedElementsRead read = ReadCache_GetConnected(wall, type, filterBits, cache);
        if (read.errorCode != NoError) return read.errorCode;
        for (const API_Guid& opening : read.guids)
            for (const API_Guid& zone : zones) LinkTable_Add(opening, zone, type, links);
    }
    return NoError;
}

// The walls found at the zone's search edges; false when the openings of one cannot be read.
bool FindWallsAtEdges(const API_Guid& zoneGuid, const GS::Array<Geometry::Sector>& searchEdges, OtdRoom& room,
                      LinkTable& links, ReadCache* cache, bool& found)
{
    // Each edge is probed at its midpoint, at the absolute height of the room's top. An edge
    // without a wall is reported and passed over, so one gap does not lose the room; only
    // unreadable openings end the search.
    for (const Geometry::Sector& edge : searchEdges) {
        ElementSearchPars pars;
        pars.type = API_ElemType(API_WallID);
        pars.filterBits = static_cast<API_ElemFilterFlags>(WallSearchFilter);
        pars.loc = API_Coord3D{(edge.c1.x + edge.c2.x) / 2.0, (edge.c1.y + edge.c2.y) / 2.0, room.height + room.level};
        API_Guid wall;
        const GSErrCode err = Element_SearchByCoord(pars, wall);
        if (err != NoError || wall == APINULLGuid) {
            report_error(CollectInfoErr, "ACAPI_Element_SearchElementByCoord element not found", err, zoneGuid);
            continue;
        }
        // The openings are linked before the wall is recorded, so a wall whose openings cannot be
        // read leaves no edge in the room.
        const GSErrCode openingsErr = LinkWallOpenings(wall, {zoneGuid}, FoundWallOpeningFilter, links, cache);
        if (openingsErr != NoError) {
            report_error(CollectInfoErr, "ACAPI_Element_GetConnectedElements", openingsErr, wall);
            return false;
        }
        // One wall can be hit by several edges. They collect under its GUID, and AddEdgePieces
        // later tries one strip for each.
        room.wallEdges[wall].Push(edge);
        LinkTable_Add(wall, zoneGuid, API_WallID, links);
        // Set to true here and never back to false, because the caller may already have found
        // relations or meshes.
        found = true;
    }
    return true;
}

// Makes the room's own floor piece from the zone itself: outline, material and story come from the
// zone, which also stands as its base element, while favoriteType is that of a slab.
OtdSlab ZoneSlabOf(const API_Element& zone, const API_ElementMemo& memo)
{
    OtdSlab slab;
    MemoToPolygon(memo, slab.polygon);  // an unreadable outline leaves the piece without one
    slab.draw.baseGuid = zone.header.guid;
    slab.draw.baseType = API_ZoneID;
    slab.draw.favoriteType = API_SlabID;
    slab.draw.material.material = zone.zone.material;
    slab.story = zone.header.floorInd;
    return slab;
}

// Brings one mesh source up to date. It first checks that the source still describes the same,
// unprepared mesh, and then reads the snapshot. The fields are written before the final status
// test, so a false result can leave a changed source; the caller therefore passes a copy.
bool RefreshMeshSource(MeshFloorSource& source, ReadCache* cache)
{
    if (source.elementType != API_MeshID || source.elementGuid == APINULLGuid ||
        source.elementGuid != source.sourceGuid || source.preparationMode != 0)
        return false;
    const ElementRead read = ReadCache_GetElement(source.elementGuid, cache);
    if (read.errorCode != NoError || read.element.header.guid != source.elementGuid ||
        read.element.header.type.typeID != API_MeshID)
        return false;
    const Int16 code = read.element.mesh.skirt;
    // The skirt code must lie in 1 to 3 and still agree with the codeOne flag stored when the
    // source was made. A mesh changed from code 1 to 2 in the meantime fails here, since codeOne
    // is still true.
    if (code < 1 || code > 3 || source.codeOne != (code == 1)) return false;
    const RoomSurfaceSnapshot snapshot = ReadCache_GetSurfaceSnapshot(read.element.header, cache);
    source.snapshotGuid = snapshot.elementGuid;
    source.snapshotStatus = snapshot.status;
    source.bodies = snapshot.bodies;
    source.readErrors = snapshot.readErrors;
    return (snapshot.status == 1 || snapshot.status == 2) && snapshot.elementGuid == source.sourceGuid;
}

}  // namespace

// ---- preparing and collecting zones ----

bool RoomBook_PrepareZones(RoomBookContext& context, const GS::Array<API_Guid>& zones)
{
    context.relationKinds = RelationKinds;
    context.relationKindCount = RelationKindCount;
    // Has to come before the slab table and the mesh discovery, as both receive classItems, and
    // ZoneSlabTable_Build leaves out the slabs classified under it.
    FinishClassification_Read(context.classMap, context.classItems);
    context.stories = GetStoryList();
    ZoneSlabTable_Build(context.zoneSlabs, context.classItems, zones, &context.readCache, context.planPrefilters);

    GS::HashTable<API_Guid, Geometry::Polygon2D> zonePolygons;
    for (const API_Guid& zone : zones) {
        API_ElementMemo memo;
        Geometry::Polygon2D polygon;
        // An unreadable outline ends the whole preparation here, whereas ZoneSlabTable_Build
        // merely passes over such a zone. Mesh discovery thus starts only with a polygon for every
        // zone.
        GSErrCode err = ACAPI_Element_GetMemo(zone, &memo, APIMemoMask_Polygon);
        if (err == NoError) err = MemoToPolygon(memo, polygon);
        if (err != NoError) {
            report_error("Mesh discovery", "Zone polygon unavailable; stopped before writing", err, zone);
            return false;
        }
        zonePolygons.Put(zone, polygon);
    }
    return MeshFloor_Discover(context.meshFloorSources, context.classItems, zonePolygons, &context.readCache,
                              context.planPrefilters);
}

// Runs in two passes: first each zone becomes a room with its links, then the openings of all
// linked walls are added. The second pass waits because relations and surface candidates of any
// zone can still bring new walls.
bool RoomBook_CollectRooms(const GS::Array<API_Guid>& zones, RoomBookContext& context,
                           const GS::UniString& progressTitle, Int32& progressCounter)
{
    GS::Array<API_Guid> excluded;
    GuidSet_ToArray(context.classItems, excluded);
    const StoryLevels levels = StoryLevelsOf(context.stories);
    ReadCache* cache = &context.readCache;
    for (const API_Guid& zone : zones) {
        if (StepProgress(progressTitle, progressCounter)) return false;
        OtdRoom room;
        // A zone that fails gets no room, but links made before the failure stay in the table. The
        // element builders therefore check that a zone has a collected room before they use it.
        if (!OtdRoom_CollectInfo(context.stories, zone, room, context.links, context.zoneSlabs, cache,
                                 context.meshFloorSources))
            continue;
        API_Elem_Head head;
        head.type = API_ElemType(API_ZoneID);
        head.guid = zone;
        room.candidates = RoomSurfaceCandidates_Collect(head, excluded, levels, cache);
        if (room.candidates.ok) {
            for (const RoomSurfaceSource& source : room.candidates.sources) {
                ElementsByType_Add(source.elementGuid, source.elementType, context.elementsByType);
                // Walls and slabs known only as surface sources also get a link, so that
                // RoomBook_CollectElements visits them and the second pass finds their openings.
                if (source.elementType == API_WallID || source.elementType == API_SlabID)
                    LinkTable_Add(source.elementGuid, zone, source.elementType, context.links);
            }
            for (const MeshFloorSource& source : room.meshFloorSources)
                ElementsByType_Add(source.elementGuid, API_MeshID, context.elementsByType);
        }
        context.rooms.Put(zone, room);
    }

    if (context.links.ContainsKey(API_WallID)) {
        // A copy: linking the openings adds kinds to the table being walked.
        const GS::HashTable<API_Guid, GS::Array<API_Guid>> walls = context.links.Get(API_WallID);
        // Walls found along an edge are in this table too and are asked again, now with the other
        // filter. The same opening can thus be linked to a zone twice until the repeats are
        // removed below.
        for (const auto& wall : walls) {
            const GSErrCode err =
                LinkWallOpenings(wall.key, wall.value, LinkedWallOpeningFilter, context.links, cache);
            if (err != NoError) {
                report_error(CollectInfoErr, "ACAPI_Element_GetConnectedElements", err, wall.key);
                return false;
            }
        }
    }
    context.elementsByType.Put(API_ZoneID, zones);
    // Comes after the last link of this stage. Repeated zones would otherwise make a wall add the
    // same strips to a room more than once.
    RoomRelations_UniqueElements(context.links);
    return true;
}

// Reads the zone, then its outline and relations, and last searches for walls along its edges. A
// room counts as collected once a relation, a mesh floor or an edge wall was found; slabs from the
// plan overlap are linked but do not count by themselves.
bool OtdRoom_CollectInfo(const GS::Array<Story>& stories, const API_Guid& zoneGuid, OtdRoom& room,
                         LinkTable& links, const ZoneSlabTable& zoneSlabs, ReadCache* cache,
                         const GS::HashTable<API_Guid, GS::Array<MeshFloorSource>>& meshFloorSources)
{
    API_Element zone;
    zone.header.guid = zoneGuid;
    const GSErrCode readErr = ACAPI_Element_Get(&zone);
    if (readErr != NoError) {
        report_error(CollectInfoErr, "ACAPI_Element_Get zone", readErr, zoneGuid);
        return false;
    }
    // Must precede the wall search, which probes at room.height + room.level.
    OtdRoom_SetHeightAndLevel(zone, ElevationToAbsolute(zone.zone.roomBaseLev, zone.header.floorInd, stories), room);
    if (room.height < MinRoomHeight) {
        report_error(CollectInfoErr, "room.height < 0.0001", NoError, zoneGuid);
        room.collected = false;
        return false;
    }
    API_ElementMemo memo;
    const GSErrCode memoErr = ACAPI_Element_GetMemo(zoneGuid, &memo, ZoneMemoMask);
    if (memoErr != NoError) {
        report_error(CollectInfoErr, "ACAPI_Element_GetMemo zone", memoErr, zoneGuid);
        return false;
    }
    GS::Array<Geometry::Sector> searchEdges;
    // An enumeration failure is not returned: both edge lists stay empty, no wall is searched for,
    // and the room can still be collected through its relations or meshes.
    OtdRoom_ZoneEdges(memo, zone, searchEdges, room.outlineEdges);

    RoomRelationValues relations;
    const GSErrCode relationsErr = ReadCache_GetRoomRelations(zoneGuid, cache, relations);
    if (relationsErr != NoError) {
        report_error(CollectInfoErr, "ACAPI_Element_GetRelations zone", relationsErr, zoneGuid);
        return false;
    }

    room.story = zone.header.floorInd;
    bool found = false;
    for (const Int32 kind : RelationKinds) {
        const GS::Array<API_Guid>* related = relations.elementsByType.GetPtr(kind);
        if (related == nullptr || related->IsEmpty()) continue;
        for (const API_Guid& element : *related) LinkTable_Add(element, zoneGuid, kind, links);
        found = true;
    }
    if (const GS::Array<API_Guid>* slabs = zoneSlabs.GetPtr(zoneGuid))
        for (const API_Guid& slab : *slabs) LinkTable_Add(slab, zoneGuid, API_SlabID, links);
    if (const GS::Array<MeshFloorSource>* meshes = meshFloorSources.GetPtr(zoneGuid)) {
        room.meshFloorSources = *meshes;
        if (!meshes->IsEmpty()) found = true;
    }
    room.zoneSlab = ZoneSlabOf(zone, memo);
    if (!FindWallsAtEdges(zoneGuid, searchEdges, room, links, cache, found)) return false;

    room.wallParts = relations.wallParts;
    room.beamParts = relations.beamParts;
    room.zoneGuid = zoneGuid;
    room.collected = found;
    room.materials[Material_Zone].material = zone.zone.material;
    return room.collected;
}

// The floor offset is added before rounding. A base level of 3.0 with an offset of 0.0504 gives
// 3.05, and rounding the sum keeps later level comparisons free of tiny differences.
void OtdRoom_SetHeightAndLevel(const API_Element& zone, double absoluteBaseLevel, OtdRoom& room)
{
    room.height = round_to_digits(zone.zone.roomHeight, 3);
    room.level = round_to_digits(absoluteBaseLevel + zone.zone.roomFlrLevOffset, 3);
}

void OtdRoom_ZoneEdges(const API_ElementMemo& memo, const API_Element& zone, GS::Array<Geometry::Sector>& searchEdges,
                       GS::Array<Geometry::Sector>& outlineEdges)
{
    ReductionSectors sectors;
    if (RoomReductions_Collect(zone.header.guid, sectors) != NoError) return;
    // The contour ends carry a leading entry in front of the first contour, so {0, 5, 10} means
    // two contours. The empty case is taken apart because subtracting from an unsigned 0 would
    // wrap round.
    const USize contours = memo.pends.IsEmpty() ? 0 : memo.pends.GetSize() - 1;
    AddContourEdges(memo.coords, memo.pends, contours, true, outlineEdges);
    for (const Geometry::Sector& wallEdge : sectors.walls) {
        // Sectors_FindMatch is given a copy, and the edge searched later is the one it leaves
        // there.
        Geometry::Sector matched = wallEdge;
        if (Sectors_FindMatch(matched, sectors.outline)) searchEdges.Push(matched);
    }
}

// ---- elements of the rooms ----

bool RoomBook_CollectElements(RoomBookContext& context, const GS::UniString& progressTitle, Int32& progressCounter)
{
    // Without a prepared context the built-in kinds and their count are used together, so the
    // pointer and the count always belong to the same array.
    const Int32* kinds = context.relationKinds != nullptr ? context.relationKinds : RelationKinds;
    const Int32 kindCount = context.relationKinds != nullptr ? context.relationKindCount : RelationKindCount;
    ReadCache* cache = &context.readCache;
    for (Int32 k = 0; k < kindCount; ++k) {
        const Int32 kind = kinds[k];
        const GS::HashTable<API_Guid, GS::Array<API_Guid>>* elements = context.links.GetPtr(kind);
        if (elements == nullptr) continue;
        for (const auto& entry : *elements) {
            if (StepProgress(progressTitle, progressCounter)) return false;
            // Zones are exempt from the filter. Elements classified under the run's own items are
            // skipped next, so they do not come back as sources.
            if (kind != API_ZoneID && !Element_PassesFilter(entry.key)) continue;
            API_Guid item;
            if (ReadCache_FindClassificationIn(entry.key, context.classItems, item, cache)) continue;
            // Columns, beams and zones match no branch and produce nothing here; their links
            // remain in the table.
            if (kind == API_WallID)
                OtdWall_Create_FromWall(context.stories, entry.key, entry.value, context.rooms, context.openings,
                                        context.elementsByType, cache);
            else if (kind == API_WindowID || kind == API_DoorID)
                Opening_Create_One(context.stories, entry.key, context.openings, context.elementsByType);
            else if (kind == API_SlabID)
                OtdSlab_FindInRoom(context.stories, entry.key, entry.value, context.rooms, context.elementsByType,
                                   cache);
        }
    }
    for (const auto& zone : context.meshFloorSources)
        for (const MeshFloorSource& source : zone.value)
            ElementsByType_Add(source.elementGuid, source.elementType, context.elementsByType);
    return true;
}

// Uses the keys of a table as a set and rewrites each list from it. The zones then stand in the
// table's order, not in the order they were linked.
void RoomRelations_UniqueElements(LinkTable& links)
{
    for (const Int32 kind : RelationKinds) {
        GS::HashTable<API_Guid, GS::Array<API_Guid>>* elements = links.GetPtr(kind);
        if (elements == nullptr) continue;
        for (auto& entry : *elements) {
            GS::HashTable<API_Guid, bool> distinct;
            for (const API_Guid& zone : entry.value) distinct.Put(zone, true);
            entry.value.Clear();
            for (const auto& zone : distinct) entry.value.Push(zone.key);
        }
    }
}

// Appends to what the array already holds and takes the keys only; the stored bool plays no part.
void GuidSet_ToArray(const GS::HashTable<API_Guid, bool>& set, GS::Array<API_Guid>& array)
{
    for (const auto& entry : set) array.Push(entry.key);
}

bool OtdRoom_RefreshMeshFloorSnapshots(OtdRoom& room, ReadCache* cache)
{
    if (!room.hasFloor || room.meshFloorSources.IsEmpty()) return true;
    // Works on a copy so that the refresh is all or nothing: if the third of three meshes fails,
    // the first two keep their old snapshots in the room as well.
    GS::Array<MeshFloorSource> sources = room.meshFloorSources;
    for (MeshFloorSource& source : sources)
        if (!RefreshMeshSource(source, cache)) return false;
    room.meshFloorSources = sources;
    return true;
}

// ---- host reading ----

GSErrCode Element_SearchByCoord(const ElementSearchPars& pars, API_Guid& found)
{
    // Cleared first, so a failed search cannot leave the caller with the GUID of an earlier one.
    found = APINULLGuid;
    API_Elem_Head head;
    head.type = pars.type;
    const GSErrCode err = ACAPI_Element_SearchElementByCoord(&pars.loc, pars.filterBits, 0.0, &head);
    if (err == NoError) found = head.guid;
    return err;
}

GSErrCode RoomReductions_Collect(const API_Guid& zoneGuid, ReductionSectors& sectors)
{
    // The callback receives only the polygon, so the target lists reach it through
    // collectingSectors. The scope must cover the host call and resets the variable on return.
    const ReductionSectorsScope scope(sectors);
    return ACAPI_Element_RoomReductions(&zoneGuid, RoomReductions_CollectSectors);
}

void RoomReductions_CollectSectors(API_RoomReductionPolyType* polygon)
{
    if (polygon == nullptr) return;
    GS::Array<Geometry::Sector>* list =
        collectingSectors != nullptr ? ListOfKind(*collectingSectors, polygon->type) : nullptr;
    // Polygons with three coordinates or fewer, or without contours, add nothing. No closing empty
    // edge is asked for, because these lists are compared by position and not looked up by vertex
    // index.
    if (list != nullptr && polygon->nCoords > 3 && polygon->nSubPolys > 0 && !polygon->subPolys.IsEmpty() &&
        !polygon->coords.IsEmpty())
        AddContourEdges(polygon->coords, polygon->subPolys, static_cast<USize>(polygon->nSubPolys), false, *list);
    // Reached for each non-null polygon, also when its kind is not collected, since the handles
    // would otherwise leak.
    ACAPI_DisposeRoomReductionPolyHdls(polygon);
}

}  // namespace Roombook
