/*
 * Finds the project's library folder and lists it as the one active library. LibraryFolder is also
 * what the library part search starts from.
 */
#include "API/LibraryManagement.hpp"

#include <system_error>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "LibraryFolder.hpp"
#include "Project.hpp"

namespace HostImpl {

// A relative folder is taken from the project's base folder: "lib" under "/work" gives
// "/work/lib". An absolute folder, or one without a base folder, is returned as stored, and an
// empty path means no library.
std::filesystem::path LibraryFolder(const Host::Model::Project& project)
{
    if (project.library.folder.IsEmpty()) return {};
    const std::filesystem::path folder(project.library.folder.ToUtf8());
    if (folder.is_absolute() || project.baseFolder.IsEmpty()) return folder;
    return std::filesystem::path(project.baseFolder.ToUtf8()) / folder;
}

}  // namespace HostImpl

GSErrCode ACAPI_LibraryManagement_GetLibraries(GS::Array<API_LibraryInfo>* activeLibs)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryManagement_GetLibraries")) return failure;
    if (activeLibs == nullptr) return APIERR_BADPARS;
    activeLibs->Clear();
    const std::filesystem::path folder = HostImpl::LibraryFolder(Host::GetProject());
    if (folder.empty()) return NoError;
    // Listed as the host lists a library, by its full path, whether or not the folder exists.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec) full = folder.lexically_normal();
    // A path ending in a separator has an empty file name, so "/work/lib/" becomes "/work/lib". A
    // bare root has no relative part and is left alone.
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    API_LibraryInfo library;
    library.location = IO::Location(GS::UniString(full.string()));
    activeLibs->Push(library);
    return NoError;
}
