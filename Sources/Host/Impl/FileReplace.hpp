#pragma once
// Replacing a file so that it is never seen half written.
#include <string>

namespace HostImpl {

// Writes the bytes to a new file in the target's folder, flushes it to the disk and renames it
// over the target. On failure the target is as it was, the new file is gone and reason holds
// what went wrong ("File too large" ...).
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* reason);

}  // namespace HostImpl
