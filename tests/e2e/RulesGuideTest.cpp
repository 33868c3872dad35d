// The examples of docs/rules.md run as a user runs them: each example's command on its fixture
// in examples/guide, and every line of its result block checked against what the run wrote and
// printed, so the guide cannot drift from what the add-on does.
//
// An example is a ```sh block holding a line "build/bin/quillmark examples/guide/NAME.json …",
// then a ```result block. The ```json blocks before it quote its fixture, line by line. Result
// lines:
//   report: TEXT                 a report line, after the "Quillmark addon …: " prefix
//   alert: …, dialog…: …, view: … a line the runner printed to standard error
//   info: NAME = VALUE            a project-information autotext of the written project
//   ELEMENT  WHAT = VALUE         a value of the written project; ELEMENT is the element ID the
//                                 fixture gives, or new-N for the N-th element the run made; WHAT
//                                 is ID, layer, angle, gdl:NAME, class:SYSTEM, dim:N (the note
//                                 text of dimension point N), dimpen:N (its pen) or Group/Name;
//                                 "(no value)" when the element has none of its own
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GuideText.hpp"
#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using GuideText::Block;
using GuideText::Lines;
using GuideText::ReadBlocks;
using GuideText::ReportText;
using GuideText::ShellWords;
using GuideText::StartsWith;
using GuideText::Trim;

const char* const GuidePath = "docs/rules.md";
const char* const Command = "build/bin/quillmark ";
const char* const NoValue = "(no value)";

struct Example {
    std::string name;
    std::string fixture;  // relative to the source tree
    std::vector<std::string> args;
    std::vector<std::string> fragments;
    std::vector<std::string> results;
    int line = 0;
};

// Test names and failures show the fixture, not the record's bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << example.fixture; }

std::string ExampleName(const std::string& fixture, const std::vector<Example>& before)
{
    std::string name = std::filesystem::path(fixture).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    int same = 0;
    for (const Example& e : before)
        if (e.fixture == fixture) ++same;
    return same == 0 ? name : name + "_" + std::to_string(same + 1);
}

std::vector<Example> ReadGuide()
{
    std::vector<Example> examples;
    std::vector<std::string> fragments;
    bool awaitingResult = false;
    for (const Block& block : ReadBlocks(TestHost::ReadFile(TestHost::SourcePath(GuidePath)))) {
        if (block.info == "json") fragments.insert(fragments.end(), block.lines.begin(), block.lines.end());
        if (block.info == "result" && awaitingResult) {
            awaitingResult = false;
            for (const std::string& line : block.lines)
                if (!Trim(line).empty()) examples.back().results.push_back(Trim(line));
        }
        if (block.info != "sh") continue;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            if (!StartsWith(block.lines[i], Command)) continue;
            Example example;
            example.args = ShellWords(block.lines[i].substr(std::string(Command).size()));
            example.fixture = example.args.empty() ? "" : example.args.front();
            example.name = ExampleName(example.fixture, examples);
            example.fragments = std::move(fragments);
            example.line = block.line + static_cast<int>(i);
            fragments.clear();
            examples.push_back(std::move(example));
            awaitingResult = true;
        }
    }
    return examples;
}

// The runner's arguments for the test: the fixture from the source tree, no --out (the test
// writes its own), a fixed clock.
std::vector<std::string> Actions(const Example& example)
{
    std::vector<std::string> actions = {"--clock", "0"};
    for (size_t i = 1; i < example.args.size(); ++i) {
        if (example.args[i] == "--out") {
            ++i;
            continue;
        }
        actions.push_back(example.args[i]);
    }
    return actions;
}

std::string Render(const rapidjson::Value& value)
{
    if (value.IsString()) return value.GetString();
    if (value.IsBool()) return value.GetBool() ? "true" : "false";
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    if (value.IsNumber()) {
        std::ostringstream out;
        out << value.GetDouble();
        return out.str();
    }
    if (value.IsArray()) {
        std::string out = "[";
        for (const auto& item : value.GetArray()) out += (out.size() > 1 ? ", " : "") + Render(item);
        return out + "]";
    }
    return "null";
}

bool SameValue(const std::string& expected, const rapidjson::Value& actual)
{
    char* end = nullptr;
    const double number = std::strtod(expected.c_str(), &end);
    if (actual.IsNumber() && !expected.empty() && *end == '\0')
        return std::fabs(actual.GetDouble() - number) < 1e-9;
    return Render(actual) == expected;
}

const rapidjson::Value* Member(const rapidjson::Value& object, const std::string& key)
{
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key.c_str());
    return found == object.MemberEnd() ? nullptr : &found->value;
}

const rapidjson::Value* NamedIn(const rapidjson::Value* array, const std::string& name)
{
    if (array == nullptr || !array->IsArray()) return nullptr;
    for (const auto& item : array->GetArray()) {
        const rapidjson::Value* itemName = Member(item, "name");
        if (itemName != nullptr && itemName->IsString() && itemName->GetString() == name) return &item;
    }
    return nullptr;
}

// The written element an ID names by its place in the fixture; new elements follow the
// fixture's in the order they were made.
const rapidjson::Value* FindElement(const rapidjson::Document& fixture, const rapidjson::Document& written,
                                    const std::string& id)
{
    const rapidjson::Value& before = fixture["elements"];
    const rapidjson::Value& after = written["elements"];
    rapidjson::SizeType at = before.Size();
    if (StartsWith(id, "new-")) {
        at += static_cast<rapidjson::SizeType>(std::atoi(id.c_str() + 4)) - 1;
    } else {
        for (rapidjson::SizeType i = 0; i < before.Size(); ++i) {
            const rapidjson::Value* given = Member(before[i], "id");
            if (given != nullptr && given->IsString() && given->GetString() == id) at = i;
        }
        if (at == before.Size()) return nullptr;
    }
    return at < after.Size() ? &after[at] : nullptr;
}

const rapidjson::Value* AutotextOf(const rapidjson::Document& written, const std::string& name)
{
    const rapidjson::Value* autotext = NamedIn(Member(written, "autotexts"), name);
    return autotext == nullptr ? nullptr : Member(*autotext, "value");
}

// The value a result line names, or nullptr when the element has none of its own.
const rapidjson::Value* ValueOf(const rapidjson::Value& element, const std::string& what)
{
    if (what == "ID") return Member(element, "id");
    if (what == "layer" || what == "angle") return Member(element, what);
    if (StartsWith(what, "gdl:")) {
        const rapidjson::Value* parameter = NamedIn(Member(element, "gdlParameters"), what.substr(4));
        if (parameter == nullptr) return nullptr;
        const rapidjson::Value* value = Member(*parameter, "value");
        return value != nullptr ? value : Member(*parameter, "array");
    }
    if (StartsWith(what, "class:")) {
        const rapidjson::Value* classes = Member(element, "classification");
        return classes == nullptr ? nullptr : Member(*classes, what.substr(6));
    }
    if (StartsWith(what, "dim:") || StartsWith(what, "dimpen:")) {
        const rapidjson::Value* dimension = Member(element, "dimension");
        const rapidjson::Value* points = dimension == nullptr ? nullptr : Member(*dimension, "points");
        const size_t colon = what.find(':');
        const rapidjson::SizeType n = static_cast<rapidjson::SizeType>(std::atoi(what.c_str() + colon + 1));
        if (points == nullptr || !points->IsArray() || n < 1 || n > points->Size()) return nullptr;
        return Member((*points)[n - 1], StartsWith(what, "dim:") ? "text" : "pen");
    }
    const rapidjson::Value* properties = Member(element, "properties");
    return properties == nullptr ? nullptr : Member(*properties, what);
}

class RulesGuide : public ::testing::TestWithParam<Example> {};

TEST_P(RulesGuide, ResultIsWhatTheGuideShows)
{
    const Example& example = GetParam();
    SCOPED_TRACE(std::string(GuidePath) + ":" + std::to_string(example.line));
    const std::string fixturePath = TestHost::SourcePath(example.fixture);
    ASSERT_TRUE(StartsWith(example.fixture, "examples/guide/") && TestHost::FileExists(fixturePath))
        << "missing fixture " << example.fixture;
    ASSERT_FALSE(example.results.empty()) << "no result block";

    const std::string fixtureText = TestHost::ReadFile(fixturePath);
    for (std::string fragment : example.fragments) {
        fragment = Trim(fragment);
        if (!fragment.empty() && fragment.back() == ',') fragment.pop_back();
        if (fragment.empty() || fragment == "…") continue;
        EXPECT_NE(fixtureText.find(fragment), std::string::npos) << "the fixture has no line " << fragment;
    }

    const std::string dir = TestHost::MakeTempDir();
    TestHost::RunResult run;
    const std::string writtenText = TestHost::RunAndWrite(fixturePath, dir, Actions(example), &run);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    rapidjson::Document fixture;
    rapidjson::Document written;
    fixture.Parse(fixtureText.c_str());
    written.Parse(writtenText.c_str());
    ASSERT_FALSE(fixture.HasParseError() || written.HasParseError());

    std::vector<std::string> reports;
    for (const std::string& line : Lines(run.out)) reports.push_back(ReportText(line));
    const std::vector<std::string> errors = Lines(run.err);
    for (std::string result : example.results) {
        // "X =" at the end of a trimmed line is an empty text.
        if (result.size() > 2 && result.compare(result.size() - 2, 2, " =") == 0) result += " ";
        if (StartsWith(result, "report: ")) {
            const std::string text = result.substr(8);
            EXPECT_NE(std::find(reports.begin(), reports.end(), text), reports.end())
                << "no report line \"" << text << "\" in\n" << run.out;
            continue;
        }
        if (StartsWith(result, "alert: ") || StartsWith(result, "dialog") || StartsWith(result, "view: ")) {
            EXPECT_NE(std::find(errors.begin(), errors.end(), result), errors.end())
                << "no line \"" << result << "\" in\n" << run.err;
            continue;
        }
        const size_t equals = result.find(" = ");
        if (StartsWith(result, "info: ")) {
            ASSERT_NE(equals, std::string::npos) << result;
            const rapidjson::Value* value = AutotextOf(written, result.substr(6, equals - 6));
            ASSERT_NE(value, nullptr) << result;
            EXPECT_TRUE(SameValue(result.substr(equals + 3), *value)) << result << "\n  written: " << Render(*value);
            continue;
        }
        const size_t gap = result.find(' ');
        ASSERT_TRUE(gap != std::string::npos && equals != std::string::npos && gap < equals) << result;
        const std::string id = result.substr(0, gap);
        const std::string what = Trim(result.substr(gap, equals - gap));
        const std::string expected = result.substr(equals + 3);
        const rapidjson::Value* element = FindElement(fixture, written, id);
        ASSERT_NE(element, nullptr) << "no element " << id;
        const rapidjson::Value* value = ValueOf(*element, what);
        if (value == nullptr) {
            EXPECT_EQ(expected, NoValue) << result;
            continue;
        }
        EXPECT_TRUE(SameValue(expected, *value)) << result << "\n  written: " << Render(*value);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, RulesGuide, ::testing::ValuesIn(ReadGuide()),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.name; });

TEST(RulesGuideFixtures, EveryFixtureIsAnExample)
{
    std::set<std::string> used;
    for (const Example& example : ReadGuide()) used.insert(example.fixture);
    for (const auto& entry : std::filesystem::directory_iterator(TestHost::SourcePath("examples/guide"))) {
        if (entry.path().extension() != ".json") continue;
        const std::string fixture = "examples/guide/" + entry.path().filename().string();
        EXPECT_TRUE(used.count(fixture) == 1) << fixture << " is not used by " << GuidePath;
    }
}

}  // namespace
