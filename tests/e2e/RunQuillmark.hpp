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

// The host clock is fixed at 0 ("--clock 0" before args, which count from 3) unless args set it.
RunResult RunQuillmark(const std::vector<std::string>& args);

// As RunQuillmark, with the text as standard input.
RunResult RunQuillmarkWithInput(const std::vector<std::string>& args, const std::string& input);

// Runs the actions on the project with the user folder, then writes the project to
// userFolder/out.json and gives that file's text.
std::string RunAndWrite(const std::string& project, const std::string& userFolder,
                        const std::vector<std::string>& actions, RunResult* result);

// The runner's "view: " lines on standard error, without their prefix.
std::vector<std::string> ViewLines(const std::string& err);

// The argument as a POSIX shell reads it back.
std::string ShellQuote(const std::string& arg);

}  // namespace TestHost
