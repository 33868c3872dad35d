#pragma once
// A host holding the add-on's string lists, started once per process, and the add-on state
// that would otherwise carry one input's effects into the next.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AddOnResources.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace Fuzz {

inline void StartAddOnHost()
{
    static const bool started = [] {
        Host::Reset();
        std::string error;
        if (!TestHost::LoadAddOnResources(&error)) {
            std::fprintf(stderr, "fuzz: add-on resources: %s\n", error.c_str());
            std::abort();
        }
        return true;
    }();
    (void)started;
}

// The report window grows with every report and the format cache is never emptied: both
// would make memory and results depend on the inputs before.
inline void ResetAddOnState()
{
    StartAddOnHost();
    Host::ClearReport();
    PropertyCache::Instance() = PropertyCache();
}

}  // namespace Fuzz
