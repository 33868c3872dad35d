#pragma once
// The selection and neighbour records: the element a selection entry or a click names.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// What kind of element a neighbour record names. One id per element type that can be
// clicked or selected; element types without one (camera sets, groups, hotlinks, stair and
// railing parts ...) have none.
enum API_NeigID : Int32 {
    APINeig_None = 0,
    APINeig_Wall = 1,
    APINeig_Column = 5,
    APINeig_Beam = 6,
    APINeig_Window = 10,
    APINeig_Door = 12,
    APINeig_Object = 13,
    APINeig_Lamp = 14,
    APINeig_Slab = 15,
    APINeig_Roof = 17,
    APINeig_Mesh = 21,
    APINeig_Dimension = 27,
    APINeig_RadialDimension = 28,
    APINeig_LevelDimension = 29,
    APINeig_AngleDimension = 31,
    APINeig_Text = 32,
    APINeig_Label = 33,
    APINeig_Zone = 34,
    APINeig_Hatch = 38,
    APINeig_Line = 40,
    APINeig_PolyLine = 42,
    APINeig_Arc = 44,
    APINeig_Circle = 46,
    APINeig_Spline = 48,
    APINeig_Hotspot = 50,
    APINeig_CutPlane = 51,
    APINeig_Camera = 53,
    APINeig_SectElem = 55,
    APINeig_Picture = 57,
    APINeig_Detail = 58,
    APINeig_Drawing = 77,
    APINeig_Worksheet = 84,
    APINeig_Elevation = 88,
    APINeig_InteriorElevation = 91,
    APINeig_CurtainWall = 97,
    APINeig_CurtainWallSegment = 101,
    APINeig_CurtainWallFrame = 105,
    APINeig_CurtainWallPanel = 108,
    APINeig_CurtainWallJunction = 110,
    APINeig_CurtainWallAccessory = 112,
    APINeig_Shell = 114,
    APINeig_Skylight = 117,
    APINeig_Morph = 122,
    APINeig_ChangeMarker = 124,
};

// Which piece of an element a click named (a segment of a compound element); zero for the
// element as a whole.
struct API_ElemPartId {
    Int32 main = 0;
    Int32 sub = 0;

    bool operator==(const API_ElemPartId& o) const { return main == o.main && sub == o.sub; }
};

struct API_Neig {
    API_NeigID neigID = APINeig_None;
    API_Guid guid;
    Int32 inIndex = 0;
    API_ElemPartId elemPartId;
};

enum API_SelTypeID : Int32 {
    API_SelEmpty = 0,
    API_SelElems = 1,
};

struct API_SelectionInfo {
    API_SelTypeID typeID = API_SelEmpty;
    Int32 sel_nElem = 0;      // selected elements
    Int32 sel_nElemEdit = 0;  // of them, the editable ones
};

// The selection in the host's order. With onlyEditable only the elements that pass the
// element filter's editable bit are listed. The host keeps no partial selections, so
// ignorePartialSelection changes nothing. APIERR_NOSEL (typeID API_SelEmpty, no entries)
// when nothing is selected.
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool onlyEditable,
                              bool ignorePartialSelection = true);
// Adds the elements to the selection (add) or takes them out of it. APIERR_BADID when one
// of them is unknown; the selection is left as it was.
GSErrCode ACAPI_Selection_Select(const GS::Array<API_Neig>& selNeigs, bool add);
GSErrCode ACAPI_Selection_DeselectAll();

// The element type a neighbour id stands for; APIERR_BADPARS for an id the host has not.
GSErrCode ACAPI_Element_NeigIDToElemType(API_NeigID neigID, API_ElemType& type);
