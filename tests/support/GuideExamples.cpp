/*
 * Reads command examples with their expected results from a Markdown guide and checks them against
 * what a run wrote. ReadExamples collects each command with the JSON lines before it and the
 * result lines after it; ReadFixture compares those JSON lines with the fixture, and
 * RunnerArguments turns the command into arguments for a run. ReadRun then parses the texts before
 * and after the run, and CheckSharedResult judges one result line at a time through FindElement
 * and ValueOf. ReadRun has to succeed first, because the element search indexes both documents
 * directly.
 */
#include "GuideExamples.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "TestHost.hpp"

namespace Guide {

namespace {

// The space at the end belongs to the match: it keeps out longer program names, and the arguments
// start right behind it.
const char* const Command = "build/bin/quillmark ";
const char* const NoValue = "(no value)";

// Makes a name of letters, digits and underscores that stays unique when a fixture is used again:
// a/door-sync.json gives door_sync, its second use door_sync_2. The example itself must not be in
// the list yet, or it would count itself.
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

bool SameValue(const std::string& expected, const rapidjson::Value& actual,
               std::string (*normalize)(const std::string&))
{
    char* end = nullptr;
    const double number = std::strtod(expected.c_str(), &end);
    // Compares as numbers only if the whole expected text is one, so 2.50 matches 2.5 while "2.5
    // m" is compared as text. The test for empty is needed because strtod stops at the terminator
    // there too and would make it 0.
    if (actual.IsNumber() && !expected.empty() && *end == '\0')
        return std::fabs(actual.GetDouble() - number) < 1e-9;
    // Only the written text is normalized, so the expected one has to be in normalized form
    // already.
    if (actual.IsString() && normalize != nullptr) return normalize(actual.GetString()) == expected;
    return Render(actual) == expected;
}

const rapidjson::Value* NamedIn(const rapidjson::Value* array, const std::string& name)
{
    // Accepting null lets callers pass the result of Member straight in.
    if (array == nullptr || !array->IsArray()) return nullptr;
    for (const auto& item : array->GetArray()) {
        const rapidjson::Value* itemName = Member(item, "name");
        if (itemName != nullptr && itemName->IsString() && itemName->GetString() == name) return &item;
    }
    return nullptr;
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
    if (what == "type" || what == "layer" || what == "angle") return Member(element, what);
    if (StartsWith(what, "at:")) {
        // A member of the element's record by its path, as "placement/height".
        const rapidjson::Value* value = &element;
        std::istringstream path(what.substr(3));
        // Stops at the first step that is missing. Member gives nullptr for anything but an
        // object, so a path cannot lead through an array.
        for (std::string key; value != nullptr && std::getline(path, key, '/');) value = Member(*value, key);
        return value;
    }
    if (StartsWith(what, "gdl:")) {
        const rapidjson::Value* parameter = NamedIn(Member(element, "gdlParameters"), what.substr(4));
        if (parameter == nullptr) return nullptr;
        const rapidjson::Value* value = Member(*parameter, "value");
        // A parameter without a single value is reported by its array instead.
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
        // Points are counted from 1, so "dim:2" reads the entry at index 1. Text that is not a
        // number becomes 0, and a negative number becomes a huge unsigned one; the range check
        // below turns both away.
        const rapidjson::SizeType n = static_cast<rapidjson::SizeType>(std::atoi(what.c_str() + colon + 1));
        if (points == nullptr || !points->IsArray() || n < 1 || n > points->Size()) return nullptr;
        return Member((*points)[n - 1], StartsWith(what, "dim:") ? "text" : "pen");
    }
    // Whatever has no known prefix is taken as the full key of a property, group included.
    const rapidjson::Value* properties = Member(element, "properties");
    return properties == nullptr ? nullptr : Member(*properties, what);
}

// Returns an empty string when the exact line is there, otherwise a message listing the lines that
// were.
std::string Has(const std::vector<std::string>& lines, const std::string& line, const std::string& where)
{
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return "";
    std::string failure = "no line \"" + line + "\" in " + where + ":";
    for (const std::string& l : lines) failure += "\n  " + l;
    return failure;
}

}  // namespace

void PrintTo(const Example& example, std::ostream* out) { *out << example.fixture; }

std::vector<Example> ReadExamples(const std::string& guidePath)
{
    std::istringstream in(TestHost::ReadFile(TestHost::SourcePath(guidePath)));
    std::vector<Example> examples;
    std::vector<std::string> fragments;
    std::string fence;  // the open block's info string
    bool awaitingResult = false;
    bool inResult = false;  // a result block of the last example
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (StartsWith(line, "```")) {
            // The added space tells an open block without an info string, held as " ", from no
            // open block, held as "". A fence line thus opens a block when the string is empty and
            // closes it otherwise.
            fence = fence.empty() ? Trim(line.substr(3)) + " " : "";
            // Only the first result block after a command counts. When several commands come
            // before it, the lines go to the last of them.
            inResult = fence == "result " && awaitingResult;
            if (inResult) awaitingResult = false;
            continue;
        }
        if (fence == "json ") fragments.push_back(line);
        if (fence == "sh " && StartsWith(line, Command)) {
            Example example;
            example.args = ShellWords(line.substr(std::string(Command).size()));
            // The fixture is expected to be the first argument, ahead of any options.
            example.fixture = example.args.empty() ? "" : example.args.front();
            example.name = ExampleName(example.fixture, examples);
            example.fragments = std::move(fragments);
            example.line = number;
            // A moved-from vector has no guaranteed content, so it is cleared before the lines for
            // the next example are gathered.
            fragments.clear();
            examples.push_back(std::move(example));
            awaitingResult = true;
        }
        if (inResult && !Trim(line).empty()) examples.back().results.push_back(Trim(line));
    }
    return examples;
}

// Adds to problems without clearing it. A missing fixture, or one outside the folder, ends the
// check at once with an empty text; the other problems are collected and the text is still
// returned.
std::string ReadFixture(const Example& example, const std::string& folder, std::vector<std::string>* problems)
{
    const std::string path = TestHost::SourcePath(example.fixture);
    if (!StartsWith(example.fixture, folder + "/") || !TestHost::FileExists(path)) {
        problems->push_back("missing fixture " + example.fixture);
        return "";
    }
    if (example.results.empty()) problems->push_back("no result block");
    const std::string text = TestHost::ReadFile(path);
    for (std::string fragment : example.fragments) {
        fragment = Trim(fragment);
        // A member followed by a comma in the guide may be the last one in the fixture, so the
        // comma is left out of the search. Each line is searched for by itself, and their order is
        // not checked.
        if (!fragment.empty() && fragment.back() == ',') fragment.pop_back();
        if (fragment.empty() || fragment == "…") continue;
        if (text.find(fragment) == std::string::npos) problems->push_back("the fixture has no line " + fragment);
    }
    return text;
}

std::vector<std::string> UnusedFixtures(const std::vector<Example>& examples, const std::string& folder)
{
    std::set<std::string> used;
    for (const Example& example : examples) used.insert(example.fixture);
    std::vector<std::string> unused;
    for (const auto& entry : std::filesystem::directory_iterator(TestHost::SourcePath(folder))) {
        if (entry.path().extension() != ".json") continue;
        // Joined with a slash to give the form in which the guide writes the path, since the two
        // are compared as plain text. Subfolders are not searched.
        const std::string fixture = folder + "/" + entry.path().filename().string();
        if (used.count(fixture) == 0) unused.push_back(fixture);
    }
    return unused;
}

std::vector<std::string> RunnerArguments(const Example& example)
{
    std::vector<std::string> arguments = {"--clock", "0"};
    // Starts at 1 to leave out the fixture, and drops "--out" together with its value: a.json
    // --out b.json --all becomes --clock 0 --all.
    for (size_t i = 1; i < example.args.size(); ++i) {
        if (example.args[i] == "--out") {
            ++i;
            continue;
        }
        arguments.push_back(example.args[i]);
    }
    return arguments;
}

std::string Render(const rapidjson::Value& value)
{
    if (value.IsString()) return value.GetString();
    if (value.IsBool()) return value.GetBool() ? "true" : "false";
    // Tested before the general number case, so that large whole numbers keep all their digits.
    // Other numbers get the stream's six significant digits: 1234.5678 becomes 1234.57.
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

// The pointer leads into the document and is valid only as long as that is neither changed nor
// destroyed. Anything but an object gives nullptr, so lookups can be chained.
const rapidjson::Value* Member(const rapidjson::Value& object, const std::string& key)
{
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key.c_str());
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool ReadRun(Run& run, const std::string& fixtureText, const std::string& writtenText, const std::string& out,
             const std::string& err)
{
    run.fixture.Parse(fixtureText.c_str());
    run.written.Parse(writtenText.c_str());
    // Reports are added to those already in the run, while the errors are replaced, so a fresh Run
    // is expected.
    for (const std::string& line : Lines(out)) run.reports.push_back(ReportText(line));
    run.errors = Lines(err);
    return !run.fixture.HasParseError() && !run.written.HasParseError();
}

// New elements follow the fixture's in the order they were made.
const rapidjson::Value* FindElement(const Run& run, const std::string& id)
{
    const rapidjson::Value& before = run.fixture["elements"];
    const rapidjson::Value& after = run.written["elements"];
    // An element is found by its place in the fixture, not by its written ID, because a run may
    // change IDs. With 4 elements in the fixture, "new-2" means index 4 + 2 - 1 = 5. If an ID
    // occurs twice in the fixture, the last one wins.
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

// The return value says whether the line has a form known here, not whether it holds: the verdict
// is in failure, which stays empty on a match. On false the caller has to deal with the line
// itself.
bool CheckSharedResult(const Run& run, std::string result, std::string* failure,
                       std::string (*normalize)(const std::string&))
{
    failure->clear();
    // "X =" at the end of a trimmed line is an empty text.
    if (result.size() > 2 && result.compare(result.size() - 2, 2, " =") == 0) result += " ";
    if (StartsWith(result, "report: ")) {
        *failure = Has(run.reports, result.substr(8), "the report");
        return true;
    }
    if (StartsWith(result, "alert: ") || StartsWith(result, "dialog") || StartsWith(result, "view: ")) {
        *failure = Has(run.errors, result, "standard error");
        return true;
    }
    // The first " = " divides the line, so the value may contain another one but the name may not.
    const size_t equals = result.find(" = ");
    if (StartsWith(result, "info: ")) {
        const rapidjson::Value* value =
            equals == std::string::npos ? nullptr : AutotextOf(run.written, result.substr(6, equals - 6));
        if (value == nullptr) *failure = "no autotext for " + result;
        else if (!SameValue(result.substr(equals + 3), *value, normalize))
            *failure = result + "\n  written: " + Render(*value);
        return true;
    }
    // The ID ends at the first space and so cannot contain one, while the name can: "W-1
    // Bench/Width copy = 0.2" gives W-1, Bench/Width copy and 0.2.
    const size_t gap = result.find(' ');
    if (gap == std::string::npos || equals == std::string::npos || gap > equals) return false;
    const std::string id = result.substr(0, gap);
    const std::string what = Trim(result.substr(gap, equals - gap));
    const std::string expected = result.substr(equals + 3);
    const rapidjson::Value* element = FindElement(run, id);
    if (element == nullptr) {
        *failure = "no element " + id;
        return true;
    }
    const rapidjson::Value* value = ValueOf(*element, what);
    if (value == nullptr) {
        // A missing value is a match only where the line expects exactly that.
        if (expected != NoValue) *failure = result + "\n  written: " + NoValue;
        return true;
    }
    if (!SameValue(expected, *value, normalize))
        *failure = result + "\n  written: " + (normalize != nullptr ? normalize(Render(*value)) : Render(*value));
    return true;
}

}  // namespace Guide
