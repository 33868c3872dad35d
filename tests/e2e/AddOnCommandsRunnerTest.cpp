// Add-on commands as a user's script sends them through the runner: what the replies say and
// what reaches the written project.
#include <gtest/gtest.h>

#include <string>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

// A plain substring search, so case, spacing and member order in the expected part must match the
// output exactly.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AddOnCommandsRunner, NewRootItemIsInTheReplyAndInTheWrittenProject)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::RunResult run;
    const std::string project = TestHost::RunAndWrite(
        TestHost::FixturePath("addon_commands.json"), dir,
        {"--command", "CreateClassificationItem",
         R"({"systemGuid": "5C000000-0000-4000-8000-000000000001", "parentItemGuid": "", "itemId": "R",
             "itemName": "Root", "itemDescription": "made by a script"})"},
        &run);
    // Fatal, because the checks below read the output of a successful run. The runner's error text
    // is shown on failure.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t at = run.out.find("{\"itemGuid\":\"");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The searched prefix is 13 characters long, and a GUID in text form has 36: 32 hex digits and
    // four hyphens.
    const std::string guid = run.out.substr(at + 13, 36);
    // The GUID is taken from the reply, so this ties the reply to the written item. The project
    // puts a space after the colon, the reply does not.
    EXPECT_TRUE(Has(project, "\"guid\": \"" + guid + "\"")) << project;
    EXPECT_TRUE(Has(project, "\"made by a script\"")) << project;
}

TEST(AddOnCommandsRunner, UndoRestoresTheDescription)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::RunResult run;
    const std::string changed = TestHost::RunAndWrite(
        TestHost::FixturePath("addon_commands.json"), dir,
        {"--command", "SetPropertyDescription", R"({"name": "Walls/Finish", "description": "Sync_from{Property:Walls/Src}"})"},
        &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Matches the reply's compact form, with "changed" directly before "description".
    EXPECT_TRUE(Has(run.out, R"("changed":true,"description":"Sync_from{Property:Walls/Src}")")) << run.out;
    EXPECT_TRUE(Has(changed, "Sync_from{Property:Walls/Src}")) << changed;

    // This run starts from the fixture again, not from the project written above: it makes the
    // same change and takes it back within one run.
    const std::string undone = TestHost::RunAndWrite(
        TestHost::FixturePath("addon_commands.json"), dir,
        {"--command", "SetPropertyDescription", R"({"name": "Walls/Finish", "description": "Sync_from{Property:Walls/Src}"})",
         "--undo"},
        &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "undo: Set property description")) << run.err;
    EXPECT_FALSE(Has(undone, "Sync_from{Property:Walls/Src}")) << undone;
    // The new text being gone would not prove a restoration, since the description could also be
    // empty. The fixture's "old" has to be back.
    EXPECT_TRUE(Has(undone, "\"description\": \"old\"")) << undone;
}

TEST(AddOnCommandsRunner, HealthNamesTheSampleProject)
{
    // No project is written here, so the runner is started directly, with a new user folder that
    // holds no settings from other tests.
    const TestHost::RunResult run =
        TestHost::RunQuillmark({TestHost::SamplePath(), "--user-folder", TestHost::MakeTempDir(), "--command", "Health"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The two literals join into one text, so the complete reply is compared, including the
    // version and the order of members.
    EXPECT_TRUE(Has(run.out, R"({"status":"ok","version":"Quillmark addon 2.01: ","addon":"Quillmark",)"
                             R"("projectName":"Sample house"})"))
        << run.out;
}

}  // namespace
