#pragma once
// What the IO calls share on the POSIX file system.
#include <cerrno>
#include <string>

#include "IO/File.hpp"
#include "IO/Location.hpp"

namespace IO {

inline std::string PathOf(const Location& location)
{
    GS::UniString path;
    location.ToPath(&path);
    return path.ToUtf8();
}

inline GSErrCode FromErrno(int error, GSErrCode otherwise)
{
    switch (error) {
        case ENOENT:
        case ENOTDIR: return FileNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return AccessDenied;
        default: return otherwise;
    }
}

}  // namespace IO
