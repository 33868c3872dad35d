// The runner's file sandbox and the file calls it makes fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

// Bad options end with exit code 2, apart from the 1 that a failed save gives, and the message has
// to quote the offending value so that the user can find it.
TEST(FileRunner, BadFileOptionsAreBadInput)
{
    const std::string dir = TestHost::MakeTempDir();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The rejected forms are an unknown operation, a count of zero, a count that is not a number,
    // and "/short" on an operation that does not take it. The last case has no value at all.
    const std::vector<Case> cases = {
        {{"--file-root", dir + "/no-such-folder"}, "--file-root " + dir + "/no-such-folder: no such folder"},
        {{"--fail-io", "Folder::Copy"}, "got \"Folder::Copy\""},
        {{"--fail-io", "File::Open:0"}, "got \"File::Open:0\""},
        {{"--fail-io", "File::Open:x"}, "got \"File::Open:x\""},
        {{"--fail-io", "Folder::Delete/short"}, "got \"Folder::Delete/short\""},
        {{"--fail-io"}, "a value is missing"},
    };
    for (const Case& c : cases) {
        // The case's arguments go at the end, so a lone --fail-io is really the last argument and
        // cannot take the next option as its value.
        std::vector<std::string> args = {"--user-folder", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuillmark(args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(FileRunner, HelpListsTheFileOptions)
{
    const RunResult r = RunQuillmark({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--file-root DIR", "--fail-io OP[:N]", "File::WriteBin/short"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(FileRunner, TheSandboxIsTheUserFoldersFilesUnlessGiven)
{
    const std::string dir = TestHost::MakeTempDir();
    EXPECT_EQ(RunQuillmark({"--user-folder", dir}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/files"));
    const std::string other = TestHost::MakeTempDir();
    // The first run made this folder, so it has to go before the second run can show that
    // --file-root keeps it from being made. remove() throws on a folder with contents, so the
    // first run must also have left it empty.
    std::filesystem::remove(dir + "/files");
    EXPECT_EQ(RunQuillmark({"--user-folder", dir, "--file-root", other}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/files"));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(other);
}

// A menu item saves the settings after it runs: the failed call shows in the report.
TEST(FileRunner, AFailedFileCallReachesTheAddOn)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("minimal.json");
    // The run without a failure proves that the report does not name WriteSyncSettingsFile by
    // itself; otherwise the search in the loop below would pass for the wrong reason.
    const RunResult plain = RunQuillmark({project, "--user-folder", dir, "--menu", "8"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.find("WriteSyncSettingsFile"), std::string::npos) << plain.out;
    std::filesystem::remove_all(dir);

    // The three spellings cover a plain operation, a short write, and an operation with its call
    // number given.
    for (const char* failing : {"File::Open", "File::WriteBin/short", "File::Flush:1"}) {
        SCOPED_TRACE(failing);
        const std::string fresh = TestHost::MakeTempDir();
        const RunResult r = RunQuillmark({project, "--user-folder", fresh, "--fail-io", failing, "--menu", "8"});
        // A failed settings write is the add-on's to report and does not change the runner's own
        // exit code.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("WriteSyncSettingsFile"), std::string::npos) << r.out;
        // "nothing failed" on standard error would mean that the requested call never came.
        EXPECT_EQ(r.err.find("nothing failed"), std::string::npos) << r.err;
        std::filesystem::remove_all(fresh);
    }

    // A failure that never came is said after the run.
    const std::string fresh = TestHost::MakeTempDir();
    // Menu item 8 is not run here and Folder::Exchange is not called, so the second call that
    // should fail is never reached.
    const RunResult unused = RunQuillmark({project, "--user-folder", fresh, "--fail-io", "Folder::Exchange:2"});
    EXPECT_EQ(unused.exitCode, 0);
    EXPECT_EQ(unused.err, "quillmark: argument 6 (--fail-io): Folder::Exchange was called 0 times, nothing failed\n");
    std::filesystem::remove_all(fresh);
}

}  // namespace
