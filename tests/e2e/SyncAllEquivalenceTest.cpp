// What "Sync all" leaves in the project, byte for byte: the text --out writes after one run and
// after two runs in one process, compared with tests/golden/sync_all/<golden>.json and
// <golden>.twice.json. Work on how the command runs (speed, memory) must leave these texts as
// they are; QUILLMARK_UPDATE_GOLDEN=1 rewrites them when a change of result is meant
// (docs/testing.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "GeneratedProjects.hpp"
#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using GeneratedProjects::SyncProjectShape;

enum class Source { File, BenchProject, AllRuleKinds };

struct Project {
    Source source = Source::File;
    const char* file = nullptr;  // relative to the source tree
    SyncProjectShape shape;
    std::uint32_t seed = 0;
};

Project File(const char* file) { return {Source::File, file, {}, 0}; }
Project BenchProject(const SyncProjectShape& shape) { return {Source::BenchProject, nullptr, shape, 0}; }
Project AllRuleKinds(const SyncProjectShape& shape, std::uint32_t seed)
{
    return {Source::AllRuleKinds, nullptr, shape, seed};
}

SyncProjectShape Shape(int walls, int windows, int objects, int zones) { return {walls, windows, objects, zones}; }

struct SyncAllCase {
    const char* name;
    // The golden texts the runs must give. Only the case of the same name writes them; a case
    // naming another case's golden must give that case's texts.
    const char* golden;
    Project project;
    // How many done elements "Sync all" writes at a time (QUILLMARK_SYNC_WRITE_BATCH); null for
    // the add-on's own size, "0" for the whole run at the end.
    const char* batch = nullptr;
};

const SyncAllCase kCases[] = {
    {"sample", "sample", File("examples/sample.json")},
    // 120 walls, 75 windows, 75 objects, 30 zones and 15 objects without a flag.
    {"all_kinds_mixed", "all_kinds_mixed", AllRuleKinds(GeneratedProjects::ShapeFor(300), 1)},
    // Five windows in every wall, few zones.
    {"all_kinds_openings", "all_kinds_openings", AllRuleKinds(Shape(30, 150, 30, 6), 2)},
    // The benchmarks' project.
    {"bench_project", "bench_project", BenchProject(GeneratedProjects::ShapeFor(200))},
    // Written one element at a time, or all at the end: the same projects.
    {"sample_batch_1", "sample", File("examples/sample.json"), "1"},
    {"all_kinds_mixed_batch_1", "all_kinds_mixed", AllRuleKinds(GeneratedProjects::ShapeFor(300), 1), "1"},
    {"all_kinds_mixed_at_the_end", "all_kinds_mixed", AllRuleKinds(GeneratedProjects::ShapeFor(300), 1), "0"},
    {"all_kinds_openings_batch_1", "all_kinds_openings", AllRuleKinds(Shape(30, 150, 30, 6), 2), "1"},
    {"all_kinds_openings_at_the_end", "all_kinds_openings", AllRuleKinds(Shape(30, 150, 30, 6), 2), "0"},
    {"bench_project_batch_1", "bench_project", BenchProject(GeneratedProjects::ShapeFor(200)), "1"},
};

void PrintTo(const SyncAllCase& c, std::ostream* os) { *os << c.name; }

bool UpdatingGolden()
{
    const char* value = std::getenv("QUILLMARK_UPDATE_GOLDEN");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string GoldenPath(const SyncAllCase& c, const char* suffix)
{
    return std::string(QUILLMARK_GOLDEN_DIR) + "/sync_all/" + c.golden + suffix;
}

// The project file of the case, written into folder when it is generated.
std::string ProjectPath(const Project& project, const std::string& folder)
{
    if (project.source == Source::File) return TestHost::SourcePath(project.file);
    GeneratedProjects::ProjectFiles files;
    if (project.source == Source::BenchProject)
        files.project = GeneratedProjects::SyncProjectText(project.shape);
    else
        files = GeneratedProjects::AllRuleKindsProject(project.shape, project.seed);
    std::filesystem::create_directories(folder + "/library");
    for (const GeneratedProjects::LibraryFile& file : files.library)
        TestHost::WriteFile(folder + "/library/" + file.name, file.text);
    TestHost::WriteFile(folder + "/project.json", files.project);
    return folder + "/project.json";
}

// The project text after the menu items, each run in a fresh user folder.
std::string Written(const std::string& project, const SyncAllCase& c, int syncRuns)
{
    const std::string userFolder = TestHost::MakeTempDir();
    std::vector<std::string> actions;
    for (int i = 0; i < syncRuns; ++i) actions.insert(actions.end(), {"--menu", "Sync all"});
    TestHost::RunResult result;
    if (c.batch != nullptr) setenv("QUILLMARK_SYNC_WRITE_BATCH", c.batch, 1);
    const std::string written = TestHost::RunAndWrite(project, userFolder, actions, &result);
    unsetenv("QUILLMARK_SYNC_WRITE_BATCH");
    std::filesystem::remove_all(userFolder);
    EXPECT_EQ(result.exitCode, 0) << c.name << ", " << syncRuns << " runs: " << result.err;
    return written;
}

// Where two texts part, with the line of each, so that a failure does not print whole projects.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "the texts differ only in their last line break";
        if (moreA != moreB || lineA != lineB)
            return "line " + std::to_string(line) + ": golden " + (moreA ? "\"" + lineA + "\"" : "ends") +
                   ", written " + (moreB ? "\"" + lineB + "\"" : "ends");
    }
}

void CompareWithGolden(const SyncAllCase& c, const char* suffix, const std::string& written)
{
    const std::string golden = GoldenPath(c, suffix);
    if (UpdatingGolden() && std::string(c.name) == c.golden) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        TestHost::WriteFile(golden, written);
        std::cout << "rewrote " << golden << "\n";
        return;
    }
    ASSERT_TRUE(TestHost::FileExists(golden)) << golden << " is missing; QUILLMARK_UPDATE_GOLDEN=1 writes it";
    const std::string expected = TestHost::ReadFile(golden);
    EXPECT_TRUE(written == expected) << golden << ": " << FirstDifference(expected, written)
                                     << "\nQUILLMARK_UPDATE_GOLDEN=1 rewrites it";
}

// ---- every rule kind writes ----

// The lines of after that before does not have, as often as after has them more.
std::vector<std::string> AddedLines(const std::string& before, const std::string& after)
{
    std::unordered_map<std::string, int> count;
    std::istringstream in(before);
    for (std::string line; std::getline(in, line);) ++count[line];
    std::vector<std::string> added;
    std::istringstream out(after);
    for (std::string line; std::getline(out, line);)
        if (count[line]-- <= 0) added.push_back(line);
    return added;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

struct Witness {
    const char* kind;
    const char* line;  // a part of a line only a write of this kind adds
    int run;           // 1: the first run writes it; 2: only the second does
};

// In the all-kinds projects (tests/support/GeneratedProjects.cpp). A rule kind that stops
// writing there no longer guards anything.
const Witness kWitnesses[] = {
    {"property", R"("Bench/Mark copy": ")", 1},
    {"GDL parameter read", R"("Bench/Frame width": )", 1},
    {"GDL parameter written", R"("value": "lbl-)", 1},
    {"element ID read", R"("Bench/Element ID": ")", 1},
    {"element ID written", R"("id": "P-)", 1},
    {"classification read", R"("Bench/Class": ")", 1},
    {"classification written", R"("Bench groups": "G)", 1},
    {"layer written", R"("layer": "Archive")", 1},
    {"coordinate read", R"("Bench/Start x": )", 1},
    {"coordinate written (an object's x, moved to 500 m and more)", "        50", 1},
    {"formula", R"("Bench/Area": )", 1},
    {"table file", R"("Bench/Table code": "T)", 1},
    {"table file, two criteria", R"("Bench/Table code by kind": "T)", 1},
    {"to_sub, wall to windows", R"("Bench/Host mark": ")", 1},
    {"to_sub, zone to what it encloses", R"("Bench/In zone": ")", 1},
    {"from_sub, window from its zone", R"("Bench/Room": ")", 1},
    {"from_sub, zone from what it encloses", R"("Bench/First inside": ")", 1},
    {"from_sub, wall from a window synchronised after it", R"("Bench/First opening": ")", 2},
    {"from_GUID", R"("Bench/Parent mark": ")", 1},
    {"to_GUID", R"("Bench/Child note": ")", 1},
    {"chain read before its source", R"("Bench/Chain 3": ")", 1},
    {"chain read after its source", R"("Bench/Step 3": ")", 1},
    {"chain through the element ID", R"("Bench/Plan ID": ")", 1},
    {"chain through a GDL parameter", R"("Bench/Label echo": "lbl-)", 1},
    {"chain through a formula", R"("Bench/Width x4": )", 1},
    {"chain across elements, wall to window", R"("Bench/Host tag": ")", 1},
    {"chain across elements, zone to object", R"("Bench/In zone tag": ")", 2},
    {"project information written", R"("value": "from W-)", 1},
    {"project information read", R"("Bench/Project": "Generated)", 1},
    {"project information read after it was written", R"("Bench/Note echo": "from W-)", 2},
    {"classification read under the correction flag alone", R"("Bench/Class": "Loose")", 1},
    {"coordinate written under the correction flag alone (moved to 900 m and more)", "        90", 1},
};

void ExpectEveryKindWrites(const SyncAllCase& c, const std::string& asLoaded, const std::string& once,
                           const std::string& twice)
{
    const std::vector<std::string> first = AddedLines(asLoaded, once);
    const std::vector<std::string> second = AddedLines(once, twice);
    for (const Witness& w : kWitnesses)
        EXPECT_TRUE(AnyContains(w.run == 1 ? first : second, w.line))
            << c.name << ": run " << w.run << " writes no " << w.kind;
    // Objects without a flag keep their rules' targets as they were.
    EXPECT_FALSE(AnyContains(first, R"("Bench/Mark copy": "L-)")) << c.name;
}

class SyncAllEquivalence : public ::testing::TestWithParam<SyncAllCase> {};

TEST_P(SyncAllEquivalence, LeavesTheRecordedProject)
{
    const SyncAllCase& c = GetParam();
    const std::string folder = TestHost::MakeTempDir();
    const std::string project = ProjectPath(c.project, folder);
    const std::string once = Written(project, c, 1);
    const std::string twice = Written(project, c, 2);
    CompareWithGolden(c, ".json", once);
    CompareWithGolden(c, ".twice.json", twice);
    if (c.project.source == Source::AllRuleKinds) ExpectEveryKindWrites(c, Written(project, c, 0), once, twice);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(SyncAll, SyncAllEquivalence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SyncAllCase>& info) { return std::string(info.param.name); });

}  // namespace
