#pragma once
// Element utilities many commands share: the selection, the process window of long loops,
// making elements editable, highlighting, Teamwork status and lookups by property value and
// attribute name. Element types are in ElementTypes.hpp, parts of compound elements in
// ElementParts.hpp.
#include <functional>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// ---- selection and long loops ----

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

// Suspends groups for its scope when they were not, so that every return switches them back.
struct GroupSuspensionGuard {
    bool switched = false;
    GroupSuspensionGuard();
    GroupSuspensionGuard(const GroupSuspensionGuard&) = delete;
    GroupSuspensionGuard& operator=(const GroupSuspensionGuard&) = delete;
    ~GroupSuspensionGuard();
};

using SelectedGuidCallback = std::function<void(const API_Guid& guid, UInt32 index)>;

// Calls the callback for each selected element inside the process window titled title.
// An empty selection without the alert calls it once with the null GUID.
void CallOnSelectedGuids(const SelectedGuidCallback& callback, bool assertIfNoSel, bool onlyEditable,
                         const GS::UniString& title);

// ---- making elements editable ----

// The status PrepareElementsForUpdate leaves.
namespace PrepareStatus {
enum : Int32 {
    Ready = 0,
    NothingGiven = 1,
    UnlockFailed = 2,
    ReserveFailed = 3,
    ReservedByOthers = 4,  // some elements are reserved by other members
};
}  // namespace PrepareStatus

// Unhides and unlocks the elements' layers, unlocks the elements and, in a Teamwork project,
// reserves them; status is one of PrepareStatus. True for Ready and NothingGiven.
bool PrepareElementsForUpdate(const GS::HashSet<API_Guid>& elements, Int32& status);
void UnhideUnlockElementLayer(const API_Guid& elemGuid);
void UnhideUnlockElementLayerOfHead(const API_Elem_Head& elemHead);
void UnhideUnlockElementLayer(const API_AttributeIndex& layerIndex);

// ---- highlight, Teamwork, project ----

GSErrCode HighlightElementList(const GS::Array<API_Guid>& guids);
GSErrCode HighlightElementSet(const GS::HashSet<API_Guid>& guids);
// Both outputs false / 0 on failure.
GSErrCode GetTeamworkInfo(bool& isTeamwork, short& userId);
// A saved project whose name contains "test" in any case.
bool IsTestProject();

// ---- lookups ----

// The visible elements of the definition's classification items whose own single text value
// of the property equals value, both compared in lower case. Returns the last host code.
GSErrCode GetElementByPropertyDescription(const API_PropertyDefinition& definition, const GS::UniString& value,
                                          GS::Array<API_Guid>& elements);
// The attribute of the type with that name, else the one whose index the name spells.
bool API_AttributeIndexFindByName(const GS::UniString& name, const API_AttrTypeID& type, API_AttributeIndex& index);
