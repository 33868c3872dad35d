#pragma once
// What identifies a view of the project (floor plan, section, layout ...).
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum API_DatabaseTypeID : Int32 {
    APIWind_FloorPlanID = 1,
    APIWind_SectionID = 2,
    APIWind_DetailID = 3,
    APIWind_3DModelID = 4,
    APIWind_LayoutID = 5,
    APIWind_DrawingID = 6,
    APIWind_MyTextID = 7,
    APIWind_MyDrawID = 8,
    APIWind_MasterLayoutID = 9,
    APIWind_ElevationID = 10,
    APIWind_InteriorElevationID = 11,
    APIWind_WorksheetID = 12,
    APIWind_DocumentFrom3DID = 14,
};

struct API_DatabaseInfo {
    API_DatabaseTypeID typeID = APIWind_FloorPlanID;
    GS::UniString name;
};
