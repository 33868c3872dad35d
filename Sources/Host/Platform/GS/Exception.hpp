#pragma once
// The exception the host's libraries throw where they cannot give an error code, such as the
// geometry library's polygon operations.
#include <exception>
#include <string>
#include <utility>

#include "GS/Types.hpp"

namespace GS {

class GSException : public std::exception {
public:
    GSException() = default;
    explicit GSException(std::string message, GSErrCode code = -1) : message_(std::move(message)), code_(code) {}

    const char* what() const noexcept override { return message_.c_str(); }
    GSErrCode GetErrorCode() const { return code_; }

private:
    std::string message_ = "GSException";
    GSErrCode code_ = -1;
};

}  // namespace GS
