/*
 * Finds an element's type from a type record, header, GUID or neighbour id, and prompts the user
 * for clicks. The lookups build on one another: the GUID forms fetch the header from the host and
 * take the type ID from it. PickElement joins the two halves. It takes the neighbour the host
 * snapped to, or has ElemTypeToNeig build one from a coordinate search, then turns the neighbour
 * id back into a type and compares that with the request. One static table maps type IDs to
 * neighbour ids.
 */
#include "ElementTypes.hpp"

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/UserInput.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"

namespace {

// One row of the type-to-neighbour mapping; inIndex is copied into the API_Neig together with
// neigID.
struct NeigOfType {
    API_ElemTypeID type;
    API_NeigID neigID;
    Int32 inIndex;
};

// ElemTypeToNeig scans this from the top and takes the first matching row; a type without a row
// gets no neighbour id. A column yields APINeig_Column with inIndex 0, a wall APINeig_Wall with
// inIndex 1.
const NeigOfType NeigTable[] = {
    {API_WallID, APINeig_Wall, 1},
    {API_ColumnID, APINeig_Column, 0},
    {API_BeamID, APINeig_Beam, 1},
    {API_WindowID, APINeig_Window, 0},
    {API_DoorID, APINeig_Door, 0},
    {API_ObjectID, APINeig_Object, 1},
    {API_LampID, APINeig_Lamp, 1},
    {API_SlabID, APINeig_Slab, 1},
    {API_RoofID, APINeig_Roof, 1},
    {API_MeshID, APINeig_Mesh, 1},
    {API_DimensionID, APINeig_Dimension, 1},
    {API_RadialDimensionID, APINeig_RadialDimension, 1},
    {API_LevelDimensionID, APINeig_LevelDimension, 1},
    {API_AngleDimensionID, APINeig_AngleDimension, 1},
    {API_TextID, APINeig_Text, 1},
    {API_LabelID, APINeig_Label, 1},
    {API_ZoneID, APINeig_Zone, 1},
    {API_HatchID, APINeig_Hatch, 1},
    {API_LineID, APINeig_Line, 1},
    {API_PolyLineID, APINeig_PolyLine, 1},
    {API_ArcID, APINeig_Arc, 1},
    {API_CircleID, APINeig_Circle, 1},
    {API_SplineID, APINeig_Spline, 1},
    {API_HotspotID, APINeig_Hotspot, 1},
    {API_CutPlaneID, APINeig_CutPlane, 1},
    {API_CameraID, APINeig_Camera, 1},
    {API_SectElemID, APINeig_SectElem, 1},
    {API_DrawingID, APINeig_Drawing, 1},
    {API_PictureID, APINeig_Picture, 1},
    {API_DetailID, APINeig_Detail, 1},
    {API_ElevationID, APINeig_Elevation, 1},
    {API_InteriorElevationID, APINeig_InteriorElevation, 1},
    {API_WorksheetID, APINeig_Worksheet, 1},
    {API_CurtainWallID, APINeig_CurtainWall, 1},
    {API_CurtainWallSegmentID, APINeig_CurtainWallSegment, 1},
    {API_CurtainWallFrameID, APINeig_CurtainWallFrame, 1},
    {API_CurtainWallPanelID, APINeig_CurtainWallPanel, 1},
    {API_CurtainWallJunctionID, APINeig_CurtainWallJunction, 1},
    {API_CurtainWallAccessoryID, APINeig_CurtainWallAccessory, 1},
    {API_ShellID, APINeig_Shell, 1},
    {API_SkylightID, APINeig_Skylight, 0},
    {API_MorphID, APINeig_Morph, 1},
    {API_ChangeMarkerID, APINeig_ChangeMarker, 1},
};

// Variation and class count as well as the type ID, so two types that share a typeID but differ in
// variationID do not match.
bool SameType(const API_ElemType& a, const API_ElemType& b)
{
    return a.typeID == b.typeID && a.variationID == b.variationID && a.classID == b.classID;
}

}  // namespace

API_ElemTypeID GetElemTypeIdOf(const API_ElemType& type) { return type.typeID; }

API_ElemTypeID GetElemTypeIdOfHead(const API_Elem_Head& elemHead) { return GetElemTypeIdOf(elemHead.type); }

API_ElemTypeID GetElemTypeIdByGuid(const API_Guid& elemGuid)
{
    API_Elem_Head elemHead;
    elemHead.guid = elemGuid;
    if (ACAPI_Element_GetHeader(&elemHead) != NoError) return API_ZombieElemID;
    return GetElemTypeIdOfHead(elemHead);
}

// Unlike GetElemTypeIdByGuid, this reports a failure and returns its code, and typeId then keeps
// its former value.
GSErrCode GetTypeByGUID(const API_Guid& elemGuid, API_ElemTypeID& typeId)
{
    API_Elem_Head elemHead;
    elemHead.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_GetHeader(&elemHead);
    if (err != NoError) {
        report_error("GetTypeByGUID", "", err, elemGuid);
        return err;
    }
    typeId = GetElemTypeIdOfHead(elemHead);
    return NoError;
}

// typeName is left untouched when the host call fails.
bool GetElemTypeName(const API_Elem_Head& elemHead, std::string& typeName)
{
    GS::UniString name;
    if (ACAPI_Element_GetElemTypeName(elemHead.type, name) != NoError) return false;
    typeName = name.ToUtf8();
    TruncateUtf8ToCharacters(typeName, 255);
    return true;
}

// Reads the member of element that the header's type selects, so for the three curtain-wall types
// element must be filled and belong to elemHead. A panel returns API_CurtainWallPanelID while
// ownerType becomes API_ObjectID; a type outside those three is its own owner.
API_ElemTypeID GetOwnerGuidAndType(const API_Element& element, const API_Elem_Head& elemHead,
                                   API_ElemTypeID& ownerType, API_Guid& ownerGuid)
{
    const API_ElemTypeID typeId = GetElemTypeIdOfHead(elemHead);
    switch (typeId) {
        case API_CurtainWallPanelID:
            ownerGuid = element.cwPanel.objectGuid;
            ownerType = API_ObjectID;
            break;
        case API_CurtainWallJunctionID:
            ownerGuid = element.cwJunction.objectGuid;
            ownerType = API_ObjectID;
            break;
        case API_CurtainWallAccessoryID:
            ownerGuid = element.cwAccessory.objectGuid;
            ownerType = API_ObjectID;
            break;
        default:
            ownerGuid = elemHead.guid;
            ownerType = typeId;
            break;
    }
    return typeId;
}

// When the host returns no point the result is false and point stays unchanged. The height of the
// click is dropped.
bool PickPoint(const GS::UniString& prompt, API_Coord& point)
{
    API_GetPointType pointInfo;
    pointInfo.prompt = prompt.GetPrefix(API_UniLen);
    if (ACAPI_UserInput_GetPoint(&pointInfo) != NoError) return false;
    point.x = pointInfo.pos.x;
    point.y = pointInfo.pos.y;
    return true;
}

bool PickElement(const GS::UniString& prompt, const API_ElemType& requestedType, API_Neig& neig,
                 API_ElemType& type, API_Guid& guid, API_Coord3D& point, bool clearElemPart)
{
    API_GetPointType pointInfo;
    pointInfo.prompt = prompt.GetPrefix(API_UniLen);
    if (ACAPI_UserInput_GetPoint(&pointInfo) != NoError) return false;
    if (pointInfo.neig.neigID == APINeig_None) {
        // A click inside an element's area snaps to nothing; look for one under the point.
        API_Elem_Head found;
        found.type = requestedType;
        if (ACAPI_Element_SearchElementByCoord(&pointInfo.pos, APIFilt_OnVisibleLayer | APIFilt_OnCurrentStory,
                                               1000000.0, &found) == NoError)
            ElemTypeToNeig(pointInfo.neig, found);
    }
    // Cleared before the copy below, so that the caller's neig receives the emptied part ID.
    if (clearElemPart) pointInfo.neig.elemPartId = API_ElemPartId();

    // The results are filled before the type is checked, so after a false return they may describe
    // a rejected element. Only a failed prompt leaves them as they were.
    neig = pointInfo.neig;
    type = GetElemTypeByNeigId(neig.neigID);
    guid = neig.guid;
    point = pointInfo.pos;

    // Tested before the any-type case, otherwise a click that yields no element type would pass as
    // a match.
    if (type.typeID == API_ZombieElemID) return false;
    if (requestedType.typeID == API_ZombieElemID || SameType(type, requestedType)) return true;
    // A section element can still match through the type of its parent: a cut wall satisfies a
    // request for walls. type and guid go on describing the section element, not the wall.
    if (type.typeID != API_SectElemID) return false;
    API_Element element;
    element.header.guid = guid;
    if (ACAPI_Element_Get(&element) != NoError) return false;
    return SameType(element.sectElem.parentType, requestedType);
}

API_ElemType GetElemTypeByNeigId(API_NeigID neigID)
{
    API_ElemType type;
    if (ACAPI_Element_NeigIDToElemType(neigID, type) != NoError) return API_ElemType();
    return type;
}

bool ElemTypeToNeig(API_Neig& neig, const API_Elem_Head& elemHead)
{
    // Reset first so that nothing from an earlier click survives. After a false return neig still
    // carries the GUID, but no id from the table.
    neig = API_Neig();
    neig.guid = elemHead.guid;
    API_ElemTypeID typeId = GetElemTypeIdOfHead(elemHead);
    // A header with a GUID but no type gets its type from the host. With a null GUID the call is
    // spared and the scan below finds nothing.
    if (typeId == API_ZombieElemID && elemHead.guid != APINULLGuid) typeId = GetElemTypeIdByGuid(elemHead.guid);
    for (const NeigOfType& entry : NeigTable) {
        if (entry.type != typeId) continue;
        neig.neigID = entry.neigID;
        neig.inIndex = entry.inIndex;
        return true;
    }
    return false;
}
