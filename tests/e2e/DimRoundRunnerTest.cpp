// Dimension rounding as a user meets it: after a menu command and on a project event, with the
// rules the project information holds, and undone one dimension at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

class DimRoundRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Runs the actions on dim_rounding.json with its rule text replaced; the project written after them.
    std::string Run(const std::string& rules, const std::vector<std::string>& actions)
    {
        std::string project = TestHost::ReadFile(TestHost::FixturePath("dim_rounding.json"));
        const std::string fixtureRules = "\"value\": \"5-10,20,1\"";
        project.replace(project.find(fixtureRules), fixtureRules.size(), "\"value\": \"" + rules + "\"");
        const std::string path = dir + "/project.json";
        TestHost::WriteFile(path, project);
        const std::string written = TestHost::RunAndWrite(path, dir, actions, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    // The written dimension of that element ID: from its ID to the next element.
    static std::string Dimension(const std::string& project, const std::string& id)
    {
        const size_t at = project.find("\"id\": \"" + id + "\"");
        if (at == std::string::npos) return std::string();
        const size_t end = project.find("\"guid\"", at);
        return project.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::string dir;
    RunResult last;
};

TEST_F(DimRoundRunner, SyncAllRoundsTheTextsByTheProjectsRules)
{
    struct Case {
        const char* rules;
        const char* text;
    };
    const Case cases[] = {
        {"5-10,20,1", "\"text\": \"1240\""},
        {"5-classic,10,20,1", "\"text\": \"1230\""},
        {"5-10,20,{MeasuredValue} mm", "\"text\": \"1240 mm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const std::string written = Run(c.rules, {"--menu", "Sync all"});
        const std::string round = Dimension(written, "D-ROUND");
        EXPECT_TRUE(Has(round, c.text)) << round;
        EXPECT_TRUE(Has(round, "\"pen\": 20")) << round;
        // Dimensions take part in "Sync all" once the project has dimension rules.
        EXPECT_TRUE(Has(last.out, "SyncByType: Dimension 8 qty")) << last.out;
        EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;
    }
}

TEST_F(DimRoundRunner, ProjectEventsRoundAndEachDimensionIsUndoneOnItsOwn)
{
    const std::string opened = Run("5-10,20,1", {"--event", "4", "--event", "0x40000"});
    EXPECT_TRUE(Has(Dimension(opened, "D-ROUND"), "\"text\": \"1240\""));
    EXPECT_FALSE(Has(Dimension(opened, "D-EXACT"), "\"text\""));

    // The last step is D-WALL3's: D-ROUND keeps its text.
    const std::string undone = Run("5-10,20,1", {"--event", "4", "--event", "0x40000", "--undo"});
    EXPECT_TRUE(Has(Dimension(undone, "D-ROUND"), "\"text\": \"1240\""));
    EXPECT_FALSE(Has(Dimension(undone, "D-WALL3"), "\"text\": \"1240\""));

    // A command that does not round leaves them.
    const std::string toggled = Run("5-10,20,1", {"--menu", "4"});
    EXPECT_FALSE(Has(Dimension(toggled, "D-ROUND"), "\"text\""));
}

}  // namespace
