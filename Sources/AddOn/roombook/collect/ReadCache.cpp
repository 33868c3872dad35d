/*
 * Wraps the host's element, classification, connection, relation and surface reads so that an
 * answer already in the run's cache is returned without asking the host again. Each read looks in
 * its own table of the cache, calls the host on a miss, stores the result and returns a copy. Room
 * relations differ: they are put together from several host calls and stored only when all of them
 * succeed. The filter test at the end goes to the host on every call.
 */
#include "roombook/collect/ReadCache.hpp"

#include "API/Classifications.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementRecords.hpp"
#include "API/Relations.hpp"
#include "roombook/collect/RoomSurfaces.hpp"

namespace Roombook {

ElementRead ReadCache_GetElement(const API_Guid& guid, ReadCache* cache)
{
    // Elements are held through shared pointers, hence the double dereference; the caller gets its
    // own copy and cannot alter the cached one.
    if (cache != nullptr)
        if (const auto* known = cache->elements.GetPtr(guid)) return **known;
    ElementRead read;
    read.element = API_Element();
    // The host finds the element by the guid in the header, so it must be set before the call.
    read.element.header.guid = guid;
    read.errorCode = ACAPI_Element_Get(&read.element);
    read.element.header.guid = guid;  // a failed read still names the element asked for
    // Stored whatever the error code, so callers must check errorCode before using the element.
    if (cache != nullptr) cache->elements.Add(guid, std::make_shared<const ElementRead>(read));
    return read;
}

ClassificationRead ReadCache_GetClassification(const API_Guid& guid, ReadCache* cache)
{
    if (cache != nullptr)
        if (const ClassificationRead* known = cache->classifications.GetPtr(guid)) return *known;
    ClassificationRead read;
    read.errorCode = ACAPI_Element_GetClassificationItems(guid, read.items);
    if (cache != nullptr) cache->classifications.Add(guid, read);
    return read;
}

bool ReadCache_FindClassificationIn(const API_Guid& guid, const GS::HashTable<API_Guid, bool>& items,
                                    API_Guid& itemGuid, ReadCache* cache)
{
    const ClassificationRead read = ReadCache_GetClassification(guid, cache);
    if (read.errorCode != NoError) return false;
    for (const GS::Pair<API_Guid, API_Guid>& pair : read.items) {
        // Each pair holds the classification system first and the item second; only the item is
        // looked up. itemGuid is written on a match alone and keeps its old value when false is
        // returned.
        if (!items.ContainsKey(pair.second)) continue;
        itemGuid = pair.second;
        return true;
    }
    return false;
}

ConnectedElementsRead ReadCache_GetConnected(const API_Guid& guid, API_ElemTypeID typeId, Int32 filterBits,
                                             ReadCache* cache, Int32 variationId,
                                             const API_Guid& renovationFilterGuid)
{
    // The table is keyed by guid only, so the requests made for one element sit in a list that is
    // searched for the same four fields. A field added to the request must be compared here too,
    // or one request would get another's answer.
    if (cache != nullptr)
        if (const GS::Array<ConnectedElementsRead>* requests = cache->connected.GetPtr(guid))
            for (const ConnectedElementsRead& known : *requests)
                if (known.typeId == typeId && known.filterBits == filterBits && known.variationId == variationId &&
                    known.renovationFilterGuid == renovationFilterGuid)
                    return known;
    ConnectedElementsRead read;
    read.typeId = typeId;
    read.filterBits = filterBits;
    read.variationId = variationId;
    read.renovationFilterGuid = renovationFilterGuid;
    const API_ElemType type(typeId, static_cast<API_ElemVariationID>(variationId));
    read.errorCode = ACAPI_Element_GetConnectedElements(guid, type, &read.guids,
                                                        static_cast<API_ElemFilterFlags>(filterBits),
                                                        renovationFilterGuid);
    if (cache != nullptr) {
        // The first request for an element creates its list; later ones with other fields are
        // appended to it.
        if (!cache->connected.ContainsKey(guid)) cache->connected.Add(guid, GS::Array<ConnectedElementsRead>());
        cache->connected.Get(guid).Push(read);
    }
    return read;
}

namespace {

void TakeWallParts(const API_RoomRelation& relation, RoomRelationValues& values)
{
    // Cleared first, because the full relation may take the parts a second time and must replace
    // them, not double them.
    values.wallParts.Clear();
    for (const API_WallPart& part : relation.wallPart)
        values.wallParts.Push(RoomWallPart{part.guid, part.roomEdge, part.tBeg, part.tEnd});
}

void TakeBeamParts(const API_RoomRelation& relation, RoomRelationValues& values)
{
    values.beamParts.Clear();
    for (const API_BeamPart& part : relation.beamPart)
        values.beamParts.Push(RoomBeamPart{part.guid, part.tBeg, part.tEnd});
}

}  // namespace

// The result is built in a local value, so on an error `relations` is untouched and nothing is
// cached, and the next call asks the host again.
GSErrCode ReadCache_GetRoomRelations(const API_Guid& zoneGuid, ReadCache* cache, RoomRelationValues& relations)
{
    if (cache != nullptr)
        if (const RoomRelationValues* known = cache->roomRelations.GetPtr(zoneGuid)) {
            relations = *known;
            return NoError;
        }
    RoomRelationValues values;
    // A relation asked for one type may file its elements under another key; the full relation
    // then gives the parts.
    bool retry = false;
    for (const API_ElemTypeID type : {API_WallID, API_ColumnID, API_SlabID, API_BeamID}) {
        API_RoomRelation relation;
        const GSErrCode err = ACAPI_Element_GetRelations(zoneGuid, API_ElemType(type), &relation);
        if (err != NoError) {
            // The relation owns handles that the host allocates, so every way out of a read has to
            // dispose of them, the failing one included.
            ACAPI_DisposeRoomRelationHdls(&relation);
            return err;
        }
        for (const auto& entry : relation.elementsGroupedByType)
            values.elementsByType.Add(entry.key, entry.value);
        if (type == API_WallID) TakeWallParts(relation, values);
        if (type == API_BeamID) TakeBeamParts(relation, values);
        const GS::Array<API_Guid>* taken = relation.elementsGroupedByType.GetPtr(type);
        // Set when the answer has elements but none under the type asked for: a request for beams
        // that returns only a wall group sets it, while a wholly empty answer does not. One such
        // type is enough for the second read.
        if ((taken == nullptr || taken->IsEmpty()) && !relation.elementsGroupedByType.IsEmpty()) retry = true;
        ACAPI_DisposeRoomRelationHdls(&relation);
    }
    if (retry) {
        API_RoomRelation relation;
        const GSErrCode err = ACAPI_Element_GetRelations(zoneGuid, API_ElemType(API_ZombieElemID), &relation);
        if (err != NoError) {
            ACAPI_DisposeRoomRelationHdls(&relation);
            return err;
        }
        // Only the parts are taken from the full relation; the element lists remain those of the
        // four reads by type.
        TakeWallParts(relation, values);
        TakeBeamParts(relation, values);
        ACAPI_DisposeRoomRelationHdls(&relation);
    }
    if (cache != nullptr) cache->roomRelations.Add(zoneGuid, values);
    relations = values;
    return NoError;
}

RoomSurfaceSnapshot ReadCache_GetSurfaceSnapshot(const API_Elem_Head& head, ReadCache* cache)
{
    if (cache != nullptr)
        if (const RoomSurfaceSnapshot* known = cache->snapshots.GetPtr(head.guid)) return *known;
    // The cache key is the guid alone, so the rest of the header matters only for the first read
    // of an element.
    RoomSurfaceSnapshot snapshot = RoomSurfaceSnapshot_Read(head);
    if (cache != nullptr) cache->snapshots.Add(head.guid, snapshot);
    return snapshot;
}

bool Element_PassesFilter(const API_Guid& guid)
{
    return ACAPI_Element_Filter(guid, APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation, APIVarId_Generic,
                                APINULLGuid);
}

}  // namespace Roombook
