// Linked elements as a user runs them: linking the selection to a clicked parent, and selecting
// linked elements on another story through the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

// Each test runs a menu command on a links fixture through TestHost::RunAndWrite, then looks for
// fragments in the project text it returns and in the output streams kept in result. The exit code
// is asserted before those fragments, so a failed run shows its error text instead of a list of
// missing pieces. The undo test goes further and compares two whole written projects.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LinkedElementsRunner, ClickedParentIsLinkedAndUndone)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string fixture = TestHost::FixturePath("links_set.json");
    TestHost::RunResult result;
    const std::string linked =
        TestHost::RunAndWrite(fixture, dir, {"--select", "FREE,HALF", "--point", "10,10", "--menu", "14"}, &result);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Has(result.out, "Set SubElement:  0.000 s")) << result.out;
    EXPECT_TRUE(Has(linked, "\"L/Parent\": \"A0000000-0000-4000-8000-000000000001\"")) << linked;
    EXPECT_TRUE(Has(linked, "\"L/Parent 2\": \"A0000000-0000-4000-8000-000000000001\"")) << linked;

    // The synchronisation of the selection that follows finds nothing more to write.
    const std::string undone = TestHost::RunAndWrite(
        fixture, dir, {"--select", "FREE,HALF", "--point", "10,10", "--menu", "14", "--undo"}, &result);
    // The whole stream is compared, so one more line of any kind, or a second undone step, fails
    // here.
    EXPECT_EQ(result.err, "undo: SetSubelement\n");
    // The baseline has the same selection but no command, so a difference can only come from what
    // the undo left behind.
    const std::string untouched = TestHost::RunAndWrite(fixture, dir, {"--select", "FREE,HALF"}, &result);
    EXPECT_EQ(undone, untouched);
}

TEST(LinkedElementsRunner, DialogGoesToTheLinkedElementsStory)
{
    const std::string dir = TestHost::MakeTempDir();
    TestHost::RunResult result;
    TestHost::RunAndWrite(TestHost::FixturePath("links_show.json"), dir,
                          {"--select", "PAR", "--dialog", "click 2", "--menu", "Select linked elements"}, &result);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Has(result.out, "Diff floor: 1")) << result.out;
    for (const char* cause : {"Layer", "Renovation", "StructureDisplay"})
        EXPECT_TRUE(Has(result.out, std::string("Element hide by ") + cause)) << result.out;
    // One text with its line breaks pins three neighbouring lines and their order.
    EXPECT_TRUE(Has(result.err, "view: database FloorPlan\nview: story 1\nview: command DOOM\n")) << result.err;
}

}  // namespace
