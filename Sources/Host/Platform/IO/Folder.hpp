#pragma once
#include <functional>

#include "GS/Types.hpp"
#include "IO/File.hpp"
#include "IO/Location.hpp"

namespace IO {

enum class EntryType { File, Folder, Link, Other };

// One folder of the file system. Names in it are matched without regard to letter case, as on
// the host; what is on disk keeps the spelling it was made with.
class Folder {
public:
    // Called for each entry but "." and "..", in the order of their names (letter case aside).
    using EnumerateCallback = std::function<void(const Name& name, bool isFolder)>;

    explicit Folder(const Location& location);

    // NoError for an existing folder; FileNotFound, AccessDenied (a file, a link, no access) or
    // BadName (a location that cannot be a folder) otherwise.
    GSErrCode GetStatus() const { return status_; }
    const Location& GetLocation() const { return location_; }

    GSErrCode Enumerate(const EnumerateCallback& callback) const;
    // A link is reported as a link, never followed.
    GSErrCode GetType(const Name& name, EntryType* type) const;
    GSErrCode Contains(const Name& name, bool* contains) const;
    // A name "<prefix><number>.<extension>" that no entry has, the lowest number from 1.
    GSErrCode GenerateUnusedName(const GS::UniString& prefix, const GS::UniString& extension, Name* name) const;
    // A new empty file; FileExists when the name is taken.
    GSErrCode CreateFile(const Name& name) const;
    // Swaps the two entries in one step: a reader sees either both old or both new.
    GSErrCode Exchange(const Name& first, const Name& second) const;
    // FileExists when another entry has the new name; a change of letter case alone is allowed.
    GSErrCode Rename(const Name& oldName, const Name& newName) const;
    // Removes a file or a link; AccessDenied for a folder.
    GSErrCode Delete(const Name& name) const;

private:
    Location location_;
    GSErrCode status_ = NoError;
};

}  // namespace IO
