// Monitoring ("Track") and the parameter-script command as a user runs them: element changes
// a moment apart, project events between them, and what reaches the project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

class MonitoringRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Opens the project (event 4), runs the actions and returns the project written after them.
    std::string Run(const std::vector<std::string>& actions)
    {
        std::vector<std::string> opened = {"--event", "4"};
        opened.insert(opened.end(), actions.begin(), actions.end());
        const std::string written = TestHost::RunAndWrite(TestHost::FixturePath("monitoring.json"), dir, opened, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    // How many element events were synchronised: each one writes the rule's project information.
    int Synchronised() const
    {
        int n = 0;
        for (size_t at = last.out.find("WriteInfo: write"); at != std::string::npos;
             at = last.out.find("WriteInfo: write", at + 1))
            ++n;
        return n;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::string dir;
    RunResult last;
};

TEST_F(MonitoringRunner, SameElementWithinHalfASecondIsSynchronisedOnce)
{
    struct Case {
        std::vector<std::string> actions;
        int synchronised;
    };
    // The repeat at 300 ms does not renew the time, so 700 ms counts from the first change.
    const Case cases[] = {
        {{"--change", "W-1"}, 1},
        {{"--change", "W-1", "--wait", "300", "--change", "W-1"}, 1},
        {{"--change", "W-1", "--wait", "300", "--change", "W-1", "--wait", "400", "--change", "W-1"}, 2},
        {{"--change", "W-1,W-2"}, 2},  // each wall in turn gives its N to the project information
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions.size());
        const std::string project = Run(c.actions);
        EXPECT_EQ(Synchronised(), c.synchronised) << last.out;
        EXPECT_TRUE(Has(project, "\"S/B\": \"a1\"")) << project;
    }
}

TEST_F(MonitoringRunner, ChangeIsWrittenWithoutAnUndoStep)
{
    const std::string project = Run({"--change", "W-1"});
    EXPECT_TRUE(Has(project, "\"S/B\": \"a1\"")) << project;
    TestHost::RunAndWrite(TestHost::FixturePath("monitoring.json"), dir, {"--event", "4", "--change", "W-1", "--undo"},
                          &last);
    EXPECT_EQ(last.exitCode, 2);
    EXPECT_NE(last.err.find("(--undo): nothing to undo"), std::string::npos) << last.err;
}

TEST_F(MonitoringRunner, NothingIsSynchronisedAfterTrackIsSwitchedOffOrTheProjectCloses)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--menu", "Track", "--change", "W-1"},
        {"--event", "0x20", "--change", "W-1"},
        {"--event", "0x40", "--change", "W-1"},
    };
    for (const auto& actions : cases) {
        SCOPED_TRACE(actions[1]);
        dir = TestHost::MakeTempDir();  // "Track" saves its flag in the settings file
        const std::string project = Run(actions);
        EXPECT_EQ(Synchronised(), 0) << last.out;
        EXPECT_TRUE(Has(project, "\"S/B\": \"old\"")) << project;
    }
    // Reopening the project installs monitoring again.
    dir = TestHost::MakeTempDir();
    Run({"--event", "0x20", "--event", "4", "--change", "W-1"});
    EXPECT_EQ(Synchronised(), 1) << last.out;
}

TEST_F(MonitoringRunner, ReopeningForgetsTheLastEventTimes)
{
    Run({"--change", "W-1", "--event", "4", "--change", "W-1"});
    EXPECT_EQ(Synchronised(), 2) << last.out;
}

TEST_F(MonitoringRunner, ParameterScriptsOfTheSelectionChangeDoorsAndMarkers)
{
    const char* const item = "Run the script for the parameters of the selections";
    const std::string project = Run({"--select", "D-1", "--menu", item});
    EXPECT_TRUE(Has(last.out, "Run parameter script Selected:  1 qty 0.000 s")) << last.out;
    // The scripts' values as the elements hold them, not as the script table lists them.
    EXPECT_TRUE(Has(project, "\"value\": \"door ran\"")) << project;
    EXPECT_TRUE(Has(project, "\"value\": \"marker ran\"")) << project;
    EXPECT_FALSE(Has(project, "\"value\": \"other marker ran\"")) << project;

    const std::string undone = Run({"--select", "D-1", "--menu", item, "--undo"});
    EXPECT_FALSE(Has(undone, "\"value\": \"door ran\"")) << undone;
}

}  // namespace
