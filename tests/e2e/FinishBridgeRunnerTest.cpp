// The finishing palette in the runner's bridge mode, as the browser tests drive its page: opened as
// "Configure" opens it, its calls answered with their progress pushes first, and the file sandbox
// changed behind the page's back.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

// What one bridge run leaves for the checks. The folder outlives RunBridge, so a test can still
// read out.json and the sandbox files after the runner has ended.
struct Bridged {
    RunResult run;
    std::vector<std::string> lines;  // every line of standard output
    std::string folder;
    std::string files;  // the file root
};

// The fixture in bridge mode with the actions before it and the lines as its input; PREPARE may
// lay files in the file root first.
Bridged RunBridge(const std::vector<std::string>& actions, const std::vector<std::string>& input,
                  const std::string& name = "finish", const std::function<void(const std::string&)>& prepare = {})
{
    Bridged b;
    b.folder = TestHost::MakeTempDir();
    b.files = b.folder + "/files";
    // The runner refuses a --file-root that does not exist, so the folder is made before the
    // start, and before prepare lays files in it.
    std::filesystem::create_directories(b.files);
    // The default argument is an empty std::function, which tests as false; calling it would
    // throw.
    if (prepare) prepare(b.files);
    std::vector<std::string> args = {TestHost::FixturePath("finish_page.json"), "--user-folder", b.folder,
                                     "--file-root", b.files, "--out", b.folder + "/out.json"};
    args.insert(args.end(), actions.begin(), actions.end());
    // --bridge follows the actions, so a palette that they open is already there when the bridge
    // starts.
    args.insert(args.end(), {"--bridge", name});
    std::string text;
    // The bridge takes one request per line, so an input text must not hold a raw line break
    // itself.
    for (const std::string& line : input) text += line + "\n";
    b.run = TestHost::RunQuillmarkWithInput(args, text);
    std::size_t start = 0;
    // Splits at line breaks without adding an empty line after the last one: "a\nb\n" gives two
    // lines. A last line without its break is kept as well.
    while (start < b.run.out.size()) {
        const std::size_t end = b.run.out.find('\n', start);
        b.lines.push_back(b.run.out.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Standard output belongs to the protocol: each line must be a JSON object by itself, so a
    // stray report line among the answers fails whichever test made the run.
    for (const std::string& line : b.lines) {
        rapidjson::Document d;
        d.Parse(line.c_str(), line.size());
        EXPECT_TRUE(!d.HasParseError() && d.IsObject()) << line;
    }
    return b;
}

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Compared with the whole second output line, so the order of the names counts as well as their
// presence. The adjacent raw strings join into one line without breaks.
const char* const Functions =
    R"({"functions":["GetFinishProperties","GetFinishZoneInventory","CheckFinishFavorites",)"
    R"("CreateMissingFinishFavorites","ApplyFinishDescriptions","GetFinishOptions","GetFinishProfiles",)"
    R"("OpenFinishProfile","GetFinishState","SaveFinishType","SaveFinishProfile","AddFinishType",)"
    R"("DeleteFinishType","UpdateFinishZones","UpdateAllFinishZones"]})";

// A profile with the kitchen's type, as the page's argument and as a file's text.
const char* const KitchenType =
    R"({"id":"kitchen-1","name":"Кухня","ceiling":{"type":"qlmrk ceil","plinth":"Карниз","heightMm":2600,)"
    R"("byZoneHeight":false},"aboveCeiling":{"type":"Краска"},"floor":{"type":"qlmrk floor","plinth":"Плинтус"},)"
    R"("walls":{"finish":"Штукатурка"},"columns":{"sameAsWalls":true,"finish":null},)"
    R"("wallBottom":{"finish":"Плитка","heightMm":900}})";

// Makes a JSON string by escaping quotes and backslashes only: {"id":1} becomes "{\"id\":1}".
// Control characters such as a line break pass through unescaped, so the text must not contain
// them; UTF-8 letters need no change.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The profile file written as another program would; TAIL changes its bytes, not its meaning.
std::string WriteProfileLine(const std::string& tail = "")
{
    // KitchenType goes in as plain JSON, an element of the types array; the finished profile is
    // then quoted once as the text of the file action. A tail of one space changes the file's
    // bytes but still parses to the same profile.
    const std::string profile = std::string(R"({"format":"QuillmarkFinishProfiles","version":1,"types":[)") +
                                KitchenType + "]}" + tail;
    return R"({"host":"file","path":"C:\\Profiles\\p.json","text":)" + Quoted(profile) + "}";
}

// The argument is JSON text inside a JSON string, so a backslash of the path is escaped twice:
// four here, two after the outer parse, one in the folder name C:\Profiles. With create false the
// file has to be there already, so WriteProfileLine comes first in the input.
const char* const OpenProfileLine =
    R"({"id":1,"call":"OpenFinishProfile",)"
    R"("arg":"{\"folder\":\"C:\\\\Profiles\",\"name\":\"p.json\",\"create\":false}"})";

// Either name opens the palette as "Configure" does; the actions' own opening is not repeated.
TEST(FinishBridge, OpensAsConfigureAndAnswersTheFifteenFunctions)
{
    struct Case {
        const char* name;
        std::vector<std::string> actions;
    };
    // The third case opens the palette through the menu before the bridge starts; the first two
    // leave the opening to the bridge.
    const Case cases[] = {
        {"finish", {}},
        {"finishing", {}},
        {"finish", {"--answer", "1", "--menu", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.actions.empty() ? "" : " after the actions opened it"));
        const Bridged b = RunBridge(c.actions, {R"({"id":1,"call":"CheckFinishFavorites"})", R"({"host":"state"})"},
                                    c.name);
        EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
        // The page line and the function list come first, then one line for each of the two
        // inputs. Answers therefore start at index 2, which the other tests build on.
        ASSERT_EQ(b.lines.size(), 4u) << b.run.out;
        EXPECT_TRUE(StartsWith(b.lines[0], R"({"page":")")) << b.lines[0];
        EXPECT_EQ(b.lines[1], Functions);
        // Three of the ten recommended favourites are in the fixture.
        EXPECT_TRUE(StartsWith(b.lines[2], R"({"id":1,"reply":"{\"success\":true,\"items\":[)")) << b.lines[2];
        // The reply is JSON text inside a string, so the searched quotes carry their backslashes.
        EXPECT_EQ(Count(b.lines[2], R"(\"found\":true)"), 3u) << b.lines[2];
        EXPECT_NE(b.lines[3].find(R"("palette":{"visible":true,)"), std::string::npos) << b.lines[3];
        // One dialog line in each case shows that the palette opened once, also where the menu had
        // opened it before the bridge did.
        EXPECT_EQ(Count(b.run.err, "dialog: "), 1u) << b.run.err;
    }
}

// The page sees the update's progress while it waits: every push of the call comes before its reply.
TEST(FinishBridge, ProgressPushesComeBeforeTheReply)
{
    // The profile is written and opened first, because the update works from the types of the open
    // profile. The lines are then the page, the functions, the file answer, the open reply, the
    // pushes, and the update's reply at the end.
    const Bridged b =
        RunBridge({}, {WriteProfileLine(), OpenProfileLine, R"({"id":2,"call":"UpdateAllFinishZones"})"});
    EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
    ASSERT_GE(b.lines.size(), 5u) << b.run.out;
    EXPECT_TRUE(StartsWith(b.lines[2], R"({"host":"file","ok":true,"path":"C:\\Profiles\\p.json","bytes":)"))
        << b.lines[2];
    EXPECT_TRUE(StartsWith(b.lines[3], R"({"id":1,"reply":"{\"success\":true,\"storageReady\":true,)")) << b.lines[3];
    // The counts of the reply add up: 3 matched zones are 2 updated, 0 unchanged and 1 locked.
    const std::string& reply = b.lines.back();
    EXPECT_TRUE(StartsWith(reply, R"({"id":2,"reply":"{\"success\":true,\"results\":[{\"id\":\"kitchen-1\",)"
                                  R"(\"matched\":3,\"updated\":2,\"unchanged\":0,\"locked\":1,)"))
        << reply;
    std::vector<std::string> stages;
    // Starts after the open reply at index 3 and stops before the last line, which is the update's
    // own reply. A line in between that is not a progress push fails the test.
    for (std::size_t i = 4; i + 1 < b.lines.size(); ++i) {
        ASSERT_TRUE(StartsWith(b.lines[i], R"({"push":"if (typeof window.setFinishUpdateProgress)")) << b.lines[i];
        // 12 is the length of the searched text with its backslashes, so the position lands on the
        // first letter of the stage name. The name ends at the next backslash, the one that
        // escapes its closing quote.
        const std::size_t at = b.lines[i].find(R"(\"stage\":\")") + 12;
        const std::string stage = b.lines[i].substr(at, b.lines[i].find('\\', at) - at);
        // Pushes in a row with the same stage fold into one entry: read, read, scan gives read,
        // scan. A stage that came back later would be added again and break the expected order.
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"read", "scan", "prepare", "write", "verify", "finalize"}));
    // The zones were written for good: the project written at the end holds the new ceiling height.
    const std::string project = TestHost::ReadFile(b.folder + "/out.json");
    // The type's 2600 mm is stored as 2.6, once for each of the two updated zones; the locked one
    // does not get it. The line break in the searched text keeps a longer number such as 2.65 from
    // counting.
    EXPECT_EQ(Count(project, "\"value\": 2.6\n"), 2u) << project;
}

// A profile changed on disk after the page opened it: the page's save meets the conflict.
TEST(FinishBridge, AFileChangedBehindThePageMakesItsSaveConflict)
{
    // The second write adds a space after the JSON, so the types stay the same and only the file
    // differs from what the page opened. The save must be refused all the same, or it would
    // overwrite another program's change.
    const Bridged b = RunBridge({}, {WriteProfileLine(), OpenProfileLine, WriteProfileLine(" "),
                                     R"({"id":2,"call":"SaveFinishType","arg":)" + Quoted(KitchenType) + "}"});
    EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
    // Two opening lines and one answer for each of the four inputs; the refused save sends no
    // push.
    ASSERT_EQ(b.lines.size(), 6u) << b.run.out;
    EXPECT_EQ(b.lines[5], R"({"id":2,"reply":"{\"success\":false,\"stage\":\"conflict\",\"errorCode\":-2130313215}"})");
}

TEST(FinishBridge, FileActionWritesAndRemovesOnlyInsideTheSandbox)
{
    struct Case {
        std::string input;
        std::string output;
    };
    // The cases run in order in one session and build on each other: b.json is written, deleted,
    // and then missing for the second delete. Sizes are in UTF-8 bytes, so the five Cyrillic
    // letters of the first text make 10. A malformed request gets a bare error, while a
    // well-formed one that cannot be done gets "ok":false with the path. "delete":false counts as
    // no delete, so the text is still required.
    const std::vector<Case> cases = {
        {R"({"host":"file","path":"C:\\Profiles\\New\\a.json","text":"Кухня"})",
         R"({"host":"file","ok":true,"path":"C:\\Profiles\\New\\a.json","bytes":10})"},
        // Drive letters and names in any case reach the same file.
        {R"({"host":"file","path":"c:/profiles/new/A.JSON","text":"{}"})",
         R"({"host":"file","ok":true,"path":"c:/profiles/new/A.JSON","bytes":2})"},
        {R"({"host":"file","path":"C:\\Profiles\\New\\b.json","text":""})",
         R"({"host":"file","ok":true,"path":"C:\\Profiles\\New\\b.json","bytes":0})"},
        {R"({"host":"file","path":"C:\\Profiles\\New\\b.json","delete":true})",
         R"({"host":"file","ok":true,"path":"C:\\Profiles\\New\\b.json","deleted":true})"},
        {R"({"host":"file","path":"C:\\Profiles\\New\\b.json","delete":true})",
         R"({"host":"file","ok":false,"error":"\"C:\\Profiles\\New\\b.json\" does not exist"})"},
        {R"({"host":"file","path":"C:\\Profiles","text":"x"})",
         R"({"host":"file","ok":false,"error":"\"C:\\Profiles\" is a folder"})"},
        {R"({"host":"file","path":"C:\\Link\\x.json","text":"x"})",
         R"({"host":"file","ok":false,"error":"\"C:\\Link\\x.json\" is not a file path in the sandbox"})"},
        {R"({"host":"file","path":"C:\\escape.json","text":"x"})",
         R"({"host":"file","ok":false,"error":"\"C:\\escape.json\" is a link"})"},
        {R"({"host":"file","path":"C:\\..\\out.json","text":"x"})",
         R"({"host":"file","ok":false,"error":"\"C:\\..\\out.json\" is not a file path in the sandbox"})"},
        {R"({"host":"file","path":"/tmp/out.json","text":"x"})",
         R"({"host":"file","ok":false,"error":"\"/tmp/out.json\" is not a file path in the sandbox"})"},
        {R"({"host":"file","path":"out.json","delete":true})",
         R"({"host":"file","ok":false,"error":"\"out.json\" is not a file path in the sandbox"})"},
        {R"({"host":"file","path":"C:\\a.json"})", R"({"error":"\"text\" must be a text"})"},
        {R"({"host":"file","path":"C:\\a.json","text":"x","delete":true})",
         R"({"error":"\"text\" and \"delete\" cannot go together"})"},
        {R"({"host":"file","path":"C:\\a.json","delete":1})", R"({"error":"\"delete\" must be true or false"})"},
        {R"({"host":"file","path":1,"text":"x"})", R"({"error":"\"path\" must be a text"})"},
        {R"({"host":"file","path":"C:\\a.json","text":"x","mode":"append"})", R"({"error":"unknown member \"mode\""})"},
        {R"({"host":"file","path":"C:\\a.json","delete":false})", R"({"error":"\"text\" must be a text"})"},
    };
    // A folder apart from the sandbox that both links point into, so a write that followed one of
    // them would leave a file here.
    const std::string outside = TestHost::MakeTempDir();
    std::vector<std::string> input;
    for (const Case& c : cases) input.push_back(c.input);
    // Links planted in the sandbox: one on the way, one as the file itself.
    const Bridged b = RunBridge({}, input, "finish", [&](const std::string& files) {
        // Drive C: of the sandbox is the folder C under the file root, so C:\Link and
        // C:\escape.json name the links made below.
        std::filesystem::create_directories(files + "/C/Profiles");
        std::filesystem::create_directory_symlink(outside, files + "/C/Link");
        // The target does not exist, so the link dangles; a write through it would create
        // escaped.json outside.
        std::filesystem::create_symlink(outside + "/escaped.json", files + "/C/escape.json");
    });
    EXPECT_EQ(b.run.exitCode, 0) << b.run.err;
    const std::vector<std::string>& lines = b.lines;
    // One answer per case after the two opening lines, also for the malformed requests: an error
    // does not end the session.
    ASSERT_EQ(lines.size(), cases.size() + 2) << b.run.out;
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i + 2], cases[i].output) << cases[i].input;
    // The second case wrote "{}" under a path in another case and with forward slashes; finding it
    // here shows that it replaced the first file and did not make another beside it.
    EXPECT_EQ(TestHost::ReadFile(b.files + "/C/Profiles/New/a.json"), "{}");
    EXPECT_FALSE(TestHost::FileExists(b.files + "/C/Profiles/New/b.json"));
    // The answers alone could claim a refusal, so the disk is checked too: neither link led to a
    // file outside.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

}  // namespace
