/*
 * Reads and replaces the one block of preference bytes, with its version number, that the
 * project's workspace holds. Both calls go through EnterHostCall before they look at their
 * arguments, and the write can be switched to report success while storing nothing.
 */
#include "API/AddOnPreferences.hpp"

#include <cstring>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "HostMonitoring.hpp"
#include "HostState.hpp"
#include "Project.hpp"

GSErrCode ACAPI_GetPreferences(Int32* version, GSSize* nByte, void* data)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_GetPreferences")) return failure;
    if (version == nullptr || nByte == nullptr) return APIERR_BADPARS;
    const Host::Model::Workspace& workspace = Host::GetProject().workspace;
    *version = workspace.addOnPreferencesVersion;
    *nByte = static_cast<GSSize>(workspace.addOnPreferences.size());
    // The length comes from the stored bytes; nByte is output only. The caller's buffer must hold
    // them all, so a first call with null data gets the size to allocate.
    if (data != nullptr && *nByte > 0) std::memcpy(data, workspace.addOnPreferences.data(), workspace.addOnPreferences.size());
    return NoError;
}

GSErrCode ACAPI_SetPreferences(Int32 version, GSSize nByte, const void* data)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_SetPreferences")) return failure;
    if (nByte < 0 || (nByte > 0 && data == nullptr)) return APIERR_BADPARS;
    // Tested after the arguments, so bad ones still fail while the switch is on. Good ones get
    // NoError, yet a later read returns the earlier bytes.
    if (HostImpl::State().monitoring.keepAddOnPreferences) return NoError;
    Host::Model::Workspace& workspace = Host::GetProject().workspace;
    workspace.addOnPreferencesVersion = version;
    workspace.addOnPreferences.clear();
    // With nByte 0 the bytes stay empty but the version is kept; version 0 with no bytes equals a
    // workspace that never stored preferences.
    if (nByte > 0) workspace.addOnPreferences.assign(static_cast<const char*>(data), static_cast<std::size_t>(nByte));
    return NoError;
}

namespace Host {

void KeepAddOnPreferences(bool keep) { HostImpl::State().monitoring.keepAddOnPreferences = keep; }

}  // namespace Host
