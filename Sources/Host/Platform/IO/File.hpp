#pragma once
#include <cstdio>

#include "GS/Types.hpp"
#include "IO/Location.hpp"

namespace IO {

class File {
public:
    enum OnNotFound { Fail, Create };
    enum OpenMode { ReadMode, WriteMode, WriteEmptyMode, ReadWriteMode };

    explicit File(const Location& location, OnNotFound onNotFound = Fail);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // NoError when the file exists (or was created). In the sandbox a link is never opened
    // (AccessDenied).
    GSErrCode GetStatus() const { return status_; }
    GSErrCode Open(OpenMode mode);
    GSErrCode Close();
    GSErrCode GetDataLength(UInt64* length) const;
    GSErrCode ReadBin(char* buffer, USize count, USize* read = nullptr);
    GSErrCode WriteBin(const char* buffer, USize count, USize* written = nullptr);
    // Hands what was written on to the disk; a write the disk cannot take (full, or over a
    // file-size limit) may show only here or at Close.
    GSErrCode Flush();

private:
    Location location_;
    GSErrCode status_ = NoError;
    std::FILE* handle_ = nullptr;
};

// File system errors.
constexpr GSErrCode FileNotFound = static_cast<GSErrCode>(0x80020002);
constexpr GSErrCode AccessDenied = static_cast<GSErrCode>(0x80020005);
constexpr GSErrCode WriteFailed = static_cast<GSErrCode>(0x8002000C);
constexpr GSErrCode ReadFailed = static_cast<GSErrCode>(0x8002000D);
constexpr GSErrCode NotOpened = static_cast<GSErrCode>(0x80020011);
constexpr GSErrCode NotSupported = static_cast<GSErrCode>(0x80020032);
constexpr GSErrCode FileExists = static_cast<GSErrCode>(0x80020050);

}  // namespace IO
