// The runner's bridge mode as a browser harness speaks to it: JSON lines in, JSON lines out.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

// Splits at line feeds without inventing a last empty line: "a\nb\n" gives "a" and "b". Empty
// lines in between are kept, so a stray blank line in the runner's output is seen by the checks.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // The last line may lack its line feed. Without this break, npos + 1 would wrap to 0 and
        // the loop would start over from the beginning without end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Ends every line with a line feed, the last one included. An empty list gives empty input, so the
// runner meets the end of input at once.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What a test needs after the run has ended. The lines stay empty if the runner printed fewer than
// two, and the folder is kept so that the written project can be looked up.
struct Bridged {
    RunResult run;
    std::vector<std::string> lines;  // after the page and the functions
    std::string folder;
};

// The palette fixture in bridge mode, with the actions before it and the lines as its input.
// Every line on standard output must be one JSON object, the first two the announcement.
Bridged RunBridge(const std::vector<std::string>& actions, const std::vector<std::string>& input)
{
    Bridged b;
    b.folder = TestHost::MakeTempDir();
    std::vector<std::string> args = {TestHost::FixturePath("palette_properties.json"), "--user-folder", b.folder,
                                     "--out", b.folder + "/out.json"};
    // The actions go before --bridge, so that a test can prepare the palette and the elements
    // before the first input line is read.
    args.insert(args.end(), actions.begin(), actions.end());
    args.push_back("--bridge");
    args.push_back("property");
    b.run = TestHost::RunQuillmarkWithInput(args, Joined(input));
    std::vector<std::string> lines = Lines(b.run.out);
    for (const std::string& line : lines) {
        rapidjson::Document d;
        d.Parse(line.c_str(), line.size());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(!d.HasParseError() && d.IsObject()) << line;
    }
    EXPECT_GE(lines.size(), 2u) << b.run.out;
    // The check above does not stop the function, so this guard keeps the indexing and the + 2
    // below within the list.
    if (lines.size() >= 2) {
        // Searching backwards from position 0 can match only at the very beginning, so comparing
        // the result with 0 means "starts with".
        EXPECT_EQ(lines[0].rfind("{\"page\":\"", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("{\"functions\":[\"GetFilterPresets\",\"GetPropertiesList\",", 0), 0u) << lines[1];
        b.lines.assign(lines.begin() + 2, lines.end());
    }
    return b;
}

TEST(Bridge, AnnouncesThePageAndKeepsTheReportOffStandardOutput)
{
    // Menu command 2 runs before the bridge, and the input is empty, so anything beyond the
    // announcement would come from the start-up or that command.
    const Bridged b = RunBridge({"--menu", "2"}, {});
    EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
    EXPECT_TRUE(b.lines.empty()) << b.run.out;
    // The start-up and "Sync all" report lines went to standard error.
    EXPECT_NE(b.run.err.find("Quillmark addon"), std::string::npos) << b.run.err;
    // End of input ends the run normally: the project is written.
    EXPECT_TRUE(TestHost::FileExists(b.folder + "/out.json"));
}

// Each case: input lines, then the output lines after the announcement, each given by its
// beginning, in order and no more.
TEST(Bridge, AnswersEachLineInTurn)
{
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::vector<std::string> output;
    };
    // Given as a whole line, since its ending matters: the 2 is the number of elements selected in
    // the case that uses it.
    const std::string refresh = "{\"push\":\"if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(2);\"}";
    // Output need not pair up with input. A "size" line gives two lines, the new size and then its
    // acknowledgement, and "loaded" is followed by three pushes before the next "idle" is
    // answered. Expected texts that stop in mid-JSON, such as the one after "not JSON: ", leave
    // the rest of the line open. In the malformed case the empty line counts as input and gets its
    // own error, and 300 brackets exceed the limit of 256 levels.
    const std::vector<Case> cases = {
        {"a call after a select",
         {R"({"host":"select","elements":["W-1","W-2"]})", R"({"id":1,"call":"GetSelectionInfo"})",
          R"({"id":"b","call":"GetSelectionInfo","arg":null})"},
         {R"({"host":"select","ok":true,"selected":2})", R"({"id":1,"reply":{"count":2,"catchSelectionChanges":false}})",
          R"({"id":"b","reply":{"count":2,"catchSelectionChanges":false}})"}},
        {"the page loads only when the harness says so",
         {R"({"host":"select","elements":["W-1","W-2"]})", R"({"host":"idle"})", R"({"host":"loaded"})",
          R"({"host":"idle"})"},
         {R"({"host":"select","ok":true,"selected":2})", R"({"host":"idle","ok":true})",
          R"({"host":"loaded","ok":true})", refresh, "{\"push\":\"if (typeof renderPropertyList",
          "{\"push\":\"if (typeof renderClassificationBlock", R"({"host":"idle","ok":true})"}},
        {"a refused command answers busy",
         {R"({"host":"select","elements":["W-1"]})", R"({"host":"refuse","commands":1})",
          R"({"id":7,"call":"GetPropertiesList"})"},
         {R"({"host":"select","ok":true,"selected":1})", R"({"host":"refuse","ok":true,"commands":1})",
          R"({"id":7,"reply":"{\"status\":\"busy\")"}},
        {"the user resizes; the page collapses the palette",
         {R"({"host":"size","width":200,"height":300})", R"({"id":2,"call":"SetPaletteCollapsed","arg":"1|150"})"},
         {R"({"size":[200,300]})", R"({"host":"size","ok":true,"width":200,"height":300})", R"({"size":[30,300]})",
          R"({"id":2,"reply":true})"}},
        {"palette messages and failing host calls",
         {R"({"host":"message","id":7})", R"({"host":"fail","call":"ACAPI_Element_Get","nth":2})",
          R"({"host":"fail","call":"ACAPI_Element_Get","nth":1,"code":-2130313112})"},
         {R"({"host":"message","ok":true,"id":7,"result":0,"visible":true})",
          R"({"host":"fail","ok":true,"call":"ACAPI_Element_Get","nth":2,"code":-2130313215})",
          R"({"host":"fail","ok":true,"call":"ACAPI_Element_Get","nth":1,"code":-2130313112})"}},
        {"what cannot be done is acknowledged as not done",
         {R"({"host":"select","elements":["W-1","NO-SUCH"]})", R"({"id":3,"call":"NoSuchFunction"})"},
         {R"({"host":"select","ok":false,"error":"no element with ID or GUID \"NO-SUCH\""})",
          R"({"id":3,"error":"the page's ACAPI object has no function NoSuchFunction"})"}},
        // A malformed line gets one error and the next line is still answered.
        {"malformed lines",
         {"nonsense", "", "[1]", R"({"call":"GetSelectionInfo"})", R"({"id":[1],"call":"GetSelectionInfo"})",
          R"({"id":1,"call":"GetSelectionInfo","extra":1})", R"({"host":"jump"})",
          R"({"host":"size","width":-1,"height":2})", R"({"host":"message","id":8})", R"({"host":"select"})",
          R"({"host":"fail","call":"","nth":1})", R"({"host":"idle","now":true})", "{\"id\":1,\"call\":\"\xff\"}",
          std::string(300, '[') + std::string(300, ']'), R"({"host":"message","id":7})"},
         {R"({"error":"not JSON: )", R"({"error":"not JSON: )", R"({"error":"a line must be a JSON object"})",
          R"({"error":"a line needs \"id\" and \"call\", or \"host\""})",
          R"({"error":"\"id\" must be a number or a text"})", R"({"id":1,"error":"unknown member \"extra\""})",
          R"({"error":"unknown host action \"jump\""})",
          R"({"error":"\"width\" must be an integer from 0 to 32767"})",
          R"({"error":"\"id\" must be an integer from 1 to 7"})", R"({"error":"\"elements\" must be a list)",
          R"({"error":"\"call\" must be the name of a host call"})", R"({"error":"unknown member \"now\""})",
          R"({"error":"not JSON: Invalid encoding)", R"({"error":"nested deeper than 256 levels"})",
          R"({"host":"message","ok":true,"id":7,"result":0,"visible":true})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new runner process and folder, so selections, refusals and planned
        // failures do not carry over to the next case.
        const Bridged b = RunBridge({}, c.input);
        // Rejected lines do not change the exit code: it is 0 for the malformed case too.
        EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
        // Fatal, because the loop below indexes both lists by the expected count. It also catches
        // surplus lines, which comparing beginnings would miss. A failure here ends the test, so
        // later cases are not run.
        ASSERT_EQ(b.lines.size(), c.output.size()) << b.run.out;
        for (std::size_t i = 0; i < c.output.size(); ++i)
            EXPECT_EQ(b.lines[i].rfind(c.output[i], 0), 0u) << "line " << i << ": " << b.lines[i];
    }
}

// The palette as the actions left it is not toggled shut; "state" shows it, the settings the
// page changed and the values the actions changed.
TEST(Bridge, StateShowsPaletteSettingsAndChanges)
{
    // The state is asked for last, so it includes the setting that the call before it has changed.
    const Bridged b = RunBridge({"--menu", "18", "--edit", "W-1", "Общие/Число=8"},
                                {R"({"id":1,"call":"EnableCatchSelectionChanges"})", R"({"host":"state"})"});
    EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
    // One reply to the call and one to the state request. The second is parsed below.
    ASSERT_EQ(b.lines.size(), 2u) << b.run.out;
    rapidjson::Document state;
    state.Parse(b.lines[1].c_str());
    // Looking up a member with [] on a value that is not an object trips an assertion inside
    // rapidjson, so the type is checked first, here and for the settings.
    ASSERT_TRUE(state.IsObject()) << b.lines[1];
    EXPECT_TRUE(state["ok"].GetBool());
    EXPECT_TRUE(state["palette"]["visible"].GetBool());
    // No "loaded" line was sent, so the page's load is still outstanding although the palette is
    // visible.
    EXPECT_TRUE(state["palette"]["loadPending"].GetBool());
    ASSERT_TRUE(state["settings"].IsObject()) << b.lines[1];
    EXPECT_TRUE(state["settings"]["showpalette"].GetBool());
    EXPECT_TRUE(state["settings"]["catchSelectionChanges"].GetBool());
    ASSERT_TRUE(state["changes"].IsArray());
    // Fatal, because element 0 is read next. The single --edit of one value on one wall gives one
    // summary line, with one element and one value changed.
    ASSERT_EQ(state["changes"].Size(), 1u) << b.lines[1];
    EXPECT_STREQ(state["changes"][0].GetString(), "Wall: elements 1 changed, 0 added, 0 removed; values 1 changed, 0 added, 0 removed");
}

}  // namespace
