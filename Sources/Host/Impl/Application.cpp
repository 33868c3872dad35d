// The host application's settings the tests and the runner set: language, folders, clock.
#include <chrono>
#include <utility>

#include "Host.hpp"
#include "HostState.hpp"

namespace Host {

void SetApplicationLanguage(const GS::UniString& language) { HostImpl::State().language = language; }

void SetSpecialFolder(API_SpecFolderID id, const std::string& path) { HostImpl::State().specialFolders[id] = path; }

// Until folders are set again, each ACAPI_ProjectSettings_GetSpecFolder lookup fails with
// APIERR_BADPARS.
void ClearSpecialFolders() { HostImpl::State().specialFolders.clear(); }

void SetClock(Int64 milliseconds)
{
    HostImpl::State().clock = milliseconds;
    // A source left in place would be added to the fixed time.
    HostImpl::State().clockSource = nullptr;
}

void SetClockSource(std::function<Int64()> source)
{
    // The offset restarts at zero, so the time begins at what the source says.
    HostImpl::State().clock = 0;
    HostImpl::State().clockSource = std::move(source);
}

void FollowSteadyClock()
{
    // Captured by value, so the clock counts from this call.
    const auto start = std::chrono::steady_clock::now();
    SetClockSource([start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    });
}

// Moves the offset only, which works with or without a source.
void AdvanceClock(Int64 milliseconds) { HostImpl::State().clock += milliseconds; }

Int64 GetClock()
{
    const HostImpl::HostState& state = HostImpl::State();
    // Offset plus source: after AdvanceClock(500), a source that says 1200 gives 1700.
    return state.clock + (state.clockSource ? state.clockSource() : 0);
}

bool IsKeptInMemory() { return HostImpl::State().keptInMemory; }

Int32 GetHighlightClearCount() { return HostImpl::State().highlightClearCount; }

}  // namespace Host
