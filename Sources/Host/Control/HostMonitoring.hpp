#pragma once
// What the tests and the runner use of the host's notifications of elements and reservations,
// its view settings and the add-on's stored preferences. The add-on never includes this.
//
// The host tells the add-on only of changes made by the user (these calls); its own writes
// through the API raise no element notification, as the real host raises none for writes made
// inside its element handler. Handlers run inside a notification scope: the add-on may write
// without an undoable command there.
#include <functional>
#include <map>
#include <vector>

#include "API/APIGuid.hpp"
#include "API/Notifications.hpp"
#include "GS/Types.hpp"
#include "ProjectModel.hpp"

namespace Host {

// ---- element notifications ----

// Sends the event of the element: APINotifyElement_New to the new-element catcher when the
// element's type is caught, every other id to the observer handler when the element is
// observed. The header is the element's; an element no longer in the project gets one with
// its GUID only, and its observer goes after a delete. NoError when nobody listens.
GSErrCode SendElementEvent(API_ElementDBEventID event, const API_Guid& guid);
// The user's edit of an element: the change is applied, then APINotifyElement_Change is sent.
// APIERR_BADID for an unknown element (nothing is sent).
GSErrCode EditElement(const API_Guid& guid, const std::function<void(Model::Element&)>& edit);
// The user places an element: it joins the end of the project (with a new GUID when its own is
// null; the GUID in *guid when given), then APINotifyElement_New is sent. APIERR_BADPARS when
// its GUID is in use already.
GSErrCode CreateElement(Model::Element element, API_Guid* guid = nullptr);

std::vector<API_Guid> GetObservedElements();  // in the order attached
bool IsElementObserverInstalled();
bool IsNewElementCatcherInstalled();

// ---- Teamwork reservation changes ----

// Other members reserve (guid -> member), release and delete elements: the model's
// reservations follow (deleted elements stay in the model), then the reservation handler
// hears of the changes its filter lets through. NoError when nobody listens.
GSErrCode SendReservationChange(const std::map<API_Guid, short>& reserved, const std::vector<API_Guid>& released,
                                const std::vector<API_Guid>& deleted);
bool IsReservationChangeCaught();

// ---- the add-on's stored preferences ----

// When on, the host answers stores of the add-on's preferences with NoError and keeps what it
// had: preferences that cannot be cleared.
void KeepAddOnPreferences(bool keep);

// ---- views ----

Int32 GetRebuildCount();
// The databases made current, oldest first (the floor plan is the null GUID).
std::vector<API_Guid> GetDatabaseChanges();

}  // namespace Host
