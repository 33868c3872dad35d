#include "API/ErrorCodes.hpp"
#include "API/Notifications.hpp"
#include "HostState.hpp"
#include "Project.hpp"

GSErrCode ACAPI_Element_AttachObserver(const API_Guid& elemGuid, GSFlags /*notifyFlags*/)
{
    if (Host::Model::FindElement(Host::GetProject(), elemGuid) == nullptr) return APIERR_BADID;
    return HostImpl::State().monitoring.observed.Add(elemGuid) ? NoError : APIERR_LINKEXIST;
}

GSErrCode ACAPI_Element_DetachObserver(const API_Guid& elemGuid)
{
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
    state.newElementType = elemType == nullptr ? API_ZombieElemID : elemType->type.typeID;
    return NoError;
}

GSErrCode ACAPI_Notification_CatchElementReservationChange(APIReservationChangeHandlerProc* handlerProc,
                                                           const GS::HashSet<API_Guid>* filterElementsInterestedOnly)
{
    HostImpl::MonitoringState& state = HostImpl::State().monitoring;
    state.reservationHandler = handlerProc;
    state.reservationFiltered = handlerProc != nullptr && filterElementsInterestedOnly != nullptr;
    state.reservationFilter = state.reservationFiltered ? *filterElementsInterestedOnly : GS::HashSet<API_Guid>();
    return NoError;
}
