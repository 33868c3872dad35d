#pragma once
#include "GS/Types.hpp"
#include "IO/Location.hpp"

namespace IO {

class FileSystem {
public:
    enum SpecialLocation { UserDocuments };

    // The user's documents, C:\Users\User\Documents; the folder is made in the sandbox when missing.
    GSErrCode GetSpecialLocation(SpecialLocation id, Location* location) const;
    // Removes the file.
    GSErrCode Delete(const Location& location) const;
    // Gives the file the new name in its folder. A file already there under that name is
    // replaced in one step: a reader sees the old file or the new one, never neither.
    GSErrCode Rename(const Location& location, const Name& newName) const;
};

extern const FileSystem fileSystem;

}  // namespace IO
