/*
 * Prepares what a finishing piece is drawn from and decides whether it is drawn at all. The
 * per-type functions read the named Favorite through GetDefault or GetDefault_NoMemo, fall back to
 * the tool defaults, and overwrite some fields when no name was given. GetExsist loads a placed
 * element instead, and ElementHead_Update then marks in a mask what differs in its head. Where a
 * memo is filled, the caller owns it and must dispose of it. Class_Set and the drawable tests
 * serve the loops that draw a room.
 */
#include "roombook/materials/FinishDefaults.hpp"

#include <cmath>

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Renovation.hpp"
#include "Reporter.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace Roombook {

namespace {

// Used as the lower limit for both the plan length and the height of a piece.
const double MinSegment = 1e-4;
const double FinishWallThickness = 0.001;
// RoomDrawing.cpp compares Favorite names with the same text, so both must change together;
// otherwise strips would be read one way and linked another.
const char* const FloorEdgeStripName = "qlmrk floor edge strip";

void Clear(API_Element& element, API_ElementMemo& memo)
{
    // The memo's handles are released before it is filled again, as a new read over them would
    // leak them.
    element = API_Element();
    ACAPI_DisposeElemMemoHdls(&memo);
}

bool ToolDefaults(API_Element& element, API_ElementMemo* memo, API_ElemTypeID type)
{
    element = API_Element();
    // The host picks the tool by the type in the header, so it must be set after the reset and
    // before the call.
    element.header.type = API_ElemType(type);
    const GSErrCode err = ACAPI_Element_GetDefaults(&element, memo);
    if (err == NoError) return true;
    report_error("GetDefault", "ACAPI_Element_GetDefaults", err, APINULLGuid);
    return false;
}

template <class Piece>
bool SegmentValid(const Piece& piece, bool heightRequired)
{
    for (const double v : {piece.x0, piece.y0, piece.z0, piece.x1, piece.y1, piece.z1})
        if (!std::isfinite(v)) return false;
    // Only the plan length counts, so a vertical piece is refused: from (0, 0, 0) to (0, 0, 3) the
    // length is 0.
    const double length = std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0);
    if (!std::isfinite(length) || length < MinSegment) return false;
    // Two finite levels can still overflow when subtracted, hence a separate test of the
    // difference.
    if (!std::isfinite(piece.z1 - piece.z0) || !std::isfinite(piece.height)) return false;
    // An optional height may be exactly 0, but a given one must reach the limit: 0 passes for a
    // beam, while 0.00005 and -1 are refused.
    if ((heightRequired || piece.height != 0.0) && piece.height < MinSegment) return false;
    return true;
}

// A status of 0 compares what the host says of the record with what it says of the element.
bool RenovationDiffers(const API_Element& stored, Int32 status)
{
    // The direct comparison at the end also serves as the fallback when either query fails or
    // returns a null id, and for a record without a GUID.
    if (status == 0 && stored.header.guid != APINULLGuid) {
        API_RenovationIdQuery query;
        query.kind = APIRenovationId_Status;
        API_Guid ofRecord, ofElement;
        const GSErrCode recordErr = ACAPI_Renovation_GetIdOfRecord(&stored, &query, &ofRecord);
        const GSErrCode elementErr = ACAPI_Renovation_GetIdOfElement(&stored.header.guid, &query, &ofElement);
        if (recordErr == NoError && elementErr == NoError && ofRecord != APINULLGuid && ofElement != APINULLGuid)
            return ofRecord != ofElement;
    }
    return static_cast<Int32>(stored.header.renovationStatus) != status;
}

}  // namespace

bool GetDefault(const GS::UniString& favoriteName, API_Element& element, API_ElementMemo& memo, API_ElemTypeID type)
{
    Clear(element, memo);
    if (FavoriteElement_GetWithMemo(favoriteName, element, memo) && element.header.type.typeID == type) return true;
    // A Favorite of the wrong type has filled both buffers by now, so they are emptied again
    // before the tool defaults go in.
    Clear(element, memo);
    return ToolDefaults(element, &memo, type);
}

bool GetDefault_NoMemo(const GS::UniString& favoriteName, API_Element& element, API_ElemTypeID type)
{
    element = API_Element();
    if (FavoriteElement_Get(favoriteName, element) && element.header.type.typeID == type) return true;
    return ToolDefaults(element, nullptr, type);
}

bool Wall_GetDefault(const GS::UniString& favoriteName, TypeOtd, API_Element& element)
{
    if (!GetDefault_NoMemo(favoriteName, element, API_WallID)) return false;
    API_WallType& wall = element.wall;
    // A named Favorite keeps its own settings apart from a zoneRel of 0. The name decides this,
    // not the read: a name that fell back to the tool defaults also leaves here.
    if (!favoriteName.IsEmpty()) {
        if (wall.zoneRel == 0) wall.zoneRel = 1;
        return true;
    }
    // These fields replace what was last set in the wall tool, so the thin finish does not depend
    // on it; fields not listed still come from the tool.
    wall.zoneRel = 2;
    wall.referenceLineLocation = 2;
    wall.thickness = FinishWallThickness;
    wall.flipped = false;
    wall.modelElemStructureType = API_BasicStructure;
    return true;
}

bool Slab_GetDefault(const GS::UniString& favoriteName, TypeOtd, API_Element& element)
{
    if (!GetDefault_NoMemo(favoriteName, element, API_SlabID)) return false;
    // As with walls, a Favorite's slab settings are left alone and only the tool defaults are
    // adjusted.
    if (favoriteName.IsEmpty()) {
        element.slab.showOnStories = 1;
        element.slab.referencePlaneLocation = 0;
        element.slab.modelElemStructureType = API_BasicStructure;
    }
    return true;
}

bool Object_GetDefault(const GS::UniString& favoriteName, TypeOtd, API_Element& element, API_ElementMemo& memo)
{
    if (!GetDefault(favoriteName, element, memo, API_ObjectID)) return false;
    if (favoriteName.IsEmpty()) {
        element.object.reflected = false;
        element.object.fixedAngle = false;
        element.object.displayKind = 257;
        element.object.displayDetail = 1;
    }
    return true;
}

bool Beam_GetDefault(const GS::UniString& favoriteName, TypeOtd typeOtd, API_Element& element, API_ElementMemo& memo)
{
    // The strip does not go through GetDefault, because that would fall back to the beam tool.
    // Without a usable Favorite it returns false with both buffers empty.
    if (typeOtd == TypeOtd_Floor && favoriteName == FloorEdgeStripName) {
        Clear(element, memo);
        if (FavoriteElement_GetWithMemo(favoriteName, element, memo) && element.header.type.typeID == API_BeamID)
            return true;
        Clear(element, memo);
        return false;
    }
    return GetDefault(favoriteName, element, memo, API_BeamID);
}

bool Window_GetDefault(const GS::UniString& favoriteName, API_Element& element, API_ElementMemo& memo)
{
    Clear(element, memo);
    if (FavoriteElement_GetWithMemo(favoriteName, element, memo) && element.header.type.typeID == API_WindowID)
        return true;
    Clear(element, memo);
    element.header.type = API_ElemType(API_WindowID);
    // Asked directly and not through ToolDefaults, which would report a failure.
    if (ACAPI_Element_GetDefaults(&element, &memo) == NoError) return true;
    ACAPI_DisposeElemMemoHdls(&memo);
    return false;
}

bool GetExsist(const API_Guid& guid, API_Element& element, API_ElementMemo& memo)
{
    // This wipes the element's header, so guid must not be a reference into that same element.
    Clear(element, memo);
    element.header.guid = guid;
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) {
        report_error("GetExsist", "ACAPI_Element_Get", err, guid);
        return false;
    }
    // Everything but the ID text, which drawing never changes.
    err = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_All & ~APIMemoMask_ElemInfoString);
    if (err != NoError) {
        report_error("GetExsist", "ACAPI_Element_GetMemo", err, guid);
        return false;
    }
    return true;
}

bool ElementHead_Update(API_Element& stored, API_ElementMask& mask, short story, API_AttributeIndex layer,
                        Int32 renovationStatus)
{
    // Bits are added to the mask and none is cleared, so a caller can gather other changes in it.
    // A result of false means the head already matches.
    bool changed = false;
    API_Elem_Head& head = stored.header;
    if (head.floorInd != story) {
        head.floorInd = story;
        ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, floorInd);
        changed = true;
    }
    if (head.layer != layer) {
        head.layer = layer;
        ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, layer);
        changed = true;
    }
    if (RenovationDiffers(stored, renovationStatus)) {
        head.renovationStatus = static_cast<API_RenovationStatusType>(renovationStatus);
        ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, renovationStatus);
        changed = true;
    }
    return changed;
}

GSErrCode Class_Set(const API_Guid& elemGuid, const API_Guid& itemGuid, bool replace)
{
    // A missing element or a class the project does not define counts as done, so such projects
    // can still be drawn.
    if (elemGuid == APINULLGuid || itemGuid == APINULLGuid) return NoError;
    if (!replace) {
        // The host's answer is not looked at here, so adding to a reused element cannot stop the
        // room.
        ACAPI_Element_AddClassificationItem(elemGuid, itemGuid);
        return NoError;
    }
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    GSErrCode err = ACAPI_Element_GetClassificationItems(elemGuid, items);
    if (err != NoError) {
        report_error("Class_Set", "ACAPI_Element_GetClassificationItems", err, elemGuid);
        return err;
    }
    // The loop runs to the end even after the item is found, since later items must go too. For an
    // element carrying A and B that is to get B, A is removed and nothing is added; with A alone,
    // A is removed and B added.
    bool carried = false;
    for (const auto& item : items) {
        if (item.second == itemGuid) {
            carried = true;
            continue;
        }
        // Each pair holds the system first and the item second; removal goes by the item.
        err = ACAPI_Element_RemoveClassificationItem(elemGuid, item.second);
        if (err != NoError) {
            report_error("Class_Set", "ACAPI_Element_RemoveClassificationItem", err, elemGuid);
            return err;
        }
    }
    if (carried) return NoError;
    err = ACAPI_Element_AddClassificationItem(elemGuid, itemGuid);
    if (err != NoError) report_error("Class_Set", "ACAPI_Element_AddClassificationItem", err, elemGuid);
    return err;
}

bool OtdPiece_IsSegmentValid(const OtdWall& piece, bool heightRequired) { return SegmentValid(piece, heightRequired); }

bool OtdPiece_IsSegmentValid(const OtdBeam& piece, bool heightRequired) { return SegmentValid(piece, heightRequired); }

bool OtdRoom_IsWallPieceDrawable(const OtdRoom& room, const OtdWall& piece)
{
    if (!room.createElements || !room.collected || !piece.valid || !piece.enabled) return false;
    // Wall pieces can carry column, floor or ceiling types as well, and each follows the room's
    // switch for its type, not for its shape. Types without a switch are drawn.
    switch (piece.draw.typeOtd) {
        case TypeOtd_WallMain:
        case TypeOtd_WallUp:
        case TypeOtd_WallDown: return room.createWall;
        case TypeOtd_RevealMain:
        case TypeOtd_RevealUp:
        case TypeOtd_RevealDown: return room.createReveal;
        case TypeOtd_Column: return room.createColumn;
        case TypeOtd_Floor: return room.createFloor;
        case TypeOtd_Ceil: return room.createCeil;
        default: return true;
    }
}

bool OtdRoom_IsSlabPieceDrawable(const OtdRoom& room, const OtdSlab& piece)
{
    // No valid flag is asked for here, unlike with walls; OtdSlab_Draw itself refuses a bad
    // outline or level.
    if (!room.createElements || !room.collected || !piece.enabled) return false;
    switch (piece.draw.typeOtd) {
        case TypeOtd_Floor: return room.createFloor;
        case TypeOtd_Ceil: return room.createCeil;
        default: return true;
    }
}

}  // namespace Roombook
