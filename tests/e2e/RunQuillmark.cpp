/*
 * Runs the quillmark executable through the shell and collects its exit code and both output
 * streams by way of files in a temporary folder, which is removed before the result is returned.
 * The other run helpers all end in RunQuillmarkWithInput, where the arguments are quoted and the
 * clock is fixed.
 */
#include "RunQuillmark.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TestHost.hpp"

namespace TestHost {

// A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
// reopens them: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

RunResult RunQuillmark(const std::vector<std::string>& args) { return RunQuillmarkWithInput(args, ""); }

RunResult RunQuillmarkWithInput(const std::vector<std::string>& args, const std::string& input)
{
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/in", input);
    std::string command = ShellQuote(QUILLMARK_RUNNER_PATH);
    // Report durations are fixed unless a test sets the clock itself.
    bool clockGiven = false;
    for (const std::string& a : args) clockGiven = clockGiven || a == "--clock";
    if (!clockGiven) command += " --clock 0";
    for (const std::string& a : args) command += " " + ShellQuote(a);
    command += " >" + ShellQuote(dir + "/out") + " 2>" + ShellQuote(dir + "/err") + " <" + ShellQuote(dir + "/in");
    RunResult result;
    const int status = std::system(command.c_str());
    // A shell that did not exit normally, for instance one ended by a signal, gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(dir + "/out");
    result.err = ReadFile(dir + "/err");
    std::filesystem::remove_all(dir);
    return result;
}

std::string RunAndWrite(const std::string& project, const std::string& userFolder,
                        const std::vector<std::string>& actions, RunResult* result)
{
    std::vector<std::string> args = {project, "--user-folder", userFolder};
    args.insert(args.end(), actions.begin(), actions.end());
    // The output option goes last, after the caller's actions; if no file appears, the text is
    // empty.
    args.push_back("--out");
    args.push_back(userFolder + "/out.json");
    *result = RunQuillmark(args);
    return FileExists(userFolder + "/out.json") ? ReadFile(userFolder + "/out.json") : std::string();
}

// A last line without a newline still counts, because its end is taken as the end of the text.
std::vector<std::string> ViewLines(const std::string& err)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos) end = err.size();
        const std::string line = err.substr(start, end - start);
        if (line.rfind("view: ", 0) == 0) lines.push_back(line.substr(6));
        start = end + 1;
    }
    return lines;
}

}  // namespace TestHost
