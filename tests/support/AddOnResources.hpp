#pragma once
// Gives a unit test the add-on's string lists without starting the add-on: the host loads a
// module whose only real part is the add-on's resource table.
#include <string>

#include "API/Resources.hpp"
#include "Host.hpp"

extern "C" const API_ModuleResourceFile* API_ModuleResources();

namespace TestHost {

namespace ResourceOnlyModule {
inline API_AddonType CheckEnvironment(API_EnvirParams*) { return APIAddon_DontRegister; }
inline GSErrCode Nothing() { return NoError; }
}  // namespace ResourceOnlyModule

// Loads the add-on's resources into the host; true on success, else error holds why.
inline bool LoadAddOnResources(std::string* error)
{
    Host::ModuleEntryPoints entryPoints;
    entryPoints.checkEnvironment = &ResourceOnlyModule::CheckEnvironment;
    entryPoints.registerInterface = &ResourceOnlyModule::Nothing;
    entryPoints.initialize = &ResourceOnlyModule::Nothing;
    entryPoints.freeData = &ResourceOnlyModule::Nothing;
    entryPoints.resources = &API_ModuleResources;
    return Host::LoadModule(entryPoints, nullptr, error);
}

}  // namespace TestHost
