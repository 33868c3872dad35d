#pragma once
// The walls, openings and slabs around the zones of a run: each window and door filed under its
// owner wall, each wall cut into finishing strips along the zone edges it bounds, each slab
// under or over a zone kept as the zone's floor or ceiling slab, and the slabs overlapping each
// zone in plan.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// The slabs on visible layers whose plan overlaps each zone's, finishing slabs left out. A zone
// or slab whose polygon cannot be read takes no part. `prefilter` off weighs every slab against
// every zone, where on only the zones whose plan box meets the slab's are.
void ZoneSlabTable_Build(ZoneSlabTable& table, const GS::HashTable<API_Guid, bool>& classItems,
                         const GS::Array<API_Guid>& zones, ReadCache* cache, bool prefilter = true);

// Files the slab as floor and/or ceiling slab of each collected room it reaches (its top at most
// 0.5 below the floor, its bottom at most 0.5 above the ceiling), with its surface source.
void OtdSlab_FindInRoom(const GS::Array<Story>& stories, const API_Guid& slabGuid, const GS::Array<API_Guid>& zones,
                        GS::HashTable<API_Guid, OtdRoom>& rooms, ElementsByType& elementsByType, ReadCache* cache);

// The wall's strips in each collected room: one along every edge the wall was found at and one
// for every wall part of the zone relations, each with the wall's openings clipped onto it.
void OtdWall_Create_FromWall(const GS::Array<Story>& stories, const API_Guid& wallGuid,
                             const GS::Array<API_Guid>& zones, GS::HashTable<API_Guid, OtdRoom>& rooms,
                             const OpeningTable& openings, ElementsByType& elementsByType, ReadCache* cache);

// Files a window or door under its owner wall as read; an opening narrower or lower than 1e-4
// is left out.
void Opening_Create_One(const GS::Array<Story>& stories, const API_Guid& openingGuid, OpeningTable& openings,
                        ElementsByType& elementsByType);

}  // namespace Roombook
