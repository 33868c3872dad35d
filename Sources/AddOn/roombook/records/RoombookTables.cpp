/*
 * Appends to the lists that tie elements to zones and types to elements, and empties the work
 * tables of a room or of the whole run once calculation is over.
 */
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

void LinkTable_Add(const API_Guid& elementGuid, const API_Guid& zoneGuid, Int32 kind, LinkTable& table)
{
    if (elementGuid == APINULLGuid || zoneGuid == APINULLGuid) return;
    table[kind][elementGuid].Push(zoneGuid);
}

void ElementsByType_Add(const API_Guid& elementGuid, Int32 elementType, ElementsByType& table)
{
    if (elementGuid == APINULLGuid) return;
    table[elementType].Push(elementGuid);
}

// Assigning empty tables, not clearing them, hands their storage back.
void OtdRoom_ReleaseCalculation(OtdRoom& room)
{
    // A work table added to OtdRoom must be listed here too, or it keeps its storage for as long
    // as the room lives.
    room.wallEdges = {};
    room.outlineEdges = {};
    room.candidates = {};
    room.partition = {};
    room.wallParts = {};
    room.beamParts = {};
    room.floorSlabs = {};
    room.ceilingSlabs = {};
    room.surfaceSources = {};
    room.meshFloorSources = {};
    room.straightWallPieces = {};
    room.profileWallPieces = {};
    room.profileSections = {};
    room.surfaceWalls = {};
    room.profileRegion = {};
    room.profileFloorSources = {};
    room.slabCandidates = {};
}

void RoomBookContext_ReleaseCalculation(RoomBookContext& context)
{
    // The memo is emptied member by member: a fresh ReadCache would also drop the connections and
    // classifications.
    context.readCache.snapshots = {};
    context.readCache.elements = {};
    context.readCache.roomRelations = {};
    context.links = {};
    context.layerDict = {};
    context.favorites = {};
    context.elementsByType = {};
    context.openings = {};
    context.zoneSlabs = {};
    context.meshFloorSources = {};
}

}  // namespace Roombook
