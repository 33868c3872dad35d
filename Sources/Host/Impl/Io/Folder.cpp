/*
 * Lists, inspects, creates, renames, swaps and deletes the entries of one folder. The constructor
 * checks the folder once and keeps the outcome in status_; the later calls go through Enter, which
 * answers an injected failure first, then that status, and otherwise maps the location to a
 * machine path afresh. Calls that take a name then look up its spelling on disk, so the letter
 * case asked for need not match.
 */
#include "IO/Folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "PosixFiles.hpp"

namespace IO {

namespace {

// The operation's injected answer, else the folder's status, else its machine path.
GSErrCode Enter(const char* operation, const Folder& folder, std::string* path)
{
    // Runs before the status check, so a call on a folder that failed to open is still counted and
    // can still trigger its hook.
    const GSErrCode failure = HostImpl::EnterFileOperation(operation);
    if (failure != NoError) return failure;
    if (folder.GetStatus() != NoError) return folder.GetStatus();
    return HostImpl::MachinePath(folder.GetLocation(), path);
}

// The entry's spelling on disk, or the error for a name the host refuses or nothing has.
GSErrCode Existing(const std::string& folder, const Name& name, std::string* onDisk)
{
    // Has to come before the lookup: ".." or a name with a slash would make FindEntry look outside
    // the folder.
    if (!name.IsLegal()) return BadName;
    *onDisk = HostImpl::FindEntry(folder, name.ToString());
    return onDisk->empty() ? FileNotFound : NoError;
}

// Sorts without regard to letter case and falls back to bytes, so names that differ only in case
// still have a fixed order: "b", "a", "B" comes out as "a", "B", "b".
bool NameOrder(const std::string& a, const std::string& b)
{
    const GS::UniString ua(a);
    const GS::UniString ub(b);
    const int folded = ua.Compare(ub, GS::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

}  // namespace

Folder::Folder(const Location& location) : location_(location)
{
    status_ = HostImpl::EnterFileOperation("Folder");
    if (status_ != NoError) return;
    std::string path;
    status_ = HostImpl::MachinePath(location_, &path);
    if (status_ != NoError) return;
    struct stat info;
    const bool sandboxed = HostImpl::IsSandboxed(location_);
    // MachinePath leaves a link in the last place for the caller to judge. In the sandbox lstat
    // sees the link itself, which is no directory and gives AccessDenied; a native path follows it
    // to its target.
    const int result = sandboxed ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
    if (result != 0) status_ = FromErrno(errno, FileNotFound);
    else if (!S_ISDIR(info.st_mode)) status_ = AccessDenied;
}

GSErrCode Folder::Enumerate(const EnumerateCallback& callback) const
{
    std::string path;
    const GSErrCode entered = Enter("Folder::Enumerate", *this, &path);
    if (entered != NoError) return entered;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return FromErrno(errno, AccessDenied);
    // The names are collected and the directory closed before the first callback, so a callback
    // may add or remove entries without disturbing readdir. An entry removed meanwhile is still
    // reported, with isFolder false because its lstat fails; a link to a folder also counts as no
    // folder.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameOrder);
    for (const std::string& name : names) {
        struct stat info;
        const bool isFolder = lstat((path + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (callback) callback(Name(GS::UniString(name)), isFolder);
    }
    return NoError;
}

GSErrCode Folder::GetType(const Name& name, EntryType* type) const
{
    std::string path;
    // err carries the first failure through the steps below; each one runs only while it is still
    // NoError.
    GSErrCode err = Enter("Folder::GetType", *this, &path);
    std::string onDisk;
    if (err == NoError) err = Existing(path, name, &onDisk);
    if (err != NoError) return err;
    struct stat info;
    if (lstat((path + "/" + onDisk).c_str(), &info) != 0) return FromErrno(errno, FileNotFound);
    if (type == nullptr) return BadName;
    if (S_ISREG(info.st_mode)) *type = EntryType::File;
    else if (S_ISDIR(info.st_mode)) *type = EntryType::Folder;
    else if (S_ISLNK(info.st_mode)) *type = EntryType::Link;
    else *type = EntryType::Other;
    return NoError;
}

GSErrCode Folder::Contains(const Name& name, bool* contains) const
{
    std::string path;
    GSErrCode err = Enter("Folder::Contains", *this, &path);
    // A legal name that nothing has is an answer of false with NoError, not FileNotFound as
    // Existing would give.
    if (err == NoError && !name.IsLegal()) err = BadName;
    if (err != NoError) return err;
    if (contains == nullptr) return BadName;
    *contains = !HostImpl::FindEntry(path, name.ToString()).empty();
    return NoError;
}

GSErrCode Folder::GenerateUnusedName(const GS::UniString& prefix, const GS::UniString& extension, Name* name) const
{
    std::string path;
    const GSErrCode err = Enter("Folder::GenerateUnusedName", *this, &path);
    if (err != NoError) return err;
    if (name == nullptr) return BadName;
    for (UInt32 number = 1; number <= 1000000; ++number) {
        // The dot belongs to the format: "img" and "png" give "img1.png", then "img2.png". An
        // empty extension gives "img1.", which IsLegal refuses for its last dot, so the answer is
        // BadName. The name found is only free at that moment; nothing is created to hold it.
        const Name candidate(prefix + GS::UniString::Printf("%u.", number) + extension);
        if (!candidate.IsLegal()) return BadName;
        if (HostImpl::FindEntry(path, candidate.ToString()).empty()) {
            *name = candidate;
            return NoError;
        }
    }
    return FileExists;
}

GSErrCode Folder::CreateFile(const Name& name) const
{
    std::string path;
    GSErrCode err = Enter("Folder::CreateFile", *this, &path);
    if (err == NoError && !name.IsLegal()) err = BadName;
    if (err != NoError) return err;
    // Finds an entry that differs only in letter case, which O_EXCL would miss on a case-sensitive
    // file system. O_EXCL in turn catches the same name created between this test and the open.
    if (!HostImpl::FindEntry(path, name.ToString()).empty()) return FileExists;
    const std::string file = path + "/" + name.ToString().ToUtf8();
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return FromErrno(errno, AccessDenied);
    close(fd);
    return NoError;
}

GSErrCode Folder::Exchange(const Name& first, const Name& second) const
{
    std::string path;
    GSErrCode err = Enter("Folder::Exchange", *this, &path);
    std::string a;
    std::string b;
    if (err == NoError) err = Existing(path, first, &a);
    if (err == NoError) err = Existing(path, second, &b);
    if (err != NoError) return err;
    // The exchange is a single step for the kernel, so no other process sees one of the names
    // missing.
    if (renameat2(AT_FDCWD, (path + "/" + a).c_str(), AT_FDCWD, (path + "/" + b).c_str(), RENAME_EXCHANGE) == 0)
        return NoError;
    // A file system without the exchange: the two stay as they were rather than be swapped in steps.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return NotSupported;
    return FromErrno(errno, WriteFailed);
}

GSErrCode Folder::Rename(const Name& oldName, const Name& newName) const
{
    std::string path;
    GSErrCode err = Enter("Folder::Rename", *this, &path);
    std::string from;
    if (err == NoError) err = Existing(path, oldName, &from);
    if (err == NoError && !newName.IsLegal()) err = BadName;
    if (err != NoError) return err;
    const std::string taken = HostImpl::FindEntry(path, newName.ToString());
    // From "Readme.txt" to "README.txt" the lookup finds the old entry itself, so taken equals
    // from and the rename goes on. Any other entry found under the new name blocks it.
    if (!taken.empty() && taken != from) return FileExists;
    const std::string source = path + "/" + from;
    const std::string target = path + "/" + newName.ToString().ToUtf8();
    // A change of letter case alone renames the entry onto itself.
    const unsigned flags = taken.empty() ? RENAME_NOREPLACE : 0;
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when the target appears after the
    // lookup above. EINVAL can mean that the file system does not know the flag, and the plain
    // rename then relies on that lookup alone.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), flags) == 0) return NoError;
    if (errno == EINVAL && flags != 0 && std::rename(source.c_str(), target.c_str()) == 0) return NoError;
    return FromErrno(errno, WriteFailed);
}

GSErrCode Folder::Delete(const Name& name) const
{
    std::string path;
    GSErrCode err = Enter("Folder::Delete", *this, &path);
    std::string onDisk;
    if (err == NoError) err = Existing(path, name, &onDisk);
    if (err != NoError) return err;
    const std::string entry = path + "/" + onDisk;
    struct stat info;
    // A folder is refused whether or not it is empty. lstat does not follow links, so a link to a
    // folder passes and only the link is removed.
    if (lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return AccessDenied;
    if (unlink(entry.c_str()) != 0) return FromErrno(errno, AccessDenied);
    return NoError;
}

}  // namespace IO
