// Zone finishing as a user starts it: menu item 15 through its start dialog, and the "RoomBook"
// add-on command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

const char* const StartLine = "RoomBook: ============== START ==============";
const char* const EndLine = "RoomBook: =============== END ===============";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class RoomBookRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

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
    const Case cases[] = {{"0", false}, {"1", false}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string written = Run("dim_rounding.json", {"--answer", c.answer, "--menu", "15"});
        EXPECT_EQ(Has(last.out, StartLine), c.runs) << last.out;
        EXPECT_EQ(Has(last.out, EndLine), c.runs) << last.out;
        // The project has no zone: the run says so inside the frame.
        EXPECT_EQ(Has(last.out, "RoomBook err: Zones not found or all not editable"), c.runs) << last.out;
        if (c.runs) EXPECT_LT(last.out.find(StartLine), last.out.find(EndLine));
        // D-EXACT holds the one rounded text the file has.
        EXPECT_EQ(Occurrences(written, "\"text\": \"1240\"") > 1, c.runs);
    }
}

}  // namespace
