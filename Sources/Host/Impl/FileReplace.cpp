/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. Keeping
 * both in one folder keeps them on one file system, which rename needs. The data is flushed before
 * the rename, so the target's name never leads to unwritten contents.
 */
#include "FileReplace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace HostImpl {

namespace {

// A link is replaced at the file it points to, so the link itself survives.
std::string ResolvedTarget(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Gives "." for "a.txt", "/" for "/a.txt" and "/x" for "/x/a.txt".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The target's own permissions, or what a newly created file would get.
mode_t ModeFor(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A write may take only part of the bytes, so it goes on from where the last one stopped, and
// repeats one a signal interrupted.
bool WriteAll(int fd, const std::string& bytes)
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* reason)
{
    const std::string target = ResolvedTarget(path);
    std::string pattern = target + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    const std::string temporary(name.data());
    int failure = 0;
    // mkstemp opens the file for its owner only, hence the fchmod. errno is saved at once, before
    // close or unlink can overwrite it.
    if (fchmod(fd, ModeFor(target)) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        *reason = std::strerror(failure);
        return false;
    }
    // The new name itself reaches the disk only with its folder.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace HostImpl
