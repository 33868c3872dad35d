#include "IO/FileSystem.hpp"

#include <unistd.h>

#include <cstdio>

#include "PosixFiles.hpp"

namespace IO {

const FileSystem fileSystem;

GSErrCode FileSystem::Delete(const Location& location) const
{
    if (unlink(PathOf(location).c_str()) != 0) return FromErrno(errno, AccessDenied);
    return NoError;
}

GSErrCode FileSystem::Rename(const Location& location, const Name& newName) const
{
    const GS::UniString& name = newName.ToString();
    // A name, not a path: renaming never moves a file to another folder.
    if (name.IsEmpty() || name.FindFirst(u'/') != GS::MaxUIndex) return BadName;
    Location renamed = location;
    if (renamed.DeleteLastLocalName() != NoError || renamed.AppendToLocal(newName) != NoError) return BadName;
    if (std::rename(PathOf(location).c_str(), PathOf(renamed).c_str()) != 0) return FromErrno(errno, WriteFailed);
    return NoError;
}

}  // namespace IO
