// "Select linked elements" with its linked elements elsewhere: the dialog the runner's --dialog
// answers, and where the user is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

// Runs the command with PAR selected and a scripted dialog answer, then compares the "view: "
// lines on standard error with the expected route. Run supplies the project, user folder and
// selection and expects exit code 0; Views strips the prefix from its output. The malformed script
// bypasses Run, because that run has to fail.
class OtherDbDialogRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    RunResult Run(const std::vector<std::string>& actions)
    {
        std::vector<std::string> args = {TestHost::FixturePath("other_db_runner.json"), "--user-folder", dir,
                                         "--select", "PAR"};
        // The dialog script goes ahead of --menu, so it is given before the command that opens the
        // dialog.
        args.insert(args.end(), actions.begin(), actions.end());
        args.insert(args.end(), {"--menu", "Select linked elements"});
        RunResult result = RunQuillmark(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    // The navigation lines the runner printed, in order.
    static std::vector<std::string> Views(const std::string& err)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while ((start = err.find("view: ", start)) != std::string::npos) {
            // For "view: story 1\n" at 0, end is 13 and 13 - 0 - 6 leaves the 7 characters "story
            // 1". Without a final newline, end is npos: the rest is taken and the next search ends
            // the loop.
            const size_t end = err.find('\n', start);
            lines.push_back(err.substr(start + 6, end - start - 6));
            start = end;
        }
        return lines;
    }

    std::string dir;
};

TEST_F(OtherDbDialogRunner, TheUserPicksWhereToGo)
{
    struct Case {
        const char* script;
        std::vector<std::string> views;
    };
    const Case cases[] = {
        {"click 2", {"database FloorPlan", "story 1", "command DOOM"}},
        {"double-click 2", {"database S-1", "command DOOM"}},
        {"click 4", {"show all in 3D", "zoom UP-1,UP-2,CUT", "command RDRW"}},
        {"select 0; click 2; click 1", {}},
    };
    for (const Case& c : cases) {
        const RunResult result = Run({"--dialog", c.script});
        // Whole lists are compared, so an extra, missing or reordered step fails; an empty list
        // means the user was taken nowhere.
        EXPECT_EQ(Views(result.err), c.views) << c.script << "\n" << result.err;
    }
}

TEST_F(OtherDbDialogRunner, AMalformedScriptIsBadInput)
{
    const RunResult result = RunQuillmark({"--dialog", "click"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("argument 3 (--dialog): dialog step 1 \"click\""), std::string::npos) << result.err;
}

}  // namespace
