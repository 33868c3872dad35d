#pragma once
// Element types from records, headers and clicks.
#include <string>

#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Selection.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

API_ElemTypeID GetElemTypeIdOf(const API_ElemType& type);
API_ElemTypeID GetElemTypeIdOfHead(const API_Elem_Head& elemHead);
// 0 when the header cannot be read.
API_ElemTypeID GetElemTypeIdByGuid(const API_Guid& elemGuid);
GSErrCode GetTypeByGUID(const API_Guid& elemGuid, API_ElemTypeID& typeId);
// The host's name of the element's type as UTF-8, at most 255 bytes.
bool GetElemTypeName(const API_Elem_Head& elemHead, std::string& typeName);
// The element whose parameters stand for this one: curtain-wall panels, junctions and
// accessories are read through the object that carries them (type object). Returns the
// header's own type.
API_ElemTypeID GetOwnerGuidAndType(const API_Element& element, const API_Elem_Head& elemHead,
                                   API_ElemTypeID& ownerType, API_Guid& ownerGuid);

bool PickPoint(const GS::UniString& prompt, API_Coord& point);
// Asks for a click on an element of the requested type (a zombie type: any type). A click
// beside every element still finds an element of the type lying under the point.
bool PickElement(const GS::UniString& prompt, const API_ElemType& requestedType, API_Neig& neig,
                 API_ElemType& type, API_Guid& guid, API_Coord3D& point, bool clearElemPart);
// An all-zero type when the host cannot convert the id.
API_ElemType GetElemTypeByNeigId(API_NeigID neigID);
// False for a type that has no neighbour id.
bool ElemTypeToNeig(API_Neig& neig, const API_Elem_Head& elemHead);
