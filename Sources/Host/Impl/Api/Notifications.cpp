/*
 * Stores the add-on's project event and selection handlers in the host state, one of each, where a
 * null project handler also clears the event mask.
 */
#include "API/Notifications.hpp"

#include "HostState.hpp"

GSErrCode ACAPI_ProjectOperation_CatchProjectEvent(GSFlags eventTypes, APIProjectEventHandlerProc* handlerProc)
{
    HostImpl::HostState& state = HostImpl::State();
    state.projectEventHandler = handlerProc;
    state.projectEventMask = handlerProc == nullptr ? 0 : eventTypes;
    return NoError;
}

GSErrCode ACAPI_Notification_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc)
{
    HostImpl::State().selectionHandler = handlerProc;
    return NoError;
}
