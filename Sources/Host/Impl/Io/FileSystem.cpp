/*
 * Answers one special location, and deletes or renames files given by their full location, on the
 * machine path that HostImpl::MachinePath works out. Only GetSpecialLocation passes through the
 * counting and injected failures of EnterFileOperation; Delete and Rename go straight to the
 * system calls. A failing system call comes back as a GSErrCode through FromErrno.
 */
#include "IO/FileSystem.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "PosixFiles.hpp"

namespace IO {

const FileSystem fileSystem;

GSErrCode FileSystem::GetSpecialLocation(SpecialLocation id, Location* location) const
{
    const GSErrCode failure = HostImpl::EnterFileOperation("FileSystem::GetSpecialLocation");
    if (failure != NoError) return failure;
    if (location == nullptr || id != UserDocuments) return BadName;
    const Location documents(GS::UniString(u"C:\\Users\\User\\Documents"));
    std::string path;
    // The host's documents folder always exists; without a sandbox there is nowhere to make it.
    if (HostImpl::MachinePath(documents, &path) == NoError) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) return FromErrno(error.value(), AccessDenied);
    }
    *location = documents;
    return NoError;
}

GSErrCode FileSystem::Delete(const Location& location) const
{
    std::string path;
    const GSErrCode mapped = HostImpl::MachinePath(location, &path);
    if (mapped != NoError) return mapped;
    // unlink refuses a directory, so a folder answers AccessDenied and stays.
    if (unlink(path.c_str()) != 0) return FromErrno(errno, AccessDenied);
    return NoError;
}

GSErrCode FileSystem::Rename(const Location& location, const Name& newName) const
{
    const GS::UniString& name = newName.ToString();
    // A name, not a path: renaming never moves a file to another folder.
    if (name.IsEmpty() || name.FindFirst(u'/') != GS::MaxUIndex) return BadName;
    if (HostImpl::IsSandboxed(location) && !newName.IsLegal()) return BadName;
    // Swaps the last name on a copy: "C:\a\b.txt" renamed to "c.txt" becomes "C:\a", then
    // "C:\a\c.txt". A location with no name to drop, such as "C:\", ends in BadName.
    Location renamed = location;
    if (renamed.DeleteLastLocalName() != NoError || renamed.AppendToLocal(newName) != NoError) return BadName;
    std::string from;
    std::string to;
    GSErrCode mapped = HostImpl::MachinePath(location, &from);
    if (mapped == NoError) mapped = HostImpl::MachinePath(renamed, &to);
    if (mapped != NoError) return mapped;
    if (std::rename(from.c_str(), to.c_str()) != 0) return FromErrno(errno, WriteFailed);
    return NoError;
}

}  // namespace IO
