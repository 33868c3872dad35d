#pragma once
// The element filter: whether an element meets every condition of a set of filter bits.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// Filter bits. An element passes a set of bits when it meets the condition of each bit set.
//
// | bit    | name                          | the element ...                                       |
// |--------|-------------------------------|-------------------------------------------------------|
// | 0x0001 | APIFilt_IsEditable            | may be changed: its layer is not locked, it is not    |
// |        |                               | locked itself, it is not in a hotlink, and in a       |
// |        |                               | Teamwork project it is reserved by me                 |
// | 0x0002 | APIFilt_OnVisibleLayer        | is on a layer that is not hidden (no layer: visible)  |
// | 0x0004 | APIFilt_OnCurrentStory        | is on the project's current story                     |
// | 0x0008 | APIFilt_In3D                  | is a model element with a body in 3D (not a drawing,  |
// |        |                               | annotation or 2D element)                             |
// | 0x0010 | APIFilt_InMyWorkspace         | single user: always; Teamwork: is reserved by me      |
// | 0x0020 | APIFilt_IsIndependent         | is not a part of a compound element (curtain-wall,    |
// |        |                               | stair and railing parts, beam and column segments)    |
// | 0x0200 | APIFilt_HasAccessRight        | may be edited by my Teamwork role: unless the project |
// |        |                               | takes the right away from the element                 |
// | 0x0400 | APIFilt_VisibleByRenovation   | is shown by the renovation filter in force: its       |
// |        |                               | renovation status is not one the filter hides         |
// | 0x1000 | APIFilt_InStructureDisplay    | is shown by the partial structure display in force    |
//
// Sets in use: 2, 6, 16, 0x211, 0x400, 0x402, 0x613, 0x1000, 0x140A, 0x1402, 0x1612, 0x1613.
// An unknown element passes nothing; no bits at all pass every existing element.
enum API_ElemFilterFlagBits : UInt32 {
    APIFilt_None = 0,
    APIFilt_IsEditable = 0x0001,
    APIFilt_OnVisibleLayer = 0x0002,
    APIFilt_OnCurrentStory = 0x0004,
    APIFilt_In3D = 0x0008,
    APIFilt_InMyWorkspace = 0x0010,
    APIFilt_IsIndependent = 0x0020,
    APIFilt_HasAccessRight = 0x0200,
    APIFilt_VisibleByRenovation = 0x0400,
    APIFilt_InStructureDisplay = 0x1000,
};
using API_ElemFilterFlags = UInt32;

// True when the element exists and meets every bit of filterBits. A non-zero variationID
// asks for that variation as well. renovationFilterGuid names the renovation filter to
// judge by (null: the current one); every filter shows everything here.
bool ACAPI_Element_Filter(const API_Guid& elemGuid, API_ElemFilterFlags filterBits,
                         API_ElemVariationID variationID = APIVarId_Generic,
                         const API_Guid& renovationFilterGuid = APINULLGuid);

// The elements of a type (API_ZombieElemID: of every type) that pass the filter bits and, when
// variationID is not 0, have that variation, in the project's order. APIERR_BADPARS for a
// null list.
GSErrCode ACAPI_Element_GetElemList(const API_ElemType& type, GS::Array<API_Guid>* elemList,
                                    API_ElemFilterFlags filterBits = APIFilt_None,
                                    API_ElemVariationID variationID = APIVarId_Generic,
                                    const API_Guid& renovationFilterGuid = APINULLGuid);
