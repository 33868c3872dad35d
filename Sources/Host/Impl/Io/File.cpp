/*
 * Implements a file handle over POSIX descriptors and C streams. The constructor only checks or
 * creates the file; Open must succeed before reading, writing or flushing. Each operation first
 * asks EnterFileOperation, which can order a failure or a short transfer. In the sandbox, links
 * are refused both when the path is checked and when it is opened.
 */
#include "IO/File.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "HostFiles.hpp"
#include "PosixFiles.hpp"

namespace IO {

namespace {

// NoError for an existing file; a folder is not a file, and in the sandbox neither is a link.
GSErrCode StatusOf(const std::string& path, bool sandboxed)
{
    struct stat info;
    // lstat describes the link itself, where stat would follow it and hide that it is one.
    const int result = sandboxed ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
    if (result != 0) return FromErrno(errno, FileNotFound);
    if (sandboxed && S_ISLNK(info.st_mode)) return AccessDenied;
    return S_ISDIR(info.st_mode) ? AccessDenied : NoError;
}

// The flags and how must agree, as fdopen does not change how the descriptor was opened. Null
// means failure, with the cause in errno.
std::FILE* OpenStream(const std::string& path, int flags, const char* how, bool sandboxed)
{
    // O_NOFOLLOW makes open itself fail on a link at the end of the path, even one put there after
    // StatusOf looked.
    const int fd = open(path.c_str(), flags | O_CLOEXEC | (sandboxed ? O_NOFOLLOW : 0), 0666);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, how);
    // Without a stream nobody else owns the descriptor, so it must be closed here.
    if (stream == nullptr) close(fd);
    return stream;
}

}  // namespace

File::File(const Location& location, OnNotFound onNotFound) : location_(location)
{
    std::string path;
    status_ = HostImpl::MachinePath(location_, &path);
    if (status_ != NoError) return;
    const bool sandboxed = HostImpl::IsSandboxed(location_);
    status_ = StatusOf(path, sandboxed);
    // Creates only when the file is missing; any other trouble stays in status_.
    if (status_ != FileNotFound || onNotFound != Create) return;
    std::FILE* created = OpenStream(path, O_WRONLY | O_CREAT | O_TRUNC, "wb", sandboxed);
    if (created == nullptr) {
        status_ = FromErrno(errno, AccessDenied);
        return;
    }
    // Only the empty file is wanted; the object itself stays unopened.
    std::fclose(created);
    status_ = NoError;
}

File::~File()
{
    // Whether the last buffered bytes got written is lost here; Close reports it.
    if (handle_ != nullptr) std::fclose(handle_);
}

GSErrCode File::Open(OpenMode mode)
{
    const GSErrCode failure = HostImpl::EnterFileOperation("File::Open");
    // An ordered failure returns before anything is touched, so a stream opened earlier stays
    // open.
    if (failure != NoError) return failure;
    if (handle_ != nullptr) std::fclose(handle_);
    handle_ = nullptr;
    std::string path;
    const GSErrCode mapped = HostImpl::MachinePath(location_, &path);
    if (mapped != NoError) return status_ = mapped;
    const bool sandboxed = HostImpl::IsSandboxed(location_);
    const GSErrCode status = StatusOf(path, sandboxed);
    // A missing file stops only reading, since the flags of the other modes create it. A folder or
    // a refused link stops every mode.
    if (status != NoError && (mode == ReadMode || status != FileNotFound)) {
        status_ = status;
        return status;
    }
    int flags = O_RDONLY;
    const char* how = "rb";
    switch (mode) {
        case ReadMode: break;
        // Writing keeps what is there, and makes the file when it is missing.
        case WriteMode:
        case ReadWriteMode:
            // Write mode opens for reading too, because the "r+b" stream needs both; "wb" would
            // promise an empty file.
            flags = O_RDWR | O_CREAT;
            how = "r+b";
            break;
        case WriteEmptyMode:
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            how = "wb";
            break;
    }
    handle_ = OpenStream(path, flags, how, sandboxed);
    if (handle_ == nullptr) return FromErrno(errno, AccessDenied);
    status_ = NoError;
    return NoError;
}

GSErrCode File::Close()
{
    const GSErrCode failure = HostImpl::EnterFileOperation("File::Close");
    // An ordered failure does not return yet: an open stream is still closed below, so it does not
    // leak.
    if (handle_ == nullptr) return failure != NoError ? failure : NotOpened;
    const bool closed = std::fclose(handle_) == 0;
    // Cleared whatever fclose said, because the stream is gone even after an error.
    handle_ = nullptr;
    if (failure != NoError) return failure;
    // fclose writes out the buffer, so a write may first fail here.
    return closed ? NoError : WriteFailed;
}

GSErrCode File::GetDataLength(UInt64* length) const
{
    const GSErrCode failure = HostImpl::EnterFileOperation("File::GetDataLength");
    if (failure != NoError) return failure;
    if (length == nullptr) return ReadFailed;
    struct stat info;
    if (handle_ != nullptr) {
        // Bytes still in the stream's buffer are unknown to fstat, so they are pushed out first.
        std::fflush(handle_);
        if (fstat(fileno(handle_), &info) != 0) return FromErrno(errno, ReadFailed);
    } else {
        std::string path;
        const GSErrCode mapped = HostImpl::MachinePath(location_, &path);
        if (mapped != NoError) return mapped;
        if (stat(path.c_str(), &info) != 0) return FromErrno(errno, FileNotFound);
    }
    *length = static_cast<UInt64>(info.st_size);
    return NoError;
}

GSErrCode File::ReadBin(char* buffer, USize count, USize* read)
{
    // Set before any return, so a failed call reports 0 bytes.
    if (read != nullptr) *read = 0;
    const GSErrCode failure = HostImpl::EnterFileOperation("File::ReadBin");
    if (failure != NoError && failure != Host::ShortTransfer) return failure;
    if (handle_ == nullptr) return NotOpened;
    // A short transfer is carried out, only halved: of 10 bytes, 5 are asked for.
    const USize asked = failure == Host::ShortTransfer ? count / 2 : count;
    // A read after a write needs a seek in between.
    std::fseek(handle_, 0, SEEK_CUR);
    const USize done = std::fread(buffer, 1, asked, handle_);
    if (read != nullptr) *read = done;
    if (std::ferror(handle_)) return ReadFailed;
    // Without a count to hand back, a short read is a failure.
    if (done < count && read == nullptr) return ReadFailed;
    return NoError;
}

GSErrCode File::WriteBin(const char* buffer, USize count, USize* written)
{
    if (written != nullptr) *written = 0;
    const GSErrCode failure = HostImpl::EnterFileOperation("File::WriteBin");
    if (failure != NoError && failure != Host::ShortTransfer) return failure;
    if (handle_ == nullptr) return NotOpened;
    const USize asked = failure == Host::ShortTransfer ? count / 2 : count;
    // A stream open for both needs a seek when it turns from reading to writing; moving by 0 keeps
    // the position.
    std::fseek(handle_, 0, SEEK_CUR);
    const USize done = std::fwrite(buffer, 1, asked, handle_);
    if (written != nullptr) *written = done;
    // Fewer bytes than asked for is a true failure, even when the caller gets a count.
    if (done < asked) return WriteFailed;
    // After a short transfer of 5 out of 10, a caller with a count gets NoError and 5; one without
    // gets WriteFailed.
    return done == count || written != nullptr ? NoError : WriteFailed;
}

GSErrCode File::Flush()
{
    const GSErrCode failure = HostImpl::EnterFileOperation("File::Flush");
    if (failure != NoError) return failure;
    if (handle_ == nullptr) return NotOpened;
    // The order matters: fflush hands the stream's buffer to the system, and only then can fsync
    // push those bytes to the disk.
    if (std::fflush(handle_) != 0 || fsync(fileno(handle_)) != 0) return FromErrno(errno, WriteFailed);
    return NoError;
}

}  // namespace IO
