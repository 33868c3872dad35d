/*
 * Keeps the add-on's subscriptions to element events: which elements are watched and which
 * handlers to call. The functions only record this in the shared monitoring state and call no
 * handler themselves. Each kind of handler has a single slot, so installing a new one replaces the
 * old.
 */
#include "API/ErrorCodes.hpp"
#include "API/Notifications.hpp"
#include "HostState.hpp"
#include "Project.hpp"

namespace {

// Routing nodes and segments are watched with the routing element they belong to.
bool IsRoutingPart(const Host::Model::Project& project, const API_Guid& guid)
{
    for (const Host::Model::MepRoutingElement& routing : project.mep.routingElements) {
        for (const Host::Model::MepRoutingNode& node : routing.nodes)
            if (node.guid == guid) return true;
        for (const Host::Model::MepRoutingSegment& segment : routing.segments)
            if (segment.guid == guid) return true;
    }
    return false;
}

}  // namespace

// Routing parts are looked up separately because they live inside their routing element, not in
// the element table.
GSErrCode ACAPI_Element_AttachObserver(const API_Guid& elemGuid, GSFlags /*notifyFlags*/)
{
    const Host::Model::Project& project = Host::GetProject();
    if (Host::Model::FindElement(project, elemGuid) == nullptr && !IsRoutingPart(project, elemGuid))
        return APIERR_BADID;
    // Add fails when the guid is already in the set, so a second attach reports APIERR_LINKEXIST.
    return HostImpl::State().monitoring.observed.Add(elemGuid) ? NoError : APIERR_LINKEXIST;
}

GSErrCode ACAPI_Element_DetachObserver(const API_Guid& elemGuid)
{
    // Looks only in the observed set, so an element deleted meanwhile can still be detached.
    return HostImpl::State().monitoring.observed.Delete(elemGuid) ? NoError : APIERR_BADID;
}

GSErrCode ACAPI_Element_InstallElementObserver(APIElementEventHandlerProc* handlerProc)
{
    HostImpl::State().monitoring.observerHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_Element_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handlerProc)
{
    HostImpl::MonitoringState& state = HostImpl::State().monitoring;
    state.newElementHandler = handlerProc;
    // A null item is stored as API_ZombieElemID, naming no particular type.
    state.newElementType = elemType == nullptr ? API_ZombieElemID : elemType->type.typeID;
    return NoError;
}

GSErrCode ACAPI_Notification_CatchElementReservationChange(APIReservationChangeHandlerProc* handlerProc,
                                                           const GS::HashSet<API_Guid>* filterElementsInterestedOnly)
{
    HostImpl::MonitoringState& state = HostImpl::State().monitoring;
    state.reservationHandler = handlerProc;
    // A null filter means no filtering, while an empty set still counts as a filter. Without a
    // handler the filter is dropped.
    state.reservationFiltered = handlerProc != nullptr && filterElementsInterestedOnly != nullptr;
    // The set is copied, so the caller's own need not outlive the call.
    state.reservationFilter = state.reservationFiltered ? *filterElementsInterestedOnly : GS::HashSet<API_Guid>();
    return NoError;
}
