#pragma once
// Moving the user's view: to a story, to the 3D window, to elements; and the host's own menu
// commands run by their four-letter codes.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// A story command; action 0 goes to the story `index`.
struct API_StoryCmdType {
    Int32 action = 0;
    short index = 0;
};

// APIERR_BADINDEX for a story the project has not; APIERR_BADPARS for another action.
GSErrCode ACAPI_ProjectSetting_ChangeStorySettings(API_StoryCmdType* storyCmd);

// Opens the 3D window showing every element.
GSErrCode ACAPI_View_ShowAllIn3D();
// Zooms the current window to the elements; APIERR_BADID when one of them is unknown,
// APIERR_BADPARS for an empty list.
GSErrCode ACAPI_View_ZoomToElements(const GS::Array<API_Guid>& elements);

// A rectangle of the current window, in model metres.
struct API_Box {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};
// Zooms the current window to the box; with no box, to everything in it ("zoom all").
// APIERR_BADPARS for a box with xMin > xMax or yMin > yMax.
GSErrCode ACAPI_View_Zoom(const API_Box* zoomBox = nullptr);

// Runs one of the host's menu commands by its code ('DOOM' zooms to the selection, 'RDRW'
// redraws the window); APIERR_BADPARS for a code the host does not know.
GSErrCode ACAPI_Command_Invoke(UInt32 commandCode);
constexpr UInt32 HostCommandCode(char a, char b, char c, char d)
{
    return (static_cast<UInt32>(a) << 24) | (static_cast<UInt32>(b) << 16) | (static_cast<UInt32>(c) << 8) |
           static_cast<UInt32>(d);
}
