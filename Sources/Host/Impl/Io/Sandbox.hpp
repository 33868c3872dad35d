#pragma once
// The file sandbox behind drive and network paths, and the counting, failing and hooks of the
// file calls (Host::FailFileOperation, Host::OnFileOperation).
#include <string>
#include <vector>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

namespace HostImpl {

enum class PathKind { Native, Drive, Network };

// A path text taken apart. For a drive path `root` is its letter in capitals; for a network
// path the server and share are the first two names. `valid` is false for a drive or network
// path that climbs above its root, lacks a server or share, or holds a name the host refuses.
struct HostPath {
    PathKind kind = PathKind::Native;
    bool valid = true;
    GS::UniString root;
    std::vector<GS::UniString> names;
};

HostPath ParseHostPath(const GS::UniString& text);
// The normalised text of a drive or network path.
GS::UniString HostPathText(const HostPath& path);

// The machine path of a location: native ones as they are, drive and network ones in the
// sandbox with the spelling on disk of each name found. An error for an invalid path (BadName),
// no root (FileNotFound) or a link on the way (AccessDenied).
GSErrCode MachinePath(const IO::Location& location, std::string* path);
bool IsSandboxed(const IO::Location& location);
// The spelling on disk of the entry named so in the folder, letter case aside; empty for none.
std::string FindEntry(const std::string& folder, const GS::UniString& name);

// Counts a call of the operation and runs its hook; the code it is made to answer (NoError,
// an error or Host::ShortTransfer). Calls made while a hook runs are let through untouched.
GSErrCode EnterFileOperation(const char* operation);

GSErrCode FromErrno(int error, GSErrCode otherwise);

}  // namespace HostImpl
