/*
 * Answers questions about how elements belong together: what an element owns, which zones lie
 * beside an opening, what a zone contains, how its outline is reduced, and who stands above an
 * element in a hierarchy. The queries pass the host-call check first, then test their pointers,
 * then look the element up, so an earlier failure hides a later one. Relations are read from ids
 * stored in the model, and an id in a stored list that no longer resolves is skipped. The two
 * dispose functions only reset the caller's struct and need no project.
 */
#include "API/Relations.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "ElementIndex.hpp"

namespace {

using Host::Model::Element;

// The curtain wall test is a range over the enum, so it depends on the segment to accessory types
// staying consecutive; a type inserted between them would be accepted too.
bool HasZonesBeside(API_ElemTypeID type)
{
    return type == API_WindowID || type == API_DoorID || type == API_SkylightID ||
           (type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID);
}

// Elements that own others in the hierarchy; a wall holding a window does not.
bool IsHierarchicalOwnerType(API_ElemTypeID type)
{
    return type == API_CurtainWallID || type == API_StairID || type == API_RailingID || type == API_ColumnID ||
           type == API_BeamID;
}

// Goes up one level. The result is null when there is no owner, when the owner's id does not
// resolve, or when the owner is of a type that does not count as a hierarchy, so callers can treat
// all three as the top.
const Element* HierarchicalParent(const Host::Model::Project& project, const Element& element)
{
    if (element.owner == APINULLGuid) return nullptr;
    const Element* owner = Host::Model::FindElement(project, element.owner);
    if (owner == nullptr || !IsHierarchicalOwnerType(owner->type)) return nullptr;
    return owner;
}

}  // namespace

GSErrCode ACAPI_Element_GetConnectedElements(const API_Guid& guid, const API_ElemType& connectedElemType,
                                             GS::Array<API_Guid>* connectedElements, API_ElemFilterFlags filterBits,
                                             const API_Guid& renovationFilterGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetConnectedElements")) return failure;
    if (connectedElements == nullptr || renovationFilterGuid != APINULLGuid) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    if (Host::Model::FindElement(project, guid) == nullptr) return APIERR_BADID;
    // Matches are appended: entries already in the caller's array stay, and an element that owns
    // nothing suitable gives NoError with nothing added.
    for (const API_Guid& owned : HostImpl::OwnedElements(project, guid)) {
        const Element* found = Host::Model::FindElement(project, owned);
        if (found == nullptr || found->type != connectedElemType.typeID) continue;
        const Element& e = *found;
        if (!HostImpl::PassesFilter(project, e, filterBits, connectedElemType.variationID)) continue;
        connectedElements->Push(e.guid);
    }
    return NoError;
}

GSErrCode ACAPI_Element_GetRelations(const API_Guid& guid, const API_ElemType& otherType, API_WindowRelation* relData)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetRelations")) return failure;
    if (relData == nullptr) return APIERR_BADPARS;
    const Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), guid);
    if (element == nullptr) return APIERR_BADID;
    // Both halves must hold: the question has to be about zones, and the element has to be of a
    // type that records a zone on either side.
    if (otherType.typeID != API_ZoneID || !HasZonesBeside(element->type)) return APIERR_BADPARS;
    relData->fromRoom = element->record.fromZone;
    relData->toRoom = element->record.toZone;
    return NoError;
}

GSErrCode ACAPI_Element_GetRelations(const API_Guid& guid, const API_ElemType& otherType, API_RoomRelation* relData)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetRelations")) return failure;
    if (relData == nullptr) return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    const Element* zone = Host::Model::FindElement(project, guid);
    if (zone == nullptr) return APIERR_BADID;
    if (zone->type != API_ZoneID) return APIERR_BADPARS;
    // Asking for zones or for API_ZombieElemID means no type filter: each related element and both
    // part lists are returned.
    const bool all = otherType.typeID == API_ZoneID || otherType.typeID == API_ZombieElemID;
    *relData = API_RoomRelation();
    for (const API_Guid& related : zone->record.roomElements) {
        const Element* e = Host::Model::FindElement(project, related);
        if (e == nullptr || (!all && e->type != otherType.typeID)) continue;
        // The group for a type is created on its first element, because Get below needs an
        // existing key. Types with no related element therefore have no key at all, rather than an
        // empty array.
        if (!relData->elementsGroupedByType.ContainsKey(e->type))
            relData->elementsGroupedByType.Add(e->type, GS::Array<API_Guid>());
        relData->elementsGroupedByType.Get(e->type).Push(related);
    }
    if (all || otherType.typeID == API_WallID)
        for (const Host::Model::ZoneWallPart& part : zone->record.wallParts)
            relData->wallPart.Push(API_WallPart{part.wall, part.edge, part.from, part.to});
    if (all || otherType.typeID == API_BeamID)
        for (const Host::Model::ZoneBeamPart& part : zone->record.beamParts)
            relData->beamPart.Push(API_BeamPart{part.beam, part.from, part.to});
    return NoError;
}

GSErrCode ACAPI_DisposeRoomRelationHdls(API_RoomRelation* roomInfo)
{
    if (roomInfo == nullptr) return APIERR_BADPARS;
    *roomInfo = API_RoomRelation();
    return NoError;
}

namespace {

// Coordinates from entry 1, each contour closed by a repeat of its first point; arcs by the
// 1-based indexes of the edge's two ends.
API_RoomReductionPolyType ReductionPolygonOf(const Host::Model::RoomReduction& reduction)
{
    // Worked example: a triangle as the only contour fills coords 1 to 3 and repeats its first
    // point at 4, so subPolys is {0, 4}, nCoords is 4 and nSubPolys is 1. An arc with from = 2
    // gives begin = 1 + 2 = 3 and runs from 3 to 4, the closing point, which is why the last edge
    // needs no wrap-around.
    API_RoomReductionPolyType polygon;
    polygon.type = reduction.type;
    // Entry 0 of both arrays is a placeholder that keeps real entries 1-based; the counts at the
    // end leave it out.
    polygon.coords.Push(API_Coord());
    polygon.subPolys.Push(0);
    for (const Host::Model::PolygonContour& contour : reduction.contours) {
        // An empty contour has no first point to repeat, so it is dropped together with its arcs.
        if (contour.points.IsEmpty()) continue;
        const Int32 start = static_cast<Int32>(polygon.coords.GetSize());
        for (const API_Coord& point : contour.points) polygon.coords.Push(point);
        polygon.coords.Push(contour.points[0]);
        // Each contour is recorded by the index of its closing point; the next one starts right
        // after it.
        polygon.subPolys.Push(static_cast<Int32>(polygon.coords.GetSize()) - 1);
        for (const Host::Model::PolygonArc& arc : contour.arcs) {
            const Int32 begin = start + static_cast<Int32>(arc.from);
            polygon.arcs.Push(API_PolyArc{begin, begin + 1, arc.angle});
        }
    }
    polygon.nCoords = static_cast<Int32>(polygon.coords.GetSize()) - 1;
    polygon.nSubPolys = static_cast<Int32>(polygon.subPolys.GetSize()) - 1;
    polygon.nArcs = static_cast<Int32>(polygon.arcs.GetSize());
    return polygon;
}

}  // namespace

GSErrCode ACAPI_Element_RoomReductions(const API_Guid* zoneGuid, RoomReductionPolyProc* proc)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_RoomReductions")) return failure;
    if (zoneGuid == nullptr || proc == nullptr) return APIERR_BADPARS;
    const Element* zone = Host::Model::FindElement(std::as_const(Host::GetProject()), *zoneGuid);
    if (zone == nullptr) return APIERR_BADID;
    if (zone->type != API_ZoneID) return APIERR_BADELEMENTTYPE;
    // A copy: the callback may read the project, and nothing it does changes what is handed out.
    const GS::Array<Host::Model::RoomReduction> reductions = zone->zone.reductions;
    for (const Host::Model::RoomReduction& reduction : reductions) {
        // Each polygon is a step of its own, so a test can make the host stop part way.
        if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_RoomReductions/polygon"))
            return failure;
        // The polygon lives only for this step, so the callback must copy what it wants to keep.
        // Polygons delivered before a failing step are not taken back.
        API_RoomReductionPolyType polygon = ReductionPolygonOf(reduction);
        proc(&polygon);
    }
    return NoError;
}

GSErrCode ACAPI_DisposeRoomReductionPolyHdls(API_RoomReductionPolyType* polygon)
{
    if (polygon == nullptr) return APIERR_BADPARS;
    // Arrays and counts are emptied together so that they keep agreeing; the type is left as it
    // was.
    polygon->coords.Clear();
    polygon->subPolys.Clear();
    polygon->arcs.Clear();
    polygon->nCoords = 0;
    polygon->nSubPolys = 0;
    polygon->nArcs = 0;
    return NoError;
}

GSErrCode ACAPI_HierarchicalEditing_GetHierarchicalElementOwner(const API_Guid* elemGuid,
                                                                const API_HierarchicalOwnerType* ownerType,
                                                                API_HierarchicalElemType* hierarchicalElemType,
                                                                API_Guid* ownerElemGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_HierarchicalEditing_GetHierarchicalElementOwner"))
        return failure;
    if (elemGuid == nullptr || ownerType == nullptr || hierarchicalElemType == nullptr || ownerElemGuid == nullptr)
        return APIERR_BADPARS;
    const Host::Model::Project& project = Host::GetProject();
    const Element* element = Host::Model::FindElement(project, *elemGuid);
    if (element == nullptr) return APIERR_BADID;
    // This is the answer for a direct owner query. For the root, the loop below climbs on: with an
    // element owned by A and A owned by B, it ends at B. An element without a hierarchical owner
    // is no error and yields APINULLGuid with API_SingleElem.
    const Element* owner = HierarchicalParent(project, *element);
    if (*ownerType == API_RootHierarchicalOwner) {
        // Bounded by the element count, so an owner cycle in a hand-written file cannot hang.
        for (USize step = 0; owner != nullptr && step < project.elements.GetSize(); ++step) {
            const Element* above = HierarchicalParent(project, *owner);
            if (above == nullptr) break;
            owner = above;
        }
    }
    *ownerElemGuid = owner != nullptr ? owner->guid : APINULLGuid;
    *hierarchicalElemType = owner != nullptr ? API_MainElem : API_SingleElem;
    return NoError;
}
