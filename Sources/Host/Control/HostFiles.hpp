#pragma once
// The host's file sandbox and the failures tests make its file calls answer.
// The add-on never includes this.
#include <functional>
#include <string>

#include "GS/Types.hpp"

namespace Host {

// The folder that drive paths ("C:\...") and network paths ("\\server\share\...") map onto:
// C:\a\b is <root>/C/a/b, \\server\share\a is <root>/UNC/server/share/a. Empty (as after Reset):
// no drive or network path exists. The folder must exist; false when it does not.
bool SetFileRoot(const std::string& folder);
std::string GetFileRoot();
// The machine path a drive or network path stands for, with the spelling on disk of each name
// that exists; empty when it has none (outside the sandbox, a link on the way, no root).
std::string MapFilePath(const std::string& hostPath);

// The operations that count, fail and run hooks: "Folder" (opening one), "Folder::Enumerate",
// "Folder::GetType", "Folder::Contains", "Folder::GenerateUnusedName", "Folder::CreateFile",
// "Folder::Exchange", "Folder::Rename", "Folder::Delete", "File::Open", "File::GetDataLength",
// "File::ReadBin", "File::WriteBin", "File::Flush", "File::Close", "Location::ToPath",
// "FileSystem::GetSpecialLocation".
Int32 GetFileOperationCount(const std::string& operation);
// The nth call of the operation from now on (1: the next) answers the code and does nothing
// (a failed Close still closes). Several may wait for the same operation.
void FailFileOperation(const std::string& operation, GSErrCode code, Int32 nth = 1);
// As a code for "File::ReadBin" or "File::WriteBin": the call answers NoError having moved only
// half the bytes asked for (rounded down), and says so through its count.
constexpr GSErrCode ShortTransfer = 1;
// What the runner's --fail-io fails an operation with: ReadFailed for reads, WriteFailed for
// writes, flushes and closes, AccessDenied for the rest.
GSErrCode DefaultFileFailure(const std::string& operation);
bool IsFileOperation(const std::string& operation);
// Runs the hook once, when the nth call of the operation from now on is reached, before it
// does anything. File calls the hook makes itself neither count, fail nor run hooks.
void OnFileOperation(const std::string& operation, Int32 nth, std::function<void()> hook);
// Forgets failures, hooks and counts and empties the root (Host::Reset does it too).
void ResetFiles();

}  // namespace Host
