// The examples of docs/commands.md run as a user runs them: each ```sh block that starts the
// runner is run by the shell from the source tree, and what it prints is checked against the
// ```reply block after it, so the guide cannot drift from what the add-on answers.
//
// A reply block holds, in order, every JSON value the run prints: the JSON interface's replies
// (--request, --command, curl) and the palette's replies ("reply: " lines, which the block may
// quote as they are or show, where the reply is a string holding a JSON text, as that JSON text;
// a line "…" stands for one value the block does not show). Member order counts; numbers
// compare as numbers. A GUID that neither the block's commands nor a file of
// examples/commands hold was made in the run, and the block only has to name the run's new GUIDs
// consistently (the same one for the same one). Any other line of the block ("summary: …",
// "report: …" without the add-on's prefix, "undo: …") must be one the run printed.
//
// What differs from a user's run: the runner has a user folder of its own ($XDG_CONFIG_HOME);
// "/tmp/qm-files" is a fresh copy of examples/commands/files; "--serve PORT &" listens on a free
// port, which the curl lines then use, and "kill %1" stops that listener.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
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
using GuideText::StartsWith;
using GuideText::Trim;

const char* const GuidePath = "docs/commands.md";
const std::string Runner = "build/bin/quillmark ";
const std::string Sandbox = "/tmp/qm-files";
const char* const Examples = "examples/commands";

struct Example {
    std::string name;
    std::vector<std::string> script;
    std::vector<std::string> reply;
    int line = 0;
};

void PrintTo(const Example& example, std::ostream* out) { *out << GuidePath << ":" << example.line; }

std::string TestName(const std::string& heading, const std::vector<Example>& before)
{
    std::string name;
    for (const char c : heading)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += c;
    if (name.empty()) name = "Example";
    int same = 0;
    for (const Example& e : before)
        if (e.name == name || StartsWith(e.name, name + "_")) ++same;
    return same == 0 ? name : name + "_" + std::to_string(same + 1);
}

std::vector<Example> ReadGuide()
{
    std::vector<Example> examples;
    bool awaitingReply = false;
    for (const Block& block : ReadBlocks(TestHost::ReadFile(TestHost::SourcePath(GuidePath)))) {
        if (block.info == "reply" && awaitingReply) {
            examples.back().reply = block.lines;
            awaitingReply = false;
        }
        if (block.info != "sh") continue;
        bool runs = false;
        for (const std::string& line : block.lines) runs = runs || StartsWith(line, Runner);
        if (!runs) continue;
        examples.push_back(Example{TestName(block.heading, examples), block.lines, {}, block.line});
        awaitingReply = true;
    }
    return examples;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The block as the shell runs it here (see the top of the file).
std::string Script(const Example& example, const std::string& dir)
{
    using TestHost::ShellQuote;
    const std::string runner = ShellQuote(QUILLMARK_RUNNER_PATH) + " ";
    const std::regex serve("--serve ([0-9]+) &$");
    std::string port;  // the one the guide's listener uses
    // The user folder through the environment, so that the runner's argument numbers stay the guide's.
    std::string script = "export XDG_CONFIG_HOME=" + ShellQuote(dir + "/user") + "\n";
    for (std::string line : example.script) {
        if (StartsWith(line, Runner)) line = runner + line.substr(Runner.size());
        line = Replace(line, Sandbox, dir + "/files");
        std::smatch found;
        if (std::regex_search(line, found, serve)) {
            port = found[1];
            const std::string err = ShellQuote(dir + "/serve.err");
            script += found.prefix().str() + "--serve 0 2>" + err + " &\nserver=$!\n";
            script += "for i in $(seq 1 400); do grep -q '^listening:' " + err + " && break; sleep 0.05; done\n";
            script += "port=$(sed -n 's|^listening: http://127.0.0.1:\\([0-9]*\\)/$|\\1|p' " + err + ")\n";
            continue;
        }
        if (Trim(line) == "kill %1") line = "kill $server; wait $server";
        if (!port.empty()) line = Replace(line, ":" + port + "/", ":$port/");
        script += line + "\n";
    }
    return script;
}

// The JSON values and the other lines of a reply block.
struct Expected {
    std::vector<std::string> values;
    std::vector<std::string> lines;
};

// Whether the JSON text has closed every bracket it opened.
bool Complete(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return depth <= 0 && !inString;
}

Expected ReadReply(const std::vector<std::string>& block)
{
    Expected expected;
    std::string value;
    for (const std::string& line : block) {
        const std::string text = Trim(line);
        if (value.empty() && text.empty()) continue;
        if (value.empty() && (text == "…" || StartsWith(text, "reply: "))) {
            expected.values.push_back(text == "…" ? text : text.substr(7));
            continue;
        }
        if (value.empty() && text.find_first_of("{[\"") != 0) {
            expected.lines.push_back(text);
            continue;
        }
        value += line + "\n";
        if (!Complete(value)) continue;
        expected.values.push_back(value);
        value.clear();
    }
    if (!value.empty()) expected.values.push_back(value);
    return expected;
}

// The JSON values the run printed, in order.
std::vector<std::string> PrintedValues(const std::string& out)
{
    std::vector<std::string> values;
    for (const std::string& line : Lines(out)) {
        if (StartsWith(line, "{")) values.push_back(line);
        if (StartsWith(line, "reply: ")) values.push_back(line.substr(7));
    }
    return values;
}

// GUIDs of one side, each new one named by the order in which it was first met.
class GuidNames {
public:
    explicit GuidNames(const std::set<std::string>* known) : known_(known) {}

    std::string Normalise(const std::string& text)
    {
        static const std::regex guid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
        std::string out;
        std::string rest = text;
        std::smatch found;
        while (std::regex_search(rest, found, guid)) {
            out += found.prefix().str();
            const std::string upper = Upper(found.str());
            if (known_->count(upper) != 0) {
                out += upper;
            } else {
                const auto named = names_.emplace(upper, names_.size() + 1).first;
                out += "<new GUID " + std::to_string(named->second) + ">";
            }
            rest = found.suffix().str();
        }
        return out + rest;
    }

    static std::string Upper(std::string text)
    {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }

private:
    const std::set<std::string>* known_;
    std::map<std::string, size_t> names_;
};

std::string Show(const rapidjson::Value& value)
{
    if (value.IsString()) return std::string("\"") + value.GetString() + "\"";
    if (value.IsBool()) return value.GetBool() ? "true" : "false";
    if (value.IsNull()) return "null";
    if (value.IsNumber()) return std::to_string(value.GetDouble());
    return value.IsObject() ? "an object" : "an array";
}

// Where the run's value differs from the guide's: "" when it does not.
std::string Difference(const rapidjson::Value& guide, const rapidjson::Value& run, const std::string& path,
                       GuidNames& guideGuids, GuidNames& runGuids)
{
    if (run.IsString() && !guide.IsString()) {
        // The page's wire form: the guide shows the JSON text the string holds.
        rapidjson::Document inner;
        inner.Parse(run.GetString(), run.GetStringLength());
        if (inner.HasParseError()) return path + ": the run's string holds no JSON text";
        return Difference(guide, inner, path, guideGuids, runGuids);
    }
    const std::string differs = path + ": the guide has " + Show(guide) + ", the run " + Show(run);
    if (guide.IsNumber() && run.IsNumber()) {
        if (guide.IsInt64() && run.IsInt64()) return guide.GetInt64() == run.GetInt64() ? "" : differs;
        const double a = guide.GetDouble();
        const double b = run.GetDouble();
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)) ? "" : differs;
    }
    if (guide.GetType() != run.GetType()) return differs;
    if (guide.IsString()) {
        const std::string a(guide.GetString(), guide.GetStringLength());
        const std::string b(run.GetString(), run.GetStringLength());
        return guideGuids.Normalise(a) == runGuids.Normalise(b) ? "" : differs;
    }
    if (guide.IsBool()) return guide.GetBool() == run.GetBool() ? "" : differs;
    if (guide.IsArray()) {
        if (guide.Size() != run.Size())
            return path + ": the guide lists " + std::to_string(guide.Size()) + ", the run " + std::to_string(run.Size());
        for (rapidjson::SizeType i = 0; i < guide.Size(); ++i) {
            const std::string d = Difference(guide[i], run[i], path + "[" + std::to_string(i) + "]", guideGuids, runGuids);
            if (!d.empty()) return d;
        }
        return "";
    }
    if (guide.IsObject()) {
        auto g = guide.MemberBegin();
        auto r = run.MemberBegin();
        for (; g != guide.MemberEnd() && r != run.MemberEnd(); ++g, ++r) {
            const std::string name = g->name.GetString();
            if (name != r->name.GetString())
                return path + ": the guide has member \"" + name + "\" where the run has \"" + r->name.GetString() + "\"";
            const std::string d = Difference(g->value, r->value, path + "." + name, guideGuids, runGuids);
            if (!d.empty()) return d;
        }
        if (g != guide.MemberEnd()) return path + ": the run has no member \"" + g->name.GetString() + "\"";
        if (r != run.MemberEnd()) return path + ": the guide has no member \"" + r->name.GetString() + "\"";
    }
    return "";
}

// The GUIDs a reader can see before the run: those of the example files and of the commands.
std::set<std::string> KnownGuids(const Example& example)
{
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TestHost::SourcePath(Examples)))
        if (entry.is_regular_file()) text += TestHost::ReadFile(entry.path().string());
    for (const std::string& line : example.script) text += line + "\n";
    static const std::regex guid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    std::set<std::string> known;
    for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it)
        known.insert(GuidNames::Upper(it->str()));
    return known;
}

bool Printed(const std::string& line, const std::vector<std::string>& printed)
{
    for (const std::string& p : printed) {
        if (p == line) return true;
        if (StartsWith(line, "report: ") && ReportText(p) == line.substr(8)) return true;
    }
    return false;
}

class CommandsGuide : public ::testing::TestWithParam<Example> {};

TEST_P(CommandsGuide, RunPrintsWhatTheGuideShows)
{
    const Example& example = GetParam();
    ASSERT_FALSE(example.reply.empty()) << "no reply block";
    const std::string dir = TestHost::MakeTempDir();
    std::filesystem::create_directories(dir + "/user");
    std::filesystem::copy(TestHost::SourcePath(std::string(Examples) + "/files"), dir + "/files",
                          std::filesystem::copy_options::recursive);
    TestHost::WriteFile(dir + "/script.sh", Script(example, dir));
    const std::string command = "cd " + TestHost::ShellQuote(QUILLMARK_SOURCE_DIR) + " && sh " +
                                TestHost::ShellQuote(dir + "/script.sh") + " >" + TestHost::ShellQuote(dir + "/out") +
                                " 2>" + TestHost::ShellQuote(dir + "/err");
    std::system(command.c_str());
    const std::string out = TestHost::ReadFile(dir + "/out");
    const std::string err = TestHost::ReadFile(dir + "/err") + TestHost::ReadFile(dir + "/serve.err");
    std::filesystem::remove_all(dir);

    const Expected expected = ReadReply(example.reply);
    const std::vector<std::string> values = PrintedValues(out);
    ASSERT_EQ(values.size(), expected.values.size()) << "the run printed\n" << out << err;
    const std::set<std::string> known = KnownGuids(example);
    GuidNames guideGuids(&known);
    GuidNames runGuids(&known);
    for (size_t i = 0; i < values.size(); ++i) {
        if (expected.values[i] == "…") continue;
        rapidjson::Document guide;
        rapidjson::Document run;
        guide.Parse(expected.values[i].c_str());
        run.Parse(values[i].c_str());
        ASSERT_FALSE(guide.HasParseError()) << "the guide's reply is not JSON:\n" << expected.values[i];
        ASSERT_FALSE(run.HasParseError()) << "the run's reply is not JSON:\n" << values[i];
        EXPECT_EQ(Difference(guide, run, "reply " + std::to_string(i + 1), guideGuids, runGuids), "")
            << "the run printed " << values[i];
    }
    std::vector<std::string> printed = Lines(out);
    for (const std::string& line : Lines(err)) printed.push_back(line);
    for (const std::string& line : expected.lines)
        EXPECT_TRUE(Printed(line, printed)) << "no line \"" << line << "\" in\n" << out << err;
}

INSTANTIATE_TEST_SUITE_P(Examples, CommandsGuide, ::testing::ValuesIn(ReadGuide()),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.name; });

TEST(CommandsGuideFixtures, EveryProjectIsUsed)
{
    std::string scripts;
    for (const Example& example : ReadGuide())
        for (const std::string& line : example.script) scripts += line + "\n";
    for (const auto& entry : std::filesystem::directory_iterator(TestHost::SourcePath(Examples))) {
        if (entry.path().extension() != ".json") continue;
        const std::string project = std::string(Examples) + "/" + entry.path().filename().string();
        EXPECT_NE(scripts.find(project), std::string::npos) << project << " is not used by " << GuidePath;
    }
}

}  // namespace
