#pragma once
// Runs the quillmark command as a user does and keeps what it printed.
#include <string>
#include <vector>

namespace TestHost {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult RunQuillmark(const std::vector<std::string>& args);

// The argument as a POSIX shell reads it back.
std::string ShellQuote(const std::string& arg);

}  // namespace TestHost
