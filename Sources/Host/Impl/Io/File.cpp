#include "IO/File.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "PosixFiles.hpp"

namespace IO {

namespace {

// NoError for an existing file; a folder is not a file.
GSErrCode StatusOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return FromErrno(errno, FileNotFound);
    return S_ISDIR(info.st_mode) ? AccessDenied : NoError;
}

}  // namespace

File::File(const Location& location, OnNotFound onNotFound) : location_(location)
{
    const std::string path = PathOf(location_);
    status_ = StatusOf(path);
    if (status_ != FileNotFound || onNotFound != Create) return;
    std::FILE* created = std::fopen(path.c_str(), "wb");
    if (created == nullptr) {
        status_ = FromErrno(errno, AccessDenied);
        return;
    }
    std::fclose(created);
    status_ = NoError;
}

File::~File() { Close(); }

GSErrCode File::Open(OpenMode mode)
{
    Close();
    const std::string path = PathOf(location_);
    const GSErrCode status = StatusOf(path);
    if (status != NoError && (mode == ReadMode || status != FileNotFound)) {
        status_ = status;
        return status;
    }
    const char* how = "rb";
    switch (mode) {
        case ReadMode: how = "rb"; break;
        // Writing keeps what is there, and makes the file when it is missing.
        case WriteMode:
        case ReadWriteMode: how = status == NoError ? "r+b" : "w+b"; break;
        case WriteEmptyMode: how = "wb"; break;
    }
    handle_ = std::fopen(path.c_str(), how);
    if (handle_ == nullptr) return FromErrno(errno, AccessDenied);
    status_ = NoError;
    return NoError;
}

GSErrCode File::Close()
{
    if (handle_ == nullptr) return NotOpened;
    const bool closed = std::fclose(handle_) == 0;
    handle_ = nullptr;
    return closed ? NoError : WriteFailed;
}

GSErrCode File::GetDataLength(UInt64* length) const
{
    if (length == nullptr) return ReadFailed;
    if (handle_ != nullptr) std::fflush(handle_);
    struct stat info;
    if (stat(PathOf(location_).c_str(), &info) != 0) return FromErrno(errno, FileNotFound);
    *length = static_cast<UInt64>(info.st_size);
    return NoError;
}

GSErrCode File::ReadBin(char* buffer, USize count, USize* read)
{
    if (read != nullptr) *read = 0;
    if (handle_ == nullptr) return NotOpened;
    // A read after a write needs a seek in between.
    std::fseek(handle_, 0, SEEK_CUR);
    const USize done = std::fread(buffer, 1, count, handle_);
    if (read != nullptr) *read = done;
    if (std::ferror(handle_)) return ReadFailed;
    // Without a count to hand back, a short read is a failure.
    if (done < count && read == nullptr) return ReadFailed;
    return NoError;
}

GSErrCode File::WriteBin(const char* buffer, USize count, USize* written)
{
    if (written != nullptr) *written = 0;
    if (handle_ == nullptr) return NotOpened;
    std::fseek(handle_, 0, SEEK_CUR);
    const USize done = std::fwrite(buffer, 1, count, handle_);
    if (written != nullptr) *written = done;
    return done == count ? NoError : WriteFailed;
}

GSErrCode File::Flush()
{
    if (handle_ == nullptr) return NotOpened;
    if (std::fflush(handle_) != 0 || fsync(fileno(handle_)) != 0) return FromErrno(errno, WriteFailed);
    return NoError;
}

}  // namespace IO
