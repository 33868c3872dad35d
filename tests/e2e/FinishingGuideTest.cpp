// The examples of docs/finishing.md run as a user runs them: each example's command on its
// project in examples/finishing-guide, and every line of its result block checked against what
// the run wrote and printed, so the guide cannot drift from what zone finishing does.
//
// The guide's shared forms are read by tests/support/GuideExamples.hpp. Its own:
//   count: TYPE = N               the run left N new elements of TYPE
//   count: TYPE ITEM = N          … of which N are classified ITEM
//   project: KEY = VALUE          a top-level value of the written project
//   page: …, undo: …              a line the runner printed to standard error
//   reply has: TEXT               a palette reply (a JSON text inside a string is read as its
//                                 text) holds TEXT
//   file: PATH has: TEXT          the file PATH under --file-root holds TEXT after the run
// Texts of the written project are compared with every run of blanks, figure spaces and narrow
// no-break spaces (the fill of the zone's result tables) read as one blank.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GuideExamples.hpp"
#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using Guide::Example;
using Guide::StartsWith;

const char* const GuidePath = "docs/finishing.md";
const char* const Folder = "examples/finishing-guide";

std::string SqueezeFills(const std::string& text)
{
    static const std::string fills[] = {" ", "\u2007", "\u202F"};
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        for (const std::string& fill : fills)
            if (text.compare(i, fill.size(), fill) == 0) length = fill.size();
        if (length == 0) {
            out += text[i++];
            blank = false;
            continue;
        }
        if (!blank && !out.empty()) out += ' ';
        blank = true;
        i += length;
    }
    return Guide::Trim(out);
}

std::string Classification(const rapidjson::Value& element)
{
    const rapidjson::Value* classes = Guide::Member(element, "classification");
    if (classes == nullptr || !classes->IsObject()) return "";
    for (const auto& system : classes->GetObject())
        if (system.value.IsString()) return system.value.GetString();
    return "";
}

// "TYPE" or "TYPE ITEM": how many elements the run added that match.
int CountNew(const Guide::Run& run, const std::string& what)
{
    const size_t gap = what.find(' ');
    const std::string type = what.substr(0, gap);
    const std::string item = gap == std::string::npos ? "" : what.substr(gap + 1);
    const rapidjson::Value& after = run.written["elements"];
    int count = 0;
    for (rapidjson::SizeType i = run.fixture["elements"].Size(); i < after.Size(); ++i) {
        const rapidjson::Value* given = Guide::Member(after[i], "type");
        if (given == nullptr || Guide::Render(*given) != type) continue;
        if (item.empty() || Classification(after[i]) == item) ++count;
    }
    return count;
}

// A reply as the page reads it: a string holding a JSON text is that text.
std::vector<std::string> Replies(const std::string& out)
{
    std::vector<std::string> replies;
    for (const std::string& line : Guide::Lines(out)) {
        if (!StartsWith(line, "reply: ")) continue;
        rapidjson::Document reply;
        reply.Parse(line.c_str() + 7);
        replies.push_back(!reply.HasParseError() && reply.IsString() ? reply.GetString() : line.substr(7));
    }
    return replies;
}

struct FinishingRun : Guide::Run {
    std::vector<std::string> replies;
    std::string fileRoot;
};

// Checks a line of the guide's own forms; false when it is none of them.
bool CheckOwnResult(const FinishingRun& run, const std::string& result, std::string* failure)
{
    failure->clear();
    const size_t equals = result.find(" = ");
    if (StartsWith(result, "count: ") && equals != std::string::npos) {
        const int count = CountNew(run, result.substr(7, equals - 7));
        if (std::to_string(count) != result.substr(equals + 3)) *failure = result + "\n  made: " + std::to_string(count);
        return true;
    }
    if (StartsWith(result, "project: ") && equals != std::string::npos) {
        const rapidjson::Value* value = Guide::Member(run.written, result.substr(9, equals - 9));
        const std::string written = value == nullptr ? "(no value)" : Guide::Render(*value);
        if (written != result.substr(equals + 3)) *failure = result + "\n  written: " + written;
        return true;
    }
    if (StartsWith(result, "page: ") || StartsWith(result, "undo: ")) {
        if (std::find(run.errors.begin(), run.errors.end(), result) == run.errors.end())
            *failure = "no line \"" + result + "\" on standard error";
        return true;
    }
    if (StartsWith(result, "reply has: ")) {
        const std::string text = result.substr(11);
        const bool found = std::any_of(run.replies.begin(), run.replies.end(),
                                       [&](const std::string& reply) { return reply.find(text) != std::string::npos; });
        if (!found) *failure = "no reply holds " + text;
        return true;
    }
    const size_t has = result.find(" has: ");
    if (StartsWith(result, "file: ") && has != std::string::npos) {
        const std::string path = run.fileRoot + "/" + result.substr(6, has - 6);
        const std::string text = result.substr(has + 6);
        if (run.fileRoot.empty() || !TestHost::FileExists(path)) *failure = "no file " + path;
        else if (TestHost::ReadFile(path).find(text) == std::string::npos) *failure = path + " does not hold " + text;
        return true;
    }
    return false;
}

// --file-root names the guide's folder of profiles or the reader's copy of it; the run gets a
// copy of its own, so that what it writes stays out of the source tree.
std::vector<std::string> WithFileRoot(std::vector<std::string> arguments, const std::string& copy)
{
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--file-root") continue;
        std::filesystem::copy(TestHost::SourcePath(std::string(Folder) + "/files"), copy,
                              std::filesystem::copy_options::recursive);
        arguments[i + 1] = copy;
    }
    return arguments;
}

class FinishingGuide : public ::testing::TestWithParam<Example> {};

TEST_P(FinishingGuide, ResultIsWhatTheGuideShows)
{
    const Example& example = GetParam();
    SCOPED_TRACE(std::string(GuidePath) + ":" + std::to_string(example.line));
    std::vector<std::string> problems;
    const std::string fixtureText = Guide::ReadFixture(example, Folder, &problems);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    ASSERT_TRUE(problems.empty());

    const std::string dir = TestHost::MakeTempDir();
    FinishingRun run;
    run.fileRoot = dir + "/files";
    const std::vector<std::string> arguments = WithFileRoot(Guide::RunnerArguments(example), run.fileRoot);
    TestHost::RunResult result;
    const std::string writtenText =
        TestHost::RunAndWrite(TestHost::SourcePath(example.fixture), dir, arguments, &result);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(Guide::ReadRun(run, fixtureText, writtenText, result.out, result.err));
    run.replies = Replies(result.out);

    for (const std::string& line : example.results) {
        std::string failure;
        if (!CheckOwnResult(run, line, &failure)) {
            EXPECT_TRUE(Guide::CheckSharedResult(run, line, &failure, SqueezeFills)) << "not a result line: " << line;
        }
        EXPECT_EQ(failure, "");
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Examples, FinishingGuide, ::testing::ValuesIn(Guide::ReadExamples(GuidePath)),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.name; });

TEST(FinishingGuideFixtures, EveryFixtureIsAnExample)
{
    for (const std::string& fixture : Guide::UnusedFixtures(Guide::ReadExamples(GuidePath), Folder))
        ADD_FAILURE() << fixture << " is not used by " << GuidePath;
}

}  // namespace
