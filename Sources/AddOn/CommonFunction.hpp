#pragma once
// Element utilities many commands share: the selection, the process window of long loops,
// making elements editable, element types from headers and clicks, the parts of compound
// elements, highlighting, Teamwork status and lookups by property value and attribute name.
#include <functional>
#include <string>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Coords.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "API/Selection.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// ---- selection and long loops (CommonFunction.cpp) ----

// The selected elements in the host's order (only the editable ones with onlyEditable);
// empty on a host error. With assertIfNoSel an empty selection shows the "Error" / "Empty"
// alert.
GS::Array<API_Guid> GetSelectedGuids(bool assertIfNoSel, bool onlyEditable);

// Counts one step and shows it in the process window on steps 1 to 9 and every tenth;
// true when the user asked to cancel.
bool StepProgress(const GS::UniString& text, Int32& counter);

// Closes the host's process window at the end of the scope while close is set.
struct CloseProcessWindowGuard {
    bool close = true;
    CloseProcessWindowGuard() = default;
    explicit CloseProcessWindowGuard(bool closeAtEnd) : close(closeAtEnd) {}
    CloseProcessWindowGuard(const CloseProcessWindowGuard&) = delete;
    CloseProcessWindowGuard& operator=(const CloseProcessWindowGuard&) = delete;
    ~CloseProcessWindowGuard();
};

using SelectedGuidCallback = std::function<void(const API_Guid& guid, UInt32 index)>;

// Calls the callback for each selected element inside the process window titled title.
// An empty selection without the alert calls it once with the null GUID.
void CallOnSelectedGuids(const SelectedGuidCallback& callback, bool assertIfNoSel, bool onlyEditable,
                         const GS::UniString& title);

// ---- making elements editable (CommonFunction.cpp) ----

// Unhides and unlocks the elements' layers, unlocks the elements and, in a Teamwork project,
// reserves them. status: 0 ready, 1 nothing given, 2 unlocking failed, 3 reserving failed,
// 4 some elements are reserved by others. True for 0 and 1.
bool PrepareElementsForUpdate(const GS::HashSet<API_Guid>& elements, Int32& status);
void UnhideUnlockElementLayer(const API_Guid& elemGuid);
void UnhideUnlockElementLayerOfHead(const API_Elem_Head& elemHead);
void UnhideUnlockElementLayer(const API_AttributeIndex& layerIndex);

// ---- element types and clicks (ElementTypes.cpp) ----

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

// ---- parts of compound elements (ElementParts.cpp) ----

GSErrCode GetCurtainWallPartGuids(const API_Guid& curtainWallGuid, GS::Array<API_Guid>& partGuids);
GSErrCode GetStairRailingPartGuids(const API_Guid& elemGuid, GS::Array<API_Guid>& partGuids);
// Keeps the first occurrence of each GUID, in order.
void MakeGuidsUnique(GS::Array<API_Guid>& guids);

// ---- highlight, Teamwork, project (CommonFunction.cpp) ----

GSErrCode HighlightElementList(const GS::Array<API_Guid>& guids);
GSErrCode HighlightElementSet(const GS::HashSet<API_Guid>& guids);
// Both outputs false / 0 on failure.
GSErrCode GetTeamworkInfo(bool& isTeamwork, short& userId);
// A saved project whose name contains "test" in any case.
bool IsTestProject();

// ---- lookups (CommonFunction.cpp) ----

// The visible elements of the definition's classification items whose own single text value
// of the property equals value, both compared in lower case. Returns the last host code.
GSErrCode GetElementByPropertyDescription(const API_PropertyDefinition& definition, const GS::UniString& value,
                                          GS::Array<API_Guid>& elements);
// The attribute of the type with that name, else the one whose index the name spells.
bool API_AttributeIndexFindByName(const GS::UniString& name, const API_AttrTypeID& type, API_AttributeIndex& index);
