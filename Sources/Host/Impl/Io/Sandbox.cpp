/*
 * Maps drive and network paths into one root directory, and counts the file operations so that a
 * chosen call can fail or run a hook. ParseHostPath takes a path text apart, and MachinePath walks
 * its names down from the root, taking the spelling on disk from FindEntry; native paths pass
 * unchanged. The root, the counts and the waiting failures and hooks share the one FileState
 * behind Files(). SetFileRoot has to succeed before a drive or network path can be mapped.
 */
#include "Sandbox.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "HostFiles.hpp"
#include "IO/File.hpp"

namespace HostImpl {

namespace {

// One call to be made to fail or to run a hook. Entries in the failures list use the code, those
// in the hooks list use the hook.
struct Waiting {
    Int32 at = 0;  // the count of the call it waits for
    GSErrCode code = NoError;
    std::function<void()> hook;
};

struct FileState {
    // While empty there is no sandbox, and valid drive and network paths answer FileNotFound.
    std::string root;  // real path, no trailing "/"
    std::map<std::string, Int32> counts;
    std::map<std::string, std::vector<Waiting>> failures;
    std::map<std::string, std::vector<Waiting>> hooks;
    bool inHook = false;
};

// Built at the first call, so it is ready even for calls made while other static objects are being
// constructed.
FileState& Files()
{
    static FileState state;
    return state;
}

// IsFileOperation knows only these names. They have to match, letter for letter, the texts handed
// to EnterFileOperation, which are the keys of the counts.
const char* const Operations[] = {"Folder", "Folder::Enumerate", "Folder::GetType", "Folder::Contains",
    "Folder::GenerateUnusedName", "Folder::CreateFile", "Folder::Exchange", "Folder::Rename", "Folder::Delete",
    "File::Open", "File::GetDataLength", "File::ReadBin", "File::WriteBin", "File::Flush", "File::Close",
    "Location::ToPath", "FileSystem::GetSpecialLocation"};

bool IsSeparator(GS::UniChar c) { return c == u'/' || c == u'\\'; }
bool IsLatin(GS::UniChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Takes the entry out of the list when one waits for this call.
bool TakeWaiting(std::vector<Waiting>& list, Int32 count, Waiting* taken)
{
    // When two entries wait for the same count, the one added first is taken.
    const auto found = std::find_if(list.begin(), list.end(), [count](const Waiting& w) { return w.at == count; });
    if (found == list.end()) return false;
    *taken = std::move(*found);
    list.erase(found);
    return true;
}

}  // namespace

// Splits at either slash and resolves "." and ".." by text alone: "c:/a/./b/../d" gives the root
// "C" and the names "a" and "d". A text that starts with neither a drive nor two separators stays
// Native and is not split.
HostPath ParseHostPath(const GS::UniString& text)
{
    HostPath path;
    const USize length = text.GetLength();
    UIndex rest = 0;
    USize fixedNames = 0;  // names ".." may not remove
    if (length >= 2 && IsLatin(text[0]) && text[1] == u':') {
        path.kind = PathKind::Drive;
        path.root = text.GetPrefix(1).ToUpperCase();
        // "C:" and "C:a" lack the separator after the colon, so they name no fixed place and are
        // invalid.
        path.valid = length > 2 && IsSeparator(text[2]);
        rest = 2;
    } else if (length >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        path.kind = PathKind::Network;
        rest = 2;
        fixedNames = 2;
    } else {
        return path;
    }
    GS::UniString name;
    // Runs one step past the end, so that the last name is stored even without a separator after
    // it.
    for (UIndex i = rest; i <= length; ++i) {
        if (i < length && !IsSeparator(text[i])) {
            name += text[i];
            continue;
        }
        if (name.IsEmpty() || name == ".") {
            name.Clear();
            continue;
        }
        if (name == "..") {
            // Climbing too far marks the path invalid for good: in "\\srv\share\.." two names
            // stand and two are fixed, so none is removed.
            if (path.names.size() <= fixedNames) path.valid = false;
            else path.names.pop_back();
        } else {
            if (!IO::Name(name).IsLegal()) path.valid = false;
            path.names.push_back(name);
        }
        name.Clear();
    }
    if (path.names.size() < fixedNames) path.valid = false;
    return path;
}

GS::UniString HostPathText(const HostPath& path)
{
    // Meant for drive and network paths only. The drive "C" without names gives "C:\", and with
    // "a" and "b" it gives "C:\a\b".
    GS::UniString text = path.kind == PathKind::Drive ? path.root + ":\\" : GS::UniString("\\\\");
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (i > 0) text += u'\\';
        text += path.names[i];
    }
    return text;
}

std::string FindEntry(const std::string& folder, const GS::UniString& name)
{
    const std::string exact = name.ToUtf8();
    struct stat info;
    // An exact match wins before the folder is scanned: with "A.txt" and "a.txt" both on disk,
    // each is found by its own spelling.
    if (lstat((folder + "/" + exact).c_str(), &info) == 0) return exact;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return std::string();
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string onDisk = entry->d_name;
        if (!GS::UniString(onDisk).IsEqual(name, GS::CaseInsensitive)) continue;
        // Two spellings on disk that the host would take for one: the first by bytes wins.
        if (best.empty() || onDisk < best) best = onDisk;
    }
    closedir(dir);
    return best;
}

// Tells how the path is written, not whether it can be mapped: an invalid drive path, or one used
// while no root is set, is sandboxed too.
bool IsSandboxed(const IO::Location& location)
{
    return ParseHostPath(location.ToDisplayText()).kind != PathKind::Native;
}

GSErrCode MachinePath(const IO::Location& location, std::string* machinePath)
{
    const GS::UniString text = location.ToDisplayText();
    const HostPath path = ParseHostPath(text);
    if (path.kind == PathKind::Native) {
        *machinePath = text.ToUtf8();
        return NoError;
    }
    if (!path.valid) return IO::BadName;
    const std::string& root = Files().root;
    if (root.empty()) return IO::FileNotFound;
    std::vector<GS::UniString> names;
    // "C:\Docs\x" maps to C/Docs/x under the root, and "\\srv\share\x" to UNC/srv/share/x. A drive
    // folder has one letter, so the two cannot meet.
    names.push_back(path.kind == PathKind::Drive ? path.root : GS::UniString("UNC"));
    names.insert(names.end(), path.names.begin(), path.names.end());
    std::string current = root;
    bool exists = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Below a missing name nothing can exist, so the rest is added as spelled in the request
        // without a lookup. A missing entry is no error here, which lets callers map a path they
        // are about to create.
        const std::string onDisk = exists ? FindEntry(current, names[i]) : std::string();
        exists = !onDisk.empty();
        current += "/" + (exists ? onDisk : names[i].ToUtf8());
        struct stat info;
        // A link on the way could lead anywhere; the last name is for the caller to judge.
        if (exists && i + 1 < names.size() && lstat(current.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return IO::AccessDenied;
    }
    *machinePath = current;
    return NoError;
}

GSErrCode EnterFileOperation(const char* operation)
{
    FileState& state = Files();
    // File calls made by a hook are neither counted nor failed, and cannot start another hook.
    if (state.inHook) return NoError;
    const Int32 count = ++state.counts[operation];
    Waiting hook;
    // The hook is moved out of the list before it runs, so it may register further hooks itself.
    // It runs before the failure is looked up, and one call can have both.
    if (TakeWaiting(state.hooks[operation], count, &hook)) {
        state.inHook = true;
        try {
            hook.hook();
        } catch (...) {
            // Without this, a hook that throws would leave inHook set, and later calls would pass
            // uncounted.
            state.inHook = false;
            throw;
        }
        state.inHook = false;
    }
    Waiting failure;
    if (TakeWaiting(state.failures[operation], count, &failure)) return failure.code;
    return NoError;
}

// Errors not listed depend on what the caller was doing: ENOSPC from a rename becomes WriteFailed,
// because that is what Rename passes as otherwise.
GSErrCode FromErrno(int error, GSErrCode otherwise)
{
    switch (error) {
        case ENOENT:
        case ENOTDIR: return IO::FileNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ELOOP:
        case EROFS: return IO::AccessDenied;
        case EEXIST:
        case ENOTEMPTY: return IO::FileExists;
        case ENAMETOOLONG: return IO::BadName;
        default: return otherwise;
    }
}

}  // namespace HostImpl

namespace Host {

bool SetFileRoot(const std::string& folder)
{
    if (folder.empty()) {
        HostImpl::Files().root.clear();
        return true;
    }
    char resolved[PATH_MAX];
    struct stat info;
    // A folder that cannot be resolved or is no directory leaves the earlier root in place.
    if (realpath(folder.c_str(), resolved) == nullptr || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::string root = resolved;
    if (root == "/") root.clear();
    // An empty root means no sandbox, and "/" would break the rule of no trailing slash. "/."
    // avoids both: the drive C becomes "/./C".
    HostImpl::Files().root = root.empty() ? std::string("/.") : root;
    return true;
}

std::string GetFileRoot() { return HostImpl::Files().root; }

// Empty for a native path and for one that cannot be mapped. The file need not exist, and the call
// is not counted as an operation.
std::string MapFilePath(const std::string& hostPath)
{
    const IO::Location location{GS::UniString(hostPath)};
    std::string path;
    if (!HostImpl::IsSandboxed(location) || HostImpl::MachinePath(location, &path) != NoError) return std::string();
    return path;
}

Int32 GetFileOperationCount(const std::string& operation)
{
    const auto& counts = HostImpl::Files().counts;
    const auto found = counts.find(operation);
    return found == counts.end() ? 0 : found->second;
}

// nth counts from now: with 3 calls already counted, nth 2 waits for call 5. A value below 1 would
// name a call already past, so it is ignored.
void FailFileOperation(const std::string& operation, GSErrCode code, Int32 nth)
{
    if (nth < 1) return;
    HostImpl::FileState& state = HostImpl::Files();
    state.failures[operation].push_back({state.counts[operation] + nth, code, nullptr});
}

GSErrCode DefaultFileFailure(const std::string& operation)
{
    if (operation == "File::ReadBin") return IO::ReadFailed;
    if (operation == "File::WriteBin" || operation == "File::Flush" || operation == "File::Close")
        return IO::WriteFailed;
    return IO::AccessDenied;
}

bool IsFileOperation(const std::string& operation)
{
    return std::find(std::begin(HostImpl::Operations), std::end(HostImpl::Operations), operation) !=
           std::end(HostImpl::Operations);
}

void OnFileOperation(const std::string& operation, Int32 nth, std::function<void()> hook)
{
    // An empty function is refused here, since calling it later would throw.
    if (nth < 1 || !hook) return;
    HostImpl::FileState& state = HostImpl::Files();
    state.hooks[operation].push_back({state.counts[operation] + nth, NoError, std::move(hook)});
}

// Drops the root too, so SetFileRoot is needed again before sandboxed paths can be mapped.
void ResetFiles() { HostImpl::Files() = HostImpl::FileState(); }

}  // namespace Host
