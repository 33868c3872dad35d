#pragma once
// The add-on linked into this process, started as the host starts a module file.
#include <string>

#include "API/Environment.hpp"
#include "API/Resources.hpp"
#include "Host.hpp"

namespace TestHost {

// CheckEnvironment, RegisterInterface and Initialize of the linked add-on; result may be null.
inline bool StartLinkedAddOn(Host::StartupResult* result, std::string* error)
{
    Host::ModuleEntryPoints entry;
    entry.checkEnvironment = &CheckEnvironment;
    entry.registerInterface = &RegisterInterface;
    entry.initialize = &Initialize;
    entry.freeData = &FreeData;
    entry.resources = &API_ModuleResources;
    return Host::LoadModule(entry, result, error);
}

}  // namespace TestHost
