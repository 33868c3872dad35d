// Project events and selection changes sent to the module.
#include "HostState.hpp"

namespace Host {

GSErrCode SendProjectEvent(API_NotifyEventID event)
{
    if (!IsProjectEventCaught(event)) return NoError;
    const HostImpl::NotificationScope scope;
    return HostImpl::State().projectEventHandler(event, 0);
}

bool IsProjectEventCaught(API_NotifyEventID event)
{
    const HostImpl::HostState& state = HostImpl::State();
    return state.projectEventHandler != nullptr && (state.projectEventMask & event) != 0;
}

GSErrCode SendSelectionChange()
{
    APISelectionChangeHandlerProc* handler = HostImpl::State().selectionHandler;
    const HostImpl::NotificationScope scope;
    // No neighbour record is passed: the selection itself is read through the selection calls.
    return handler == nullptr ? NoError : handler(nullptr);
}

bool IsSelectionChangeCaught() { return HostImpl::State().selectionHandler != nullptr; }

}  // namespace Host
