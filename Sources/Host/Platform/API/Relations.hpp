#pragma once
// How elements relate: the openings of a wall, the zones on both sides of an opening, what a
// zone encloses, and the owners of the parts of compound elements.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"

// The elements of connectedElemType connected to the element: the windows (API_WindowID),
// doors (API_DoorID) and generic openings (API_OpeningID) a wall holds, in the project's order,
// passing the filter bits and, for a variation other than generic, of that variation. The
// renovation filter judges APIFilt_VisibleByRenovation: null is the filter in force, the only
// one the host knows, so any other GUID is APIERR_BADPARS. The list is appended to; an element
// that holds none adds nothing. APIERR_BADID for an unknown element, APIERR_BADPARS for a null
// list.
GSErrCode ACAPI_Element_GetConnectedElements(const API_Guid& guid, const API_ElemType& connectedElemType,
                                             GS::Array<API_Guid>* connectedElements,
                                             API_ElemFilterFlags filterBits = APIFilt_None,
                                             const API_Guid& renovationFilterGuid = APINULLGuid);

// The zones on both sides of a window, door, skylight or curtain-wall part; null when none.
struct API_WindowRelation {
    API_Guid fromRoom;
    API_Guid toRoom;
};

// A wall along a zone: the stretch of its reference line (tBeg to tEnd, metres from its start)
// along zone edge roomEdge (1-based).
struct API_WallPart {
    API_Guid guid;
    Int32 roomEdge = 0;
    double tBeg = 0.0;
    double tEnd = 0.0;
};

// A beam over a zone: the stretch of its reference line over it.
struct API_BeamPart {
    API_Guid guid;
    double tBeg = 0.0;
    double tEnd = 0.0;
};

// What a zone encloses, by element type, each list in the project's order, with the stretches
// of the walls along it and of the beams over it.
struct API_RoomRelation {
    GS::HashTable<Int32, GS::Array<API_Guid>> elementsGroupedByType;  // by API_ElemTypeID
    GS::Array<API_WallPart> wallPart;
    GS::Array<API_BeamPart> beamPart;
};

// An opening or a curtain-wall part with otherType a zone gives its zones. A zone with
// otherType a zone or API_ZombieElemID gives everything it encloses; with another type only the
// elements of that type, the wall parts only for walls and the beam parts only for beams.
// APIERR_BADID for an unknown element, APIERR_BADPARS for any other pairing.
GSErrCode ACAPI_Element_GetRelations(const API_Guid& guid, const API_ElemType& otherType, API_WindowRelation* relData);
GSErrCode ACAPI_Element_GetRelations(const API_Guid& guid, const API_ElemType& otherType, API_RoomRelation* relData);
GSErrCode ACAPI_DisposeRoomRelationHdls(API_RoomRelation* roomInfo);

// One polygon of a zone's area reductions, handed to the enumeration's callback: type 1 the
// zone's own outline, 2 a wall standing in or along it, 3 a column, 5 a part lower than the
// zone's reduction height (4 and others: further kinds). The lists are the callback's, which
// releases them with ACAPI_DisposeRoomReductionPolyHdls.
struct API_RoomReductionPolyType {
    Int32 type = 0;
    Int32 nCoords = 0;    // coordinates, the closing repeats included
    Int32 nSubPolys = 0;  // contours
    Int32 nArcs = 0;
    GS::Array<API_Coord> coords;   // entry 0 unused; each contour ends on a repeat of its first
    GS::Array<Int32> subPolys;     // entry 0 = 0, then the index of each contour's last coordinate
    GS::Array<API_PolyArc> arcs;
};
using RoomReductionPolyProc = void(API_RoomReductionPolyType* polygon);

// Calls proc once for each reduction polygon of the zone, in the host's order. APIERR_BADID
// for an unknown element, APIERR_BADELEMENTTYPE for one that is not a zone, APIERR_BADPARS for
// a null argument; a failure may come after some polygons were handed out.
GSErrCode ACAPI_Element_RoomReductions(const API_Guid* zoneGuid, RoomReductionPolyProc* proc);
GSErrCode ACAPI_DisposeRoomReductionPolyHdls(API_RoomReductionPolyType* polygon);

enum API_HierarchicalOwnerType : Int32 {
    API_ParentHierarchicalOwner = 0,  // the element right above
    API_RootHierarchicalOwner = 1,    // the topmost one
};

enum API_HierarchicalElemType : Int32 {
    API_SingleElem = 0,
    API_MainElem = 1,  // owns other elements
    API_SubElem = 2,
};

// The owner of a part of a curtain wall, stair or railing, of a column or beam segment, or of
// an opening placed in a curtain wall; the owner's kind goes to hierarchicalElemType. An
// element without such an owner gives the null GUID and API_SingleElem. APIERR_BADID for an
// unknown element.
GSErrCode ACAPI_HierarchicalEditing_GetHierarchicalElementOwner(const API_Guid* elemGuid,
                                                                const API_HierarchicalOwnerType* ownerType,
                                                                API_HierarchicalElemType* hierarchicalElemType,
                                                                API_Guid* ownerElemGuid);
