// The host application's settings the tests and the runner set: language, folders, clock.
#include "HostState.hpp"

namespace Host {

void SetApplicationLanguage(const GS::UniString& language) { HostImpl::State().language = language; }

void SetSpecialFolder(API_SpecFolderID id, const std::string& path) { HostImpl::State().specialFolders[id] = path; }

void ClearSpecialFolders() { HostImpl::State().specialFolders.clear(); }

void SetClock(Int64 milliseconds) { HostImpl::State().clock = milliseconds; }

void AdvanceClock(Int64 milliseconds) { HostImpl::State().clock += milliseconds; }

Int64 GetClock() { return HostImpl::State().clock; }

bool IsKeptInMemory() { return HostImpl::State().keptInMemory; }

Int32 GetHighlightClearCount() { return HostImpl::State().highlightClearCount; }

}  // namespace Host
