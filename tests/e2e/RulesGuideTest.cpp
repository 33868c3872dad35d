// The examples of docs/rules.md run as a user runs them: each example's command on its fixture
// in examples/guide, and every line of its result block checked against what the run wrote and
// printed, so the guide cannot drift from what the add-on does.
//
// The guide's forms are read by tests/support/GuideExamples.hpp, which says what they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuideExamples.hpp"
#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using Guide::Example;

const char* const GuidePath = "docs/rules.md";

class RulesGuide : public ::testing::TestWithParam<Example> {};

TEST_P(RulesGuide, ResultIsWhatTheGuideShows)
{
    const Example& example = GetParam();
    SCOPED_TRACE(std::string(GuidePath) + ":" + std::to_string(example.line));
    std::vector<std::string> problems;
    const std::string fixtureText = Guide::ReadFixture(example, "examples/guide", &problems);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    ASSERT_TRUE(problems.empty());

    const std::string dir = TestHost::MakeTempDir();
    TestHost::RunResult result;
    const std::string writtenText = TestHost::RunAndWrite(TestHost::SourcePath(example.fixture), dir,
                                                          Guide::RunnerArguments(example), &result);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Guide::Run run;
    ASSERT_TRUE(Guide::ReadRun(run, fixtureText, writtenText, result.out, result.err));

    for (const std::string& line : example.results) {
        std::string failure;
        EXPECT_TRUE(Guide::CheckSharedResult(run, line, &failure)) << "not a result line: " << line;
        EXPECT_EQ(failure, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, RulesGuide, ::testing::ValuesIn(Guide::ReadExamples(GuidePath)),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.name; });

TEST(RulesGuideFixtures, EveryFixtureIsAnExample)
{
    for (const std::string& fixture : Guide::UnusedFixtures(Guide::ReadExamples(GuidePath), "examples/guide"))
        ADD_FAILURE() << fixture << " is not used by " << GuidePath;
}

}  // namespace
