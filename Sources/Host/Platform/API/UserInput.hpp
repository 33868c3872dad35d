#pragma once
// Asking the user for a point, and highlighting elements.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/Selection.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

constexpr USize API_UniLen = 255;  // longest prompt

struct API_GetPointType {
    GS::UniString prompt;  // at most API_UniLen characters
    API_Coord3D pos;       // the clicked point
    API_Neig neig;         // the element the click fell on; neigID APINeig_None when none
};

// Waits for a click. The element clicked is the one whose reference point or axis is
// within 1 cm of the point (visible, on the current story, with a neighbour id), else none.
// APIERR_CANCEL when the user gives no point; APIERR_BADPARS for a prompt that is too long.
GSErrCode ACAPI_UserInput_GetPoint(API_GetPointType* pointInfo);

struct API_RGBAColor {
    double f_red = 0.0;
    double f_green = 0.0;
    double f_blue = 0.0;
    double f_alpha = 1.0;

    bool operator==(const API_RGBAColor& o) const
    {
        return f_red == o.f_red && f_green == o.f_green && f_blue == o.f_blue && f_alpha == o.f_alpha;
    }
};

// Highlights the elements in their colours, replacing what was highlighted before. The other
// elements are shown in nonHighlightColor when one is given, else as they are; a wireframe
// 3D view is asked for when wireframe3D is given and true.
GSErrCode ACAPI_UserInput_SetElementHighlight(const GS::HashTable<API_Guid, API_RGBAColor>& highlightedElems,
                                              const API_RGBAColor* nonHighlightColor = nullptr,
                                              const bool* wireframe3D = nullptr);
