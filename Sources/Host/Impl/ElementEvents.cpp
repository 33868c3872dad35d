// Element and reservation notifications the user's actions raise.
#include <utility>

#include "API/ErrorCodes.hpp"
#include "ElementStamps.hpp"
#include "HostInput.hpp"
#include "HostMonitoring.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ElementIndex.hpp"

namespace HostImpl {

// Puts the monitoring state back to no handlers. API_ZombieElemID is the value SendElementEvent
// reads as every type, and an unset reservationFiltered lets every GUID pass, so a handler
// installed later starts unrestricted.
void ForgetElementHandlers(MonitoringState& state)
{
    state.observed.Clear();
    state.observerHandler = nullptr;
    state.newElementHandler = nullptr;
    state.newElementType = API_ZombieElemID;
    state.reservationHandler = nullptr;
    state.reservationFiltered = false;
    state.reservationFilter.Clear();
}

}  // namespace HostImpl

namespace Host {

namespace {

// Fills the header from the stored element. For a GUID that is not in the project only the guid is
// set and the other fields keep their defaults, so a deletion sent after the removal still names
// its element.
API_Elem_Head HeaderOf(const API_Guid& guid)
{
    API_Elem_Head head;
    head.guid = guid;
    const Model::Element* element = Model::FindElement(std::as_const(GetProject()), guid);
    if (element == nullptr) return head;
    head.type = API_ElemType(element->type, element->variation);
    head.layer = element->layer;
    head.floorInd = element->story;
    head.hotlinkGuid = element->hotlinkGuid;
    head.renovationStatus = element->renovationStatus;
    head.renovationFilterGuid = element->renovationFilterGuid;
    head.modiStamp = element->modiStamp;
    return head;
}

}  // namespace

// Picks one handler by event: a new element goes to the new-element handler, anything else to the
// observer, and then only if the GUID is observed. With no handler to call the result is NoError,
// otherwise it is the handler's own.
GSErrCode SendElementEvent(API_ElementDBEventID event, const API_Guid& guid)
{
    HostImpl::MonitoringState& state = HostImpl::State().monitoring;
    API_NotifyElementType notification;
    notification.notifID = event;
    notification.elemHead = HeaderOf(guid);

    APIElementEventHandlerProc* handler = nullptr;
    if (event == APINotifyElement_New) {
        const API_ElemTypeID type = notification.elemHead.type.typeID;
        if (state.newElementType == API_ZombieElemID || state.newElementType == type) handler = state.newElementHandler;
    } else if (state.observed.Contains(guid)) {
        handler = state.observerHandler;
    }
    GSErrCode result = NoError;
    if (handler != nullptr) {
        // Lives only as long as this block, so the notification scope covers the handler call and
        // nothing after it.
        const HostImpl::NotificationScope scope;
        result = handler(&notification);
    }
    // Looked up after the handler has run, since the handler may itself change the project. The
    // GUID leaves the observed set only when a delete event was sent and the element is really
    // gone; a delete event for an element still present keeps it observed.
    const bool gone = Model::FindElement(std::as_const(GetProject()), guid) == nullptr;
    if (event == APINotifyElement_Delete && gone) HostImpl::State().monitoring.observed.Delete(guid);
    return result;
}

GSErrCode SendElementChange(const API_Guid& guid) { return SendElementEvent(APINotifyElement_Change, guid); }

// Refuses a GUID already used before anything is changed. The element is stamped, stored and noted
// before the event goes out, so the handler can find it in the project. An error from the handler
// is returned, but the element stays.
GSErrCode CreateElement(Model::Element element, API_Guid* guid)
{
    Model::Project& project = GetProject();
    if (element.guid == APINULLGuid) element.guid = Model::NewGuid(project);
    else if (Model::IsGuidUsed(project, element.guid)) return APIERR_BADPARS;
    else project.usedGuids.insert(element.guid);
    if (guid != nullptr) *guid = element.guid;
    // Kept apart because element is moved from below, while the GUID is still needed for the
    // event.
    const API_Guid created = element.guid;
    HostImpl::StampElement(element);
    project.elements.Add(created, std::move(element));
    HostImpl::NoteProjectChange();
    return SendElementEvent(APINotifyElement_New, created);
}

// Runs edit on the stored element itself, then stamps it and sends the change event. The index is
// told as well, since edit is free to change the owner. An unknown GUID gives APIERR_BADID and
// edit is not called.
GSErrCode EditElement(const API_Guid& guid, const std::function<void(Model::Element&)>& edit)
{
    Model::Element* element = Model::FindElement(GetProject(), guid);
    if (element == nullptr) return APIERR_BADID;
    edit(*element);
    HostImpl::StampElement(*element);
    HostImpl::NoteProjectChange();
    return SendElementEvent(APINotifyElement_Change, guid);
}

std::vector<API_Guid> GetObservedElements()
{
    const GS::Array<API_Guid> observed = HostImpl::State().monitoring.observed.ToArray();
    return std::vector<API_Guid>(observed.begin(), observed.end());
}

bool IsElementObserverInstalled() { return HostImpl::State().monitoring.observerHandler != nullptr; }

bool IsNewElementCatcherInstalled() { return HostImpl::State().monitoring.newElementHandler != nullptr; }

// Stores the new reservations in the elements first and tells the handler second. The filter
// narrows only what the handler hears: with a filter holding just A, reserving B still sets B's
// reservedBy and stamps it, but the handler is not called.
GSErrCode SendReservationChange(const std::map<API_Guid, short>& reserved, const std::vector<API_Guid>& released,
                                const std::vector<API_Guid>& deleted)
{
    const HostImpl::MonitoringState& state = HostImpl::State().monitoring;
    const auto passes = [&](const API_Guid& guid) {
        return !state.reservationFiltered || state.reservationFilter.Contains(guid);
    };
    GS::HashTable<API_Guid, short> reservedNow;
    GS::HashSet<API_Guid> releasedNow;
    GS::HashSet<API_Guid> deletedNow;
    for (const auto& [guid, member] : reserved) {
        if (Model::Element* element = Model::FindElement(GetProject(), guid)) {
            element->reservedBy = member;
            HostImpl::StampElement(*element);
        }
        if (passes(guid)) reservedNow.Put(guid, member);
    }
    for (const API_Guid& guid : released) {
        if (Model::Element* element = Model::FindElement(GetProject(), guid)) {
            // Zero marks an element no member has reserved.
            element->reservedBy = 0;
            HostImpl::StampElement(*element);
        }
        if (passes(guid)) releasedNow.Add(guid);
    }
    // Deleted GUIDs are only reported; no element is written for them.
    for (const API_Guid& guid : deleted)
        if (passes(guid)) deletedNow.Add(guid);

    if (state.reservationHandler == nullptr) return NoError;
    if (reservedNow.IsEmpty() && releasedNow.IsEmpty() && deletedNow.IsEmpty()) return NoError;
    const HostImpl::NotificationScope scope;
    return state.reservationHandler(reservedNow, releasedNow, deletedNow);
}

bool IsReservationChangeCaught() { return HostImpl::State().monitoring.reservationHandler != nullptr; }

}  // namespace Host
