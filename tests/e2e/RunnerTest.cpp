// The quillmark command as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text) n += (c == '\n');
    return n;
}

TEST(Runner, MenuItemsByNumberAndByEnglishTextAreTheSame)
{
    const std::string folder = TestHost::MakeTempDir();
    const RunResult byNumber = RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "8"});
    const RunResult byText =
        RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "Renumber the selections"});
    // A leading zero is still decimal.
    const RunResult byPaddedNumber = RunQuillmark({"--user-folder", folder, "--lang", "RUS", "--menu", "08"});
    EXPECT_EQ(byNumber.exitCode, 0);
    EXPECT_EQ(byText.exitCode, 0);
    // What item 8 prints is pinned by the renumber_rus golden transcript.
    EXPECT_EQ(byNumber.out, byText.out);
    EXPECT_EQ(byNumber.out, byPaddedNumber.out);
}

TEST(Runner, WritesTheProjectWithOut)
{
    const std::string dir = TestHost::MakeTempDir();
    const RunResult r = RunQuillmark({TestHost::FixturePath("minimal.json"), "--user-folder", dir, "--out",
                                      dir + "/after.json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(TestHost::ReadFile(dir + "/after.json").find("\"elements\""), std::string::npos);
}

TEST(Runner, UndoWithNothingToUndoChangesNothing)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("minimal.json");
    const RunResult plain = RunQuillmark({project, "--user-folder", dir, "--out", dir + "/plain.json"});
    const RunResult undone =
        RunQuillmark({project, "--user-folder", dir, "--undo", "--undo", "--out", dir + "/undone.json"});
    EXPECT_EQ(undone.exitCode, 0);
    EXPECT_EQ(undone.err, "");
    EXPECT_EQ(undone.out, plain.out);
    EXPECT_EQ(TestHost::ReadFile(dir + "/undone.json"), TestHost::ReadFile(dir + "/plain.json"));
}

TEST(Runner, BadInputGivesOneLineAndExitCodeTwo)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::WriteFile(dir + "/broken.json", "{\"elements\": [}");
    TestHost::WriteFile(dir + "/typo.json", "{\"format\": \"quillmark-project\", \"version\": 1, \"elemnts\": []}");
    TestHost::WriteFile(dir + "/deep.json", std::string(150000, '[') + std::string(150000, ']'));
    TestHost::WriteFile(dir + "/open.json", std::string(150000, '['));
    // One argument may hold at most 128 KiB.
    const std::string deepParameters = "{\"a\":" + std::string(60000, '[') + std::string(60000, ']') + "}";
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{dir + "/broken.json"}, "broken.json"},
        {{dir + "/typo.json"}, "elemnts"},
        {{dir + "/missing.json"}, "missing.json"},
        {{dir + "/deep.json"}, "deep.json: line 1, column 257 (byte 256): Nesting deeper than 256 levels."},
        {{dir + "/open.json"}, "open.json: line 1, column 150001"},
        {{"--command", "Health", deepParameters}, "Nesting deeper than 256 levels."},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--menu", "19"}, "--menu"},
        {{"--menu", "No such item"}, "No such item"},
        {{"--wait", "soon"}, "soon"},
        {{"--point", "1;2"}, "1;2"},
        {{"--lang", "FRA"}, "FRA"},
        {{TestHost::FixturePath("minimal.json"), "--select", "NO-SUCH-ID"}, "NO-SUCH-ID"},
        {{"--command", "Health", "{not json"}, "--command"},
        {{"--command", "NoSuchCommand"}, "NoSuchCommand"},
        {{"--throw-after", "ACAPI_Element_Create"}, "--throw-after"},
        {{"--throw-after", "ACAPI_Element_Create,0"}, "ACAPI_Element_Create,0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--user-folder", dir, "--out", dir + "/written.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuillmark(args);
        SCOPED_TRACE(c.mentions);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(LineCount(r.err), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_FALSE(TestHost::FileExists(dir + "/written.json"));
    }
}

// The host refusing the undo step: the sync writes nothing.
TEST(Runner, RefusedUndoLeavesTheProjectUnchanged)
{
    const std::string folder = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("sync_engine.json");
    RunResult run;
    const std::string before = TestHost::RunAndWrite(project, folder, {"--select", "W-2"}, &run);
    const std::string refused =
        TestHost::RunAndWrite(project, folder, {"--refuse-undo", "--select", "W-2", "--menu", "Sync the selections"}, &run);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(refused, before);
    const std::string synced =
        TestHost::RunAndWrite(project, folder, {"--select", "W-2", "--menu", "Sync the selections"}, &run);
    EXPECT_NE(synced, before);
}

TEST(Runner, HelpListsEveryAction)
{
    const RunResult r = RunQuillmark({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--menu", "--answer", "--point", "--select", "--command", "--event", "--change", "--wait",
                             "--undo", "--lang", "--user-folder", "--out", "--clock", "--refuse-undo",
                             "--throw-after"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
