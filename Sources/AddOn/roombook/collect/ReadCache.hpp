#pragma once
// The run's memo of host reads. Each read is made once per run and kept with its error code,
// so a failed read gives every later caller the same code instead of being retried. Without a
// cache (null) every call reads straight from the host and keeps nothing.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

ElementRead ReadCache_GetElement(const API_Guid& guid, ReadCache* cache);
ClassificationRead ReadCache_GetClassification(const API_Guid& guid, ReadCache* cache);
// The first of the element's items (host order) that is in `items`; false for none, for an
// unclassified element and for a failed read.
bool ReadCache_FindClassificationIn(const API_Guid& guid, const GS::HashTable<API_Guid, bool>& items,
                                    API_Guid& itemGuid, ReadCache* cache);
// The four request fields are the key: the same element asked with another filter is a new read.
ConnectedElementsRead ReadCache_GetConnected(const API_Guid& guid, API_ElemTypeID typeId, Int32 filterBits,
                                             ReadCache* cache, Int32 variationId = 0,
                                             const API_Guid& renovationFilterGuid = APINULLGuid);
// Walls, columns, slabs and beams of the zone with the wall and beam parts. A failed read is
// returned and not kept.
GSErrCode ReadCache_GetRoomRelations(const API_Guid& zoneGuid, ReadCache* cache, RoomRelationValues& relations);
RoomSurfaceSnapshot ReadCache_GetSurfaceSnapshot(const API_Elem_Head& head, ReadCache* cache);

// Visible on its layer and shown by the renovation filter (bits 0x402). Not memoised.
bool Element_PassesFilter(const API_Guid& guid);

}  // namespace Roombook
