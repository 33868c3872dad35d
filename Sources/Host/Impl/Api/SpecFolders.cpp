/*
 * Looks a special folder's path up in the host state and hands it out as a location; an id with no
 * entry leaves an empty location and APIERR_BADPARS.
 */
#include "API/SpecFolders.hpp"

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"

GSErrCode ACAPI_ProjectSettings_GetSpecFolder(const API_SpecFolderID* specID, IO::Location* location)
{
    if (specID == nullptr || location == nullptr) return APIERR_BADPARS;
    *location = IO::Location();
    const auto& folders = HostImpl::State().specialFolders;
    const auto folder = folders.find(*specID);
    if (folder == folders.end()) return APIERR_BADPARS;
    *location = IO::Location(GS::UniString(folder->second));
    return NoError;
}
