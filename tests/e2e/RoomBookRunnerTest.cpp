// Zone finishing as a user starts it: menu item 15 through its start dialog, and the "RoomBook"
// add-on command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

// These two lines frame a run in the report. Their presence tells whether the finishing ran, and
// their positions show that the frame opens before it closes.
const char* const StartLine = "RoomBook: ============== START ==============";
const char* const EndLine = "RoomBook: =============== END ===============";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search resumes one character after a match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each test gets its own folder, used both as the user folder and as the place of out.json. Later
// runs in a test share that file, and last keeps only the newest run's result.
class RoomBookRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // The exit code is checked with EXPECT because a GoogleTest ASSERT returns without a value and
    // cannot stand in a function that returns a string.
    std::string Run(const std::string& fixture, const std::vector<std::string>& actions)
    {
        const std::string written = TestHost::RunAndWrite(TestHost::FixturePath(fixture), dir, actions, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    std::string dir;
    RunResult last;
};

TEST_F(RoomBookRunner, MenuFifteenRunsAndRoundsOnlyWhenCreatingFinishes)
{
    struct Case {
        const char* answer;
        bool runs;
    };
    // Only answer 2 starts the finishing. Answers 0 and 1 must print no frame and no zone error,
    // yet still exit with 0, which Run checks.
    const Case cases[] = {{"0", false}, {"1", false}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string written = Run("dim_rounding.json", {"--answer", c.answer, "--menu", "15"});
        EXPECT_EQ(Has(last.out, StartLine), c.runs) << last.out;
        EXPECT_EQ(Has(last.out, EndLine), c.runs) << last.out;
        // The project has no zone: the run says so inside the frame.
        EXPECT_EQ(Has(last.out, "RoomBook err: Zones not found or all not editable"), c.runs) << last.out;
        // Without a run both searches give npos, which is not less than itself, so the order is
        // compared only where the lines exist.
        if (c.runs) {
            EXPECT_LT(last.out.find(StartLine), last.out.find(EndLine));
        }
        // D-EXACT holds the one rounded text the file has.
        EXPECT_EQ(Occurrences(written, "\"text\": \"1240\"") > 1, c.runs);
    }
}

TEST_F(RoomBookRunner, TheFinishingExampleIsUndoneStepByStepToTheByte)
{
    const std::string example = TestHost::SourcePath("examples/finishing.json");
    // The baseline comes from a run without actions, so the byte comparison is between two files
    // the runner wrote.
    const std::string before = TestHost::RunAndWrite(example, dir, {}, &last);
    std::vector<std::string> actions = {"--answer", "2", "--menu", "15"};
    const std::string finished = TestHost::RunAndWrite(example, dir, actions, &last);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;
    EXPECT_NE(finished, before);

    // Drawing first, then the links and zone results: undone in the reverse order.
    const char* const steps[] = {"undo: Write property to finishing element",
                                 "undo: Create finishing elements for the zones"};
    std::string undone;
    // Every round starts again from the example file with one more --undo: the first finishes and
    // undoes one step, the second undoes both.
    for (const char* step : steps) {
        actions.push_back("--undo");
        undone = TestHost::RunAndWrite(example, dir, actions, &last);
        ASSERT_EQ(last.exitCode, 0) << last.err;
        EXPECT_TRUE(Has(last.err, step)) << last.err;
    }
    EXPECT_EQ(undone, before);
    // The finishing leaves two undo steps, so a third --undo has nothing to take back and the
    // runner exits with 2.
    actions.push_back("--undo");
    TestHost::RunAndWrite(example, dir, actions, &last);
    EXPECT_EQ(last.exitCode, 2);
}

TEST_F(RoomBookRunner, TheCommandFinishesTheZonesItNamesWhateverIsSelected)
{
    const std::string example = TestHost::SourcePath("examples/finishing.json");
    const std::string hall = "2F000000-0000-4000-8000-000000000001";
    const std::string room = "2F000000-0000-4000-8000-000000000002";
    const std::string written = TestHost::RunAndWrite(
        example, dir, {"--select", "Z-ROOM", "--command", "RoomBook", "{\"zones\": [\"{" + hall + "}\"]}"}, &last);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    const std::string reply = last.out.substr(last.out.rfind("{\"status\""));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the hall must be the first room in the reply.
    EXPECT_EQ(reply.rfind("{\"status\":\"returned\",\"rooms\":[{\"zone_guid\":\"" + hall + "\"", 0), 0u) << reply;
    EXPECT_FALSE(Has(reply, room));
    EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;
    // The hall's zone holds its results and its finishes link to it; the other room is untouched.
    EXPECT_EQ(Occurrences(written, "\"Finishing/Wall finishes\""), 1u);
    EXPECT_GT(Occurrences(written, "\"Links/Zone\": \"" + hall + "\""), 0u);
    EXPECT_EQ(Occurrences(written, "\"Links/Zone\": \"" + room + "\""), 0u);
}

TEST_F(RoomBookRunner, MenuFifteenFinishesEveryEditableZoneOfTheExample)
{
    const std::string example = TestHost::SourcePath("examples/finishing.json");
    const std::string written = TestHost::RunAndWrite(example, dir, {"--answer", "2", "--menu", "15"}, &last);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_LT(last.out.find(StartLine), last.out.find(EndLine));
    // Two results here, against one when the command names only the hall.
    EXPECT_EQ(Occurrences(written, "\"Finishing/Wall finishes\""), 2u);
    EXPECT_EQ(Occurrences(written, "\"Finishing/Ceiling finishes\": \"Paint"), 2u);
    EXPECT_GT(Occurrences(written, "\"Links/Zone\": \"2F000000-0000-4000-8000-000000000002\""), 0u);
}

}  // namespace
