// The runner's whole output on a few projects, compared with transcripts kept in tests/golden.
// QUILLMARK_UPDATE_GOLDEN=1 rewrites them instead (docs/testing.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

constexpr const char* SettingsFile = "QuillmarkAddonConfig.json";

struct GoldenCase {
    const char* name;                  // tests/golden/<name>.txt
    const char* project;               // relative to the source tree; nullptr: an empty project
    std::vector<std::string> actions;  // "DIR/" stands for the case's user folder
    std::vector<std::string> written;  // files the run leaves in the user folder
};

const GoldenCase kCases[] = {
    // As scripts/demo.sh runs it.
    {"sample",
     "examples/sample.json",
     {"--menu", "Sync all", "--select", "W-1,W-2", "--menu", "Sync the selections", "--out", "DIR/after.json"},
     {SettingsFile, "after.json"}},
    {"minimal_sync_all", "tests/fixtures/minimal.json", {"--menu", "Sync all"}, {SettingsFile}},
    {"layers_sync_selection",
     "tests/fixtures/layers_editing.json",
     {"--select", "W-1,W-LOCKED,W-HOTLINK", "--menu", "Sync the selections"},
     {SettingsFile}},
    {"teamwork_sync_selection",
     "tests/fixtures/teamwork_reservations.json",
     {"--select", "FREE,OTHER", "--menu", "Sync the selections"},
     {SettingsFile}},
    {"report_elements_sum",
     "tests/fixtures/report_elements.json",
     {"--select", "HW-1", "--menu", "Sum the selections"},
     {SettingsFile}},
    {"renumber_rus", nullptr, {"--lang", "RUS", "--menu", "8"}, {SettingsFile}},
};

// Test names carry the printed parameter; the case's name keeps them the same from run to run.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

bool UpdatingGolden()
{
    const char* value = std::getenv("QUILLMARK_UPDATE_GOLDEN");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// A transcript pins what the add-on reports, not how long it took.
std::string MaskDurations(const std::string& text)
{
    static const std::regex duration(R"(\b\d+(\.\d+)? ms\b)");
    return std::regex_replace(text, duration, "# ms");
}

std::string WithFolder(const std::string& arg, const std::string& folder)
{
    return arg.rfind("DIR/", 0) == 0 ? folder + arg.substr(3) : arg;
}

// The command line as the transcript shows it: paths relative to the source tree, DIR for the
// user folder.
std::string CommandLine(const GoldenCase& c)
{
    std::string line = "$ quillmark";
    if (c.project != nullptr) line += std::string(" ") + c.project;
    line += " --user-folder DIR";
    for (const std::string& a : c.actions)
        line += " " + (a.find_first_of(" '\"$\\") == std::string::npos ? a : TestHost::ShellQuote(a));
    return line + "\n";
}

std::string Transcript(const GoldenCase& c, const TestHost::RunResult& r)
{
    std::string text = CommandLine(c) + r.out;
    if (!r.err.empty()) text += "--- standard error ---\n" + r.err;
    return MaskDurations(text);
}

class RunnerGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RunnerGoldenTest, PrintsTheTranscript)
{
    const GoldenCase& c = GetParam();
    const std::string folder = TestHost::MakeTempDir();
    std::vector<std::string> args;
    if (c.project != nullptr) args.push_back(TestHost::SourcePath(c.project));
    args.insert(args.end(), {"--user-folder", folder});
    for (const std::string& a : c.actions) args.push_back(WithFolder(a, folder));

    const TestHost::RunResult r = TestHost::RunQuillmark(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& file : c.written) EXPECT_TRUE(TestHost::FileExists(folder + "/" + file)) << file;
    std::filesystem::remove_all(folder);

    const std::string golden = std::string(QUILLMARK_GOLDEN_DIR) + "/" + c.name + ".txt";
    const std::string transcript = Transcript(c, r);
    if (UpdatingGolden()) {
        TestHost::WriteFile(golden, transcript);
        std::cout << "rewrote " << golden << "\n";
        return;
    }
    ASSERT_TRUE(TestHost::FileExists(golden)) << golden << " is missing; QUILLMARK_UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(transcript, TestHost::ReadFile(golden)) << "QUILLMARK_UPDATE_GOLDEN=1 rewrites " << golden;
}

TEST(RunnerGoldenMask, MasksTheDigitsOfDurationsOnly)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"Sync Selected:  3 qty 15 ms \n", "Sync Selected:  3 qty # ms \n"},
        {"took 0 ms and 1234.5 ms\n", "took # ms and # ms\n"},
        {"W-12 msg 7 mm 2026-12-16\n", "W-12 msg 7 mm 2026-12-16\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskDurations(c.text), c.masked) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerGoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
