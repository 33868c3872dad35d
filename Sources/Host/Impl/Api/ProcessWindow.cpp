/*
 * Stands in for a progress window by recording its events in the shared editing state. Opening,
 * phase, value and closing calls each add an event, and phases and values also advance an update
 * counter. The cancel query compares that counter with a preset threshold, so a cancellation can
 * be made to occur at a chosen point.
 */
#include "API/ProcessWindow.hpp"

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"

namespace {

void Record(Host::ProcessWindowEvent::Kind kind, const GS::UniString* text, Int32 value, bool showPercent)
{
    Host::ProcessWindowEvent event;
    event.kind = kind;
    if (text != nullptr) event.text = text->ToUtf8();
    event.value = value;
    event.showPercent = showPercent;
    HostImpl::Editing().processEvents.push_back(event);
}

void CountUpdate() { ++HostImpl::Editing().processUpdates; }

}  // namespace

GSErrCode ACAPI_ProcessWindow_InitProcessWindow(const GS::UniString* title, const Int32* nPhase)
{
    Record(Host::ProcessWindowEvent::Open, title, nPhase != nullptr ? *nPhase : 0, false);
    HostImpl::Editing().processOpen = true;
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_SetNextProcessPhase(const GS::UniString* subtitle, const Int32* maxValue,
                                                  const bool* showPercent)
{
    Record(Host::ProcessWindowEvent::Phase, subtitle, maxValue != nullptr ? *maxValue : 0,
           showPercent != nullptr && *showPercent);
    CountUpdate();
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_SetProcessValue(const Int32* newValue)
{
    if (newValue == nullptr) return APIERR_BADPARS;
    Record(Host::ProcessWindowEvent::Value, nullptr, *newValue, false);
    CountUpdate();
    return NoError;
}

GSErrCode ACAPI_ProcessWindow_CloseProcessWindow()
{
    HostImpl::EditingState& state = HostImpl::Editing();
    // Closing a window that is not open succeeds without recording an event.
    if (!state.processOpen) return NoError;
    Record(Host::ProcessWindowEvent::Close, nullptr, 0, false);
    state.processOpen = false;
    return NoError;
}

bool ACAPI_ProcessWindow_IsProcessCanceled()
{
    const HostImpl::EditingState& state = HostImpl::Editing();
    // A negative threshold means no cancellation. With a threshold of 3 the answer turns true at
    // the third phase or value update and stays so while the counter grows.
    return state.processCancelAt >= 0 && state.processUpdates >= state.processCancelAt;
}
