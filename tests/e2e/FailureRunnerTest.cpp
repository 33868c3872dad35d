// What a run leaves when something gives way under it: a save that does not fit on the disk,
// and a host call that runs out of memory in the middle of a command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text) n += (c == '\n');
    return n;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The runner with a limit on the size of the files it writes, as `ulimit -f` sets it; SIGXFSZ
// is ignored, so a write over the limit fails with EFBIG as on a full disk.
RunResult RunWithFileSizeLimit(const std::vector<std::string>& args, rlim_t bytes)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string outPath = dir + "/out";
    const std::string errPath = dir + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        std::vector<std::string> all = {QUILLMARK_RUNNER_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = TestHost::ReadFile(outPath);
    result.err = TestHost::ReadFile(errPath);
    std::filesystem::remove_all(dir);
    return result;
}

TEST(FailureRunner, ASaveThatDoesNotFitLeavesTheOldFile)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string userFolder = dir + "/user";
    const std::string saves = dir + "/saves";
    std::filesystem::create_directory(userFolder);
    std::filesystem::create_directory(saves);
    const std::string project = TestHost::FixturePath("sync_engine.json");
    const std::string out = saves + "/project.json";

    RunResult run = TestHost::RunQuillmark({project, "--user-folder", userFolder, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string saved = TestHost::ReadFile(out);
    ASSERT_GT(saved.size(), 1024u);

    // The edit makes the new save differ from the old one, so a cut or replaced file would show.
    run = RunWithFileSizeLimit({project, "--user-folder", userFolder, "--edit", "W-1", "S/A=changed", "--out", out},
                               1024);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(out + ": cannot write the file: File too large"), std::string::npos) << run.err;
    EXPECT_EQ(TestHost::ReadFile(out), saved);
    EXPECT_EQ(FilesIn(saves), std::vector<std::string>{"project.json"});
    // The old file still loads.
    run = TestHost::RunQuillmark({out, "--user-folder", userFolder});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // Without the limit the same run replaces it.
    run = TestHost::RunQuillmark({project, "--user-folder", userFolder, "--edit", "W-1", "S/A=changed", "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(TestHost::ReadFile(out).find("\"S/A\": \"changed\""), std::string::npos);
    EXPECT_EQ(FilesIn(saves), std::vector<std::string>{"project.json"});
    std::filesystem::remove_all(dir);
}

// A host call throws std::bad_alloc inside a command or handler: one report line names the
// add-on's function and the exception, the project is as the input left it, the run goes on.
TEST(FailureRunner, AnExceptionInACommandIsReportedAndTheProjectIsAsBefore)
{
    struct Case {
        const char* name;
        const char* project;
        std::vector<std::string> actions;
        const char* throwing;  // CALL,N
        const char* function;  // the add-on's function the report line names
    };
    const Case cases[] = {
        // The second of the two rows placed, inside the run's undo step.
        {"specification run", "spec_run.json", {"--answer", "1", "--point", "10,0", "--menu", "Create subelements"},
         "ACAPI_Element_Create,2", "MenuCommandHandler"},
        // The second element's values, after the first element's were written in the same step.
        {"sync all", "sync_engine.json", {"--menu", "Sync all"}, "ACAPI_Element_SetProperties,2",
         "MenuCommandHandler"},
        {"project opened", "sync_engine.json", {"--event", "0x4"}, "ACAPI_GetPreferences,1",
         "ProjectEventHandlerProc"},
        {"monitored element changed", "sync_engine.json", {"--change", "W-2"},
         "ACAPI_Element_GetPropertyDefinitions,1", "ElementEventHandler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = TestHost::MakeTempDir();
        const std::string project = TestHost::FixturePath(c.project);
        RunResult run;
        const std::string before = TestHost::RunAndWrite(project, folder, {}, &run);
        std::vector<std::string> actions = {"--throw-after", c.throwing};
        actions.insert(actions.end(), c.actions.begin(), c.actions.end());
        const std::string after = TestHost::RunAndWrite(project, folder, actions, &run);

        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("quillmark:"), std::string::npos) << run.err;
        const std::string line = "Quillmark addon 2.01: !! ERROR !!" + std::string(c.function) +
                                 ": std::bad_alloc APIERR_MEMFULL Insufficient memory.\n";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("!! ERROR !!"), run.out.rfind("!! ERROR !!")) << run.out;
        EXPECT_TRUE(after == before) << "the project file differs from the input's save";
        std::filesystem::remove_all(folder);
    }
}

TEST(FailureRunner, AThrowThatNeverCameIsSaidOnStandardError)
{
    const std::string folder = TestHost::MakeTempDir();
    const RunResult run = TestHost::RunQuillmark(
        {TestHost::FixturePath("minimal.json"), "--user-folder", folder, "--throw-after", "ACAPI_Element_Create,1"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
              "quillmark: argument 6 (--throw-after): ACAPI_Element_Create was called 0 times, nothing was thrown\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
