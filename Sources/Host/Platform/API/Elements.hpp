#pragma once
// Element headers and the element queries of the report lines.
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Element type ids, as the host numbers them.
enum API_ElemTypeID : Int32 {
    API_ZombieElemID = 0,
    API_WallID = 1,
    API_ColumnID = 2,
    API_BeamID = 3,
    API_WindowID = 4,
    API_DoorID = 5,
    API_ObjectID = 6,
    API_LampID = 7,
    API_SlabID = 8,
    API_RoofID = 9,
    API_MeshID = 10,
    API_DimensionID = 11,
    API_RadialDimensionID = 12,
    API_LevelDimensionID = 13,
    API_AngleDimensionID = 14,
    API_TextID = 15,
    API_LabelID = 16,
    API_ZoneID = 17,
    API_HatchID = 18,
    API_LineID = 19,
    API_PolyLineID = 20,
    API_ArcID = 21,
    API_CircleID = 22,
    API_SplineID = 23,
    API_HotspotID = 24,
    API_CutPlaneID = 25,
    API_CameraID = 26,
    API_CamSetID = 27,
    API_GroupID = 28,
    API_SectElemID = 29,
    API_DrawingID = 30,
    API_PictureID = 31,
    API_DetailID = 32,
    API_ElevationID = 33,
    API_InteriorElevationID = 34,
    API_WorksheetID = 35,
    API_HotlinkID = 36,
    API_CurtainWallID = 37,
    API_CurtainWallSegmentID = 38,
    API_CurtainWallFrameID = 39,
    API_CurtainWallPanelID = 40,
    API_CurtainWallJunctionID = 41,
    API_CurtainWallAccessoryID = 42,
    API_ShellID = 43,
    API_SkylightID = 44,
    API_MorphID = 45,
    API_ChangeMarkerID = 46,
    API_StairID = 47,
    API_RiserID = 48,
    API_TreadID = 49,
    API_StairStructureID = 50,
    API_RailingID = 51,
    API_RailingToprailID = 52,
    API_RailingHandrailID = 53,
    API_RailingRailID = 54,
    API_RailingPostID = 55,
    API_RailingInnerPostID = 56,
    API_RailingBalusterID = 57,
    API_RailingPanelID = 58,
    API_RailingSegmentID = 59,
    API_RailingNodeID = 60,
    API_RailingBalusterSetID = 61,
    API_RailingPatternID = 62,
    API_RailingToprailEndID = 63,
    API_RailingHandrailEndID = 64,
    API_RailingRailEndID = 65,
    API_RailingToprailConnectionID = 66,
    API_RailingHandrailConnectionID = 67,
    API_RailingRailConnectionID = 68,
    API_RailingEndFinishID = 69,
    API_BeamSegmentID = 70,
    API_ColumnSegmentID = 71,
    API_OpeningID = 72,
    API_ExternalElemID = 150,  // MEP elements
};

using API_ElemVariationID = UInt32;  // a four-character code
constexpr API_ElemVariationID APIVarId_Generic = 0;

struct API_ElemType {
    API_ElemTypeID typeID = API_ZombieElemID;
    API_ElemVariationID variationID = APIVarId_Generic;
    API_Guid classID;  // the kind within an element type (MEP elements); null for the others
    API_ElemType() = default;
    API_ElemType(API_ElemTypeID id, API_ElemVariationID variation = APIVarId_Generic)  // NOLINT
        : typeID(id), variationID(variation) {}
    bool operator==(const API_ElemType& other) const
    {
        return typeID == other.typeID && variationID == other.variationID;
    }
};

enum API_RenovationStatusType : Int32 {
    API_UndefinedStatus = -1,
    API_ExistingStatus = 1,
    API_NewStatus = 2,
    API_DemolishedStatus = 3,
};

struct API_Elem_Head {
    API_ElemType type;
    API_Guid guid;
    API_AttributeIndex layer = 0;
    short floorInd = 0;
    API_Guid hotlinkGuid;
    API_RenovationStatusType renovationStatus = API_ExistingStatus;
    API_Guid renovationFilterGuid;
    bool hasMemo = false;  // the element has a polygon, parameters, a body or part lists
    UInt64 modiStamp = 0;  // grows with every change of the element; equal stamps, equal data
};

// Fills the header of the element whose guid is set in head; APIERR_BADID when there is none.
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* head);
// The localised name of an element type ("Wall", "Window" ...).
GSErrCode ACAPI_Element_GetElemTypeName(const API_ElemType& type, GS::UniString& typeName);
// The element ID text.
GSErrCode ACAPI_Element_GetElementInfoString(const API_Guid* guid, GS::UniString* infoString);
// Sets the element ID; any text is taken. APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_ChangeElementInfoString(const API_Guid* guid, const GS::UniString* infoString);
