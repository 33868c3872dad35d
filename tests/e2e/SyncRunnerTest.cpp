// "Sync all" and "Sync the selections" as a user runs them: what changes in the project, what
// the report says, cancelling, and undoing the step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

class SyncRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Runs the actions on the fixture and returns the project written after them.
    std::string Run(const std::vector<std::string>& actions, const char* fixture = "sync_engine.json")
    {
        const std::string written = TestHost::RunAndWrite(TestHost::FixturePath(fixture), dir, actions, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::string dir;
    RunResult last;
};

// Track on: once the project is open, the user's edit of A reaches B and C at once.
TEST_F(SyncRunner, EditedValueIsFollowedWhileTracking)
{
    const std::string written = Run({"--event", "4", "--edit", "W-1", "S/A=edited"});
    EXPECT_TRUE(Has(written, "\"S/B\": \"edited\"")) << written;
    EXPECT_TRUE(Has(written, "\"S/C\": \"edited\"")) << written;

    struct Case {
        const char* element;
        const char* assignment;
    };
    const Case bad[] = {{"W-9", "S/A=x"}, {"W-1", "S/Missing=x"}, {"W-1", "S/Sync_flag=maybe"}, {"W-1", "S/A"}};
    for (const Case& c : bad) {
        const RunResult result = RunQuillmark({TestHost::FixturePath("sync_engine.json"), "--user-folder", dir,
                                               "--edit", c.element, c.assignment});
        EXPECT_EQ(result.exitCode, 2) << c.assignment;
        // A missing element is found out when the edit runs, the rest before the add-on starts.
        EXPECT_EQ(result.out.empty(), std::string(c.element) != "W-9") << c.assignment;
    }
}

TEST_F(SyncRunner, SyncTheSelectionsFollowsChainedRulesInOneStep)
{
    const std::string before = Run({"--select", "W-2"});
    const std::string after = Run({"--select", "W-2", "--menu", "Sync the selections"});
    EXPECT_TRUE(Has(last.out, "SyncSelected - read: Reading data from 1 elements 1 qty 0.000 s")) << last.out;
    EXPECT_TRUE(Has(last.out, "SyncSelected - write: Writing data to 1 elements :  0.000 s")) << last.out;
    // B takes A, and C takes the new B in the same run.
    EXPECT_TRUE(Has(after, "\"S/B\": \"a2\"")) << after;
    EXPECT_TRUE(Has(after, "\"S/C\": \"a2\"")) << after;
    EXPECT_FALSE(Has(after, "\"old\""));

    const std::string undone = Run({"--select", "W-2", "--menu", "Sync the selections", "--undo"});
    EXPECT_TRUE(undone == before) << undone;
}

TEST_F(SyncRunner, SectionElementIsSynchronisedAsItsWall)
{
    const std::string after = Run({"--select", "SE-1", "--menu", "Sync the selections"});
    EXPECT_TRUE(Has(last.out, "Writing data to 1 elements")) << last.out;
    EXPECT_TRUE(Has(after, "\"S/C\": \"a1\"")) << after;
    EXPECT_FALSE(Has(after, "\"a2\", \"S/C\""));
}

TEST_F(SyncRunner, SyncAllWritesEveryFamilyAndUndoRestoresTheProject)
{
    const std::string before = Run({});
    const std::string after = Run({"--menu", "Sync all"});
    EXPECT_TRUE(Has(last.out, "SyncByType: Wall 3 qty 0.000 s")) << last.out;
    EXPECT_TRUE(Has(last.out, "SyncAll - read:  0.000 s")) << last.out;
    EXPECT_TRUE(Has(last.out, "SyncAll - write: Writing data to 3 elements :  0.000 s")) << last.out;
    EXPECT_TRUE(Has(after, "\"S/C\": \"a1\""));
    EXPECT_TRUE(Has(after, "\"S/C\": \"a3\""));

    // The pass over the reclassified wall is a step of its own.
    const std::string oneUndone = Run({"--menu", "Sync all", "--undo"});
    EXPECT_TRUE(Has(oneUndone, "\"C\": \"Done\""));
    EXPECT_FALSE(Has(oneUndone, "S/Extra"));
    const std::string undone = Run({"--menu", "Sync all", "--undo", "--undo"});
    EXPECT_TRUE(undone == before) << undone;
}

TEST_F(SyncRunner, ClassificationChangeIsSynchronisedOnceMore)
{
    // W-3 asks for the item "Done", which brings the property "Extra" that only a second pass fills.
    const std::string all = Run({"--menu", "Sync all"});
    EXPECT_TRUE(Has(last.out, "SyncSelected - read: Reading data from 1 elements")) << last.out;
    EXPECT_TRUE(Has(all, "\"S/Extra\": \"a3\"")) << all;

    const std::string selection = Run({"--select", "W-3", "--menu", "Sync the selections"});
    EXPECT_TRUE(Has(selection, "\"S/Extra\": \"a3\"")) << selection;
    // The second pass finds nothing more to do, and no third follows.
    std::string::size_type reads = 0;
    for (std::string::size_type at = 0; (at = last.out.find("SyncSelected - read", at)) != std::string::npos; ++at)
        ++reads;
    EXPECT_EQ(reads, 2u) << last.out;
}

TEST_F(SyncRunner, SyncAllWithEveryFamilyOffHasNothingToWrite)
{
    TestHost::WriteFile(dir + "/QuillmarkAddonConfig.json",
                        R"({"version": 7, "wallS": false, "widoS": false, "objS": false, "cwallS": false})");
    const std::string before = Run({});
    const std::string after = Run({"--menu", "Sync all"});
    EXPECT_TRUE(Has(last.out, "SyncAll - read:  0.000 s \n")) << last.out;
    EXPECT_TRUE(Has(last.out, "SyncAll - write: No data to write  \n")) << last.out;
    EXPECT_FALSE(Has(last.out, "SyncByType"));
    EXPECT_TRUE(after == before) << after;
}

TEST_F(SyncRunner, CancellingSyncTheSelectionsChangesNothing)
{
    const std::string before = Run({"--select", "W-1,W-2"});
    const std::string after = Run({"--select", "W-1,W-2", "--cancel-after", "0", "--menu", "Sync the selections"});
    EXPECT_TRUE(after == before) << after;
    EXPECT_FALSE(Has(last.out, "SyncSelected"));
}

TEST_F(SyncRunner, CancellingSyncAllStillWritesWhatWasRead)
{
    // The first phase is the wall list's; the cancel comes after its first element.
    const std::string after = Run({"--cancel-after", "0", "--menu", "Sync all"});
    EXPECT_FALSE(Has(last.out, "SyncByType")) << last.out;
    EXPECT_TRUE(Has(last.out, "SyncAll - write: Writing data to 1 elements")) << last.out;
    EXPECT_TRUE(Has(after, "\"S/C\": \"a1\"")) << after;
    EXPECT_FALSE(Has(after, "\"S/C\": \"a3\""));
}

}  // namespace

// Expressions alone keep their format (the default or the one written); text templates keep
// their words and gain none.
TEST_F(SyncRunner, QuotedFormulaSourcesAreWritten)
{
    const std::string written = Run({"--menu", "Sync all"}, "sync_formula.json");
    for (const char* value : {"\"S/Double\": 9.0,", "\"S/Label\": \"13,5\"", "\"S/Count\": \"4 шт\"",
                              "\"S/Wide\": \"Ширина 450 мм\"", "\"S/Framed\": \"x3y\"", "\"S/Metres\": \"0,45 м\""})
        EXPECT_TRUE(Has(written, value)) << value << "\n" << written;
}

// Loaded into an open project with Track on: the very first edit, before any command or project
// event filled the cache, reaches its targets.
TEST_F(SyncRunner, FirstEditBeforeAnyRefreshIsFollowed)
{
    const std::string written = Run({"--edit", "W-1", "S/A=edited"});
    EXPECT_TRUE(Has(written, "\"S/B\": \"edited\"")) << written;
    EXPECT_TRUE(Has(written, "\"S/C\": \"edited\"")) << written;
    EXPECT_FALSE(Has(last.out, " err ")) << last.out;
}

// The window is a related element of its wall in "Sync all"; its own "from_sub" rule still reads
// its zone, as when the window itself is selected.
TEST_F(SyncRunner, RelatedElementKeepsItsOwnSubElementRules)
{
    const std::vector<std::vector<std::string>> paths = {
        {"--menu", "Sync all"},
        {"--select", "WI-1", "--menu", "Sync the selections"},
        {"--select", "W-1", "--menu", "Sync the selections"},
    };
    for (const auto& actions : paths) {
        SCOPED_TRACE(actions.back() + " " + actions[1]);
        const std::string written = Run(actions, "sync_subelements.json");
        EXPECT_TRUE(Has(written, "\"S/Room\": \"Kitchen\"")) << written;
    }
}

// A second run over an unchanged project changes nothing: a project-information target shared by
// two walls keeps the first wall's value, so does a wall's property two objects write through
// their links, and a dimension marked by "checkcustom" keeps its pen.
TEST_F(SyncRunner, SecondSyncAllChangesNothing)
{
    struct Case {
        const char* fixture;
        const char* afterFirst;
    };
    const Case cases[] = {
        {"sync_shared_info.json", "\"value\": \"n1\""},
        {"dim_checkcustom.json", "\"pen\": 3"},
        {"sync_shared_target.json", "\"S/Child note\": \"n1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string once = Run({"--menu", "Sync all"}, c.fixture);
        EXPECT_TRUE(Has(once, c.afterFirst)) << once;
        EXPECT_EQ(Run({"--menu", "Sync all", "--menu", "Sync all"}, c.fixture), once);
        EXPECT_EQ(Run({"--menu", "Sync all", "--menu", "Sync all", "--menu", "Sync all"}, c.fixture), once);
    }
}

// Rules feeding each other settle in one run however long the chain: door 0 goes GDL B -> H ->
// X -> ID, door 1 GDL B -> H -> M -> N -> ID. Two properties of the wall read each other: their
// rules stop and say so once.
TEST_F(SyncRunner, ChainsOfRulesSettleInOneSyncAll)
{
    const std::string once = Run({"--menu", "Sync all"}, "sync_chains.json");
    for (const char* part : {"\"id\": \"2,1\"", "\"G/X\": \"2,1\"", "\"id\": \"3,4\"", "\"G/N\": \"3,4\""})
        EXPECT_TRUE(Has(once, part)) << part << "\n" << once;
    const std::string cycle = "SyncData: Rules feed each other in a cycle and do not settle: ";
    std::string::size_type lines = 0;
    for (std::string::size_type at = 0; (at = last.out.find(cycle, at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << last.out;
    EXPECT_TRUE(Has(last.out, "{@property:g/q} => {@property:g/p} GUID element: ")) << last.out;
    EXPECT_TRUE(Has(last.out, " ID:W\n")) << last.out;

    // A second run, "Sync all" (which may leave settled elements out) or one over the doors
    // themselves, leaves the chains as they are; only the wall's cycle goes on turning.
    const std::string twice = Run({"--menu", "Sync all", "--menu", "Sync all"}, "sync_chains.json");
    EXPECT_TRUE(Has(last.out, "SyncAll - write: Writing data to 1 elements")) << last.out;
    for (const char* part : {"\"id\": \"2,1\"", "\"id\": \"3,4\""}) EXPECT_TRUE(Has(twice, part)) << twice;
    Run({"--menu", "Sync all", "--select", "5C000000-0000-4000-8000-000000000001,5C000000-0000-4000-8000-000000000002",
         "--menu", "Sync the selections"},
        "sync_chains.json");
    EXPECT_TRUE(Has(last.out, "SyncSelected - write: No data to write")) << last.out;

    Run({"--lang", "RUS", "--menu", "Sync all"}, "sync_chains.json");
    EXPECT_TRUE(Has(last.out, "SyncData: Правила замкнуты в цикл и не сходятся: {@property:g/q} => {@property:g/p}"))
        << last.out;
}

// Project information is written inside the command's step: one undo takes it back.
TEST_F(SyncRunner, UndoRestoresProjectInformation)
{
    struct Case {
        const char* fixture;
        std::vector<std::string> selection;
        std::vector<std::string> command;
        const char* written;
    };
    const Case cases[] = {
        {"sum_info.json", {"--select", "W-1,W-2"}, {"--answer", "1", "--menu", "Sum the selections"}, "\"value\": \"3"},
        {"sync_shared_info.json", {}, {"--menu", "Sync all"}, "\"value\": \"n1\""},
        {"sync_shared_info.json", {"--select", "W-1"}, {"--menu", "Sync the selections"}, "\"value\": \"n1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + (" " + c.command.back()));
        const std::string before = Run(c.selection, c.fixture);
        std::vector<std::string> actions = c.selection;
        actions.insert(actions.end(), c.command.begin(), c.command.end());
        EXPECT_TRUE(Has(Run(actions, c.fixture), c.written)) << last.out;
        actions.push_back("--undo");
        EXPECT_EQ(Run(actions, c.fixture), before) << last.out;
    }
}
