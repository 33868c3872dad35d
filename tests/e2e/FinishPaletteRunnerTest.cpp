// The finishing palette driven through the quillmark command: its messages, its page's calls and
// the scripts the add-on runs in that page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunQuillmark;
using TestHost::RunResult;

// Printed on standard error when the palette's page is told to refresh. The first test compares
// standard error as a whole, so the trailing newline counts and two refreshes must equal two
// copies of this text.
const char* const RefreshLine =
    "page: if (typeof window.refreshFinishProject === 'function') window.refreshFinishProject();\n";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the actions printed, without the report window's lines.
std::string Answers(const std::string& out)
{
    // Kept lines stay in printed order, so the tests can compare a sequence of answers as one
    // text.
    std::string answers;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        // The count of end - start + 1 keeps the line's newline. A last line without one is taken
        // to the end of the text, and the loop then stops.
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        // The counts 9 and 7 are the lengths of the two prefixes and must change with them. A
        // shorter line just compares unequal.
        if (line.compare(0, 9, "visible: ") == 0 || line.compare(0, 7, "reply: ") == 0) answers += line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return answers;
}

TEST(FinishPaletteRunner, MessagesOpenAndReportThePalette)
{
    const std::string folder = TestHost::MakeTempDir();
    // Message 7 asks for the visibility: before 6, after 6 and after 2. Its three answers are the
    // whole filtered output, since 6, 2 and 3 print none.
    RunResult r = RunQuillmark({"--user-folder", folder, "--palette-message", "finish", "7", "--palette-message",
                                "finish", "6", "--palette-message", "finish", "7", "--palette-message", "finish", "2",
                                "--palette-message", "finish", "7", "--palette-message", "finish", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Answers(r.out), "visible: false\nvisible: true\nvisible: false\n");
    // Shown by message 6, then again by message 3 after the host's own hide.
    EXPECT_EQ(r.err, std::string(RefreshLine) + RefreshLine);
}

TEST(FinishPaletteRunner, PageCallsAnswerAsTheGuardSays)
{
    const std::string folder = TestHost::MakeTempDir();
    // Each of the four page calls gets one reply, in order. The call between messages 4 and 5 is
    // answered as unavailable; after 5 the same function gets as far as its argument check again,
    // which a missing argument fails just as the number 3 did.
    RunResult r = RunQuillmark({"--user-folder", folder, "--answer", "1", "--menu", "15", "--js", "finish",
                                "CreateMissingFinishFavorites", "3", "--js", "finish", "ApplyFinishDescriptions",
                                "{\"items\":[]}", "--palette-message", "finish", "4", "--js", "finish",
                                "CreateMissingFinishFavorites", "\"{\"", "--palette-message", "finish", "5", "--js",
                                "finish", "CreateMissingFinishFavorites"});
    // A refused page call is an answer to the page, not a failed run.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Answers(r.out),
              "reply: \"{\\\"success\\\":false,\\\"stage\\\":\\\"argument\\\",\\\"errorCode\\\":-2130313112}\"\n"
              "reply: \"{\\\"success\\\":false,\\\"stage\\\":\\\"exception\\\",\\\"errorCode\\\":-2130313215}\"\n"
              "reply: \"{\\\"success\\\":false,\\\"stage\\\":\\\"unavailable\\\",\\\"errorCode\\\":-2130313215}\"\n"
              "reply: \"{\\\"success\\\":false,\\\"stage\\\":\\\"argument\\\",\\\"errorCode\\\":-2130313112}\"\n");
    EXPECT_TRUE(Has(r.err, RefreshLine)) << r.err;
}

TEST(FinishPaletteRunner, CallsBeforeThePaletteIsOpenAreBadInput)
{
    const std::string folder = TestHost::MakeTempDir();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        // The start dialog cancelled: no palette.
        {{"--answer", "0", "--menu", "15", "--js", "finish", "GetFinishOptions"},
         "quillmark: argument 11 (--js): the finish palette is not open\n"},
        {{"--palette-message", "finish", "6", "--js", "finish", "GetFinishTypes"},
         "quillmark: argument 10 (--js): the finish palette's page has no function GetFinishTypes\n"},
    };
    for (const Case& c : cases) {
        // These four arguments come first and count in the expected messages: in the first case
        // --js is argument 9, the palette 10 and the function name 11. Adding or dropping one here
        // shifts the numbers in both cases.
        std::vector<std::string> args = {"--user-folder", folder, "--out", folder + "/out.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuillmark(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
        EXPECT_FALSE(Has(r.out, "reply:"));
        // Bad input must leave no project behind. Both cases share the folder, so a file written
        // by the first would fail the second too.
        EXPECT_FALSE(TestHost::FileExists(folder + "/out.json"));
    }
}

}  // namespace
