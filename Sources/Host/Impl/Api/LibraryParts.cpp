/*
 * Looks up library parts by name or index and gives their parameters and files. Parts come from
 * the project's library table, where indexes count from 1, while files are searched for on disk
 * below the library folder. The two are independent: a search by name reads just the disk, and a
 * part from the table may have no file.
 */
#include "API/LibraryParts.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "LibraryFolder.hpp"
#include "LibraryPartsImpl.hpp"
#include "Project.hpp"

namespace {

namespace fs = std::filesystem;

// Library-part names come from project data; only a plain file name may reach the file system,
// so no name can point outside the library folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is needed because the last of the characters is a null, at which a plain
    // literal would end. Without it a name with a null inside would pass.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Both paths are resolved first, so a symbolic link is judged by where it leads. They are compared
// component by component, so "/lib2/a" doesn't count as inside "/lib". A path that can't be
// resolved counts as outside.
bool IsInside(const fs::path& file, const fs::path& root)
{
    std::error_code ec;
    const fs::path realFile = fs::canonical(file, ec);
    if (ec) return false;
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) return false;
    const auto mismatch = std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
    return mismatch.first == realRoot.end();
}

// The library's files of that name, anywhere below the root, in path order so the pick is stable.
std::vector<fs::path> FindFiles(const fs::path& root, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() != name) continue;
        // The type check has its own error code. With the shared one, a single unreadable entry
        // would end the whole walk.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && IsInside(it->path(), root)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The location is written just when a file is found. Of several files with the name, the first in
// path order is taken.
bool FindPartFile(const GS::UniString& partName, IO::Location& location)
{
    if (partName.GetLength() >= API_UniLongNameLen) return false;
    const std::string name = partName.ToUtf8();
    if (!IsPlainFileName(name)) return false;
    const fs::path root = HostImpl::LibraryFolder(Host::GetProject());
    if (root.empty()) return false;
    const std::vector<fs::path> files = FindFiles(root, name);
    if (files.empty()) return false;
    location = IO::Location(GS::UniString(files.front().string()));
    return true;
}

// Turns an index counted from 1 into a part, or null when it is out of range: with three parts, 1
// to 3 are valid. The pointer leads into the project's own table.
const Host::Model::LibraryPart* PartOf(Int32 libInd)
{
    const GS::Array<Host::Model::LibraryPart>& parts = Host::GetProject().library.parts;
    if (libInd < 1 || static_cast<UIndex>(libInd) > parts.GetSize()) return nullptr;
    return &parts[static_cast<UIndex>(libInd) - 1];
}

}  // namespace

GSErrCode ACAPI_LibraryPart_Search(API_LibPart* ancestor, bool /*createIfMissing*/, bool /*onlyPlaceable*/)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_Search")) return failure;
    if (ancestor == nullptr) return APIERR_BADPARS;
    // Reset first, so a failed search can't leave an earlier location behind.
    ancestor->location = IO::Location();
    return FindPartFile(ancestor->docu_UName, ancestor->location) ? NoError : APIERR_BADNAME;
}

GSErrCode ACAPI_LibraryPart_Get(API_LibPart* libPart)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_Get")) return failure;
    if (libPart == nullptr) return APIERR_BADPARS;
    const Host::Model::LibraryPart* part = PartOf(libPart->index);
    if (part == nullptr) return APIERR_BADINDEX;
    // The index is the input and would be lost when the record is reset, so it is kept aside and
    // put back.
    const Int32 index = libPart->index;
    *libPart = API_LibPart();
    libPart->index = index;
    libPart->docu_UName = part->name;
    // A part need not have a file: only the table files do.
    FindPartFile(part->name, libPart->location);
    return NoError;
}

GSErrCode ACAPI_LibraryPart_GetParams(Int32 libInd, GS::Array<API_AddParType>* addPars)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_LibraryPart_GetParams")) return failure;
    if (addPars == nullptr) return APIERR_BADPARS;
    const Host::Model::LibraryPart* part = PartOf(libInd);
    if (part == nullptr) return APIERR_BADINDEX;
    *addPars = part->parameters;
    // The numbering is done on the caller's copy, so the project's own parameters stay as they
    // are.
    HostImpl::NumberParameters(*addPars);
    return NoError;
}

GSErrCode ACAPI_DisposeAddParHdl(GS::Array<API_AddParType>* addPars)
{
    if (addPars == nullptr) return APIERR_BADPARS;
    addPars->Clear();
    return NoError;
}
