#pragma once
// What the drawing of finishing pieces starts from: the settings of a piece's Favorite or the
// tool defaults, a stored element to reuse, its head brought in line, its finishing class, and
// whether a piece is to be drawn at all.
#include "API/APIGuid.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/UniString.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Both buffers are cleared first; the memo is the caller's to release. A Favorite of another
// element type than asked for is passed over for the tool defaults.
bool GetDefault(const GS::UniString& favoriteName, API_Element& element, API_ElementMemo& memo, API_ElemTypeID type);
// The same without a memo.
bool GetDefault_NoMemo(const GS::UniString& favoriteName, API_Element& element, API_ElemTypeID type);

// Per type; without a Favorite name each gives the settings of a thin finishing element.
bool Wall_GetDefault(const GS::UniString& favoriteName, TypeOtd typeOtd, API_Element& element);
bool Slab_GetDefault(const GS::UniString& favoriteName, TypeOtd typeOtd, API_Element& element);
bool Object_GetDefault(const GS::UniString& favoriteName, TypeOtd typeOtd, API_Element& element,
                       API_ElementMemo& memo);
// A floor edge strip takes its Favorite only, which must be a beam.
bool Beam_GetDefault(const GS::UniString& favoriteName, TypeOtd typeOtd, API_Element& element, API_ElementMemo& memo);
// The Favorite when it holds a window, else the window tool's defaults; no report.
bool Window_GetDefault(const GS::UniString& favoriteName, API_Element& element, API_ElementMemo& memo);

// The stored element with its whole memo, for reuse.
bool GetExsist(const API_Guid& guid, API_Element& element, API_ElementMemo& memo);

// Story, layer and renovation status of stored take the given ones where they differ, each
// marked in mask. A status of 0 asks the host whether the record's status is the stored one.
bool ElementHead_Update(API_Element& stored, API_ElementMask& mask, short story, API_AttributeIndex layer,
                        Int32 renovationStatus);

// Gives the element the item; with replace every other item it carries is taken off. The host's
// code of the first failure.
GSErrCode Class_Set(const API_Guid& elemGuid, const API_Guid& itemGuid, bool replace);

bool OtdPiece_IsSegmentValid(const OtdWall& piece, bool heightRequired);
bool OtdPiece_IsSegmentValid(const OtdBeam& piece, bool heightRequired);

bool OtdRoom_IsWallPieceDrawable(const OtdRoom& room, const OtdWall& piece);
bool OtdRoom_IsSlabPieceDrawable(const OtdRoom& room, const OtdSlab& piece);

}  // namespace Roombook
