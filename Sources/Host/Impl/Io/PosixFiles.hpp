#pragma once
// What the IO calls share on the POSIX file system.
#include <cerrno>
#include <string>

#include "IO/File.hpp"
#include "IO/Location.hpp"
#include "Sandbox.hpp"

namespace IO {

inline GSErrCode FromErrno(int error, GSErrCode otherwise) { return HostImpl::FromErrno(error, otherwise); }

}  // namespace IO
