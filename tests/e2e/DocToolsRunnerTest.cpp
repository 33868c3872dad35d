// The documentation tools (revision tables, profile along a line, alignment of drawings) as a user
// meets them when the host breaks a run off or refuses its step: the view the user started in
// comes back and the project records no view the user never chose.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;
using TestHost::ViewLines;

// What the written project records of the user's view.
struct View {
    std::string database;  // empty: the floor plan
    std::string window;    // empty: the current database's
    bool cuttingPlanes = false;
};

// Text that does not parse, or whose root is not an object, gives the default View: both names
// empty and the planes off.
View ViewOf(const std::string& written)
{
    rapidjson::Document doc;
    doc.Parse(written.c_str());
    View view;
    if (doc.HasParseError() || !doc.IsObject()) return view;
    // A member that is absent or not a string reads as empty text, the same value that stands for
    // the floor plan or the current database's own window.
    const auto text = [&](const char* name) {
        const auto found = doc.FindMember(name);
        return found != doc.MemberEnd() && found->value.IsString() ? std::string(found->value.GetString()) : "";
    };
    view.database = text("currentDatabase");
    view.window = text("currentWindow");
    const auto view3D = doc.FindMember("view3D");
    // A view3D without cuttingPlanes counts as planes off. RapidJSON asserts on a wrong type, so
    // view3D and cuttingPlanes have to be objects and "on" a boolean when they are present.
    if (view3D != doc.MemberEnd() && view3D->value.HasMember("cuttingPlanes")) {
        const rapidjson::Value& planes = view3D->value["cuttingPlanes"];
        view.cuttingPlanes = planes.HasMember("on") && planes["on"].GetBool();
    }
    return view;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(DocToolsRunner, AHostCallThatThrowsLeavesTheStartViewBehind)
{
    struct Case {
        const char* name;
        const char* project;
        std::vector<std::string> actions;
        const char* throwing;  // CALL,N: inside the run, away from the start view
    };
    // Each throw falls where the command has already left the start view, so the checks below test
    // the way back and not a run that never moved. The number after the comma picks which call of
    // that function throws.
    const Case cases[] = {
        {"revision tables, reading a marker on a layout", "revision_two_layouts.json", {"--menu", "13"},
         "ACAPI_Element_Get,3"},
        {"profile, making a segment's document with the planes on", "profile_path.json",
         {"--select", "Профиль@500@100", "--point", "0.1,0.1", "--menu", "16"}, "ACAPI_Database_NewDatabase,1"},
        {"profile, placing the marks in a 3D document", "profile_path.json",
         {"--select", "Профиль@500@100", "--point", "0.1,0.1", "--menu", "16"}, "ACAPI_Element_Create,2"},
        {"alignment, reading the marks in a drawing's database", "align_drawings.json",
         {"--select", "D-2,D-10,D-B", "--point", "100,50", "--menu", "17"}, "ACAPI_Element_Get,5"},
        {"alignment, moving the drawings", "align_drawings.json",
         {"--select", "D-2,D-10,D-B", "--point", "100,50", "--menu", "17"}, "ACAPI_Element_Change,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = TestHost::MakeTempDir();
        const std::string project = TestHost::FixturePath(c.project);
        RunResult run;
        // A run without actions gives the start view as the runner itself writes it, so both sides
        // of the comparison come from the same writer and not from the fixture's raw text.
        const View start = ViewOf(TestHost::RunAndWrite(project, folder, {}, &run));
        // The throwing option goes ahead of the case's own actions; the first case becomes
        // --throw-after ACAPI_Element_Get,3 --menu 13.
        std::vector<std::string> actions = {"--throw-after", c.throwing};
        actions.insert(actions.end(), c.actions.begin(), c.actions.end());
        const View after = ViewOf(TestHost::RunAndWrite(project, folder, actions, &run));

        ASSERT_EQ(run.exitCode, 0) << run.err;
        // When the named call comes too few times to throw, the runner says so in a line that
        // starts with "quillmark:", and the case would then prove nothing.
        EXPECT_EQ(run.err.find("quillmark:"), std::string::npos) << run.err;  // the throw came
        // One report line per broken run: a second would mean that the exception was reported
        // again on its way out.
        EXPECT_EQ(Count(run.out, "!! ERROR !!MenuCommandHandler: std::bad_alloc"), 1u) << run.out;
        EXPECT_EQ(after.database, start.database);
        EXPECT_EQ(after.window, start.window);
        EXPECT_EQ(after.cuttingPlanes, start.cuttingPlanes);
        const std::vector<std::string> view = ViewLines(run.err);
        // front() and back() need at least one line, so an empty list has to stop the test here.
        ASSERT_FALSE(view.empty()) << run.err;
        // The database interface is switched on before the other recorded view changes and off
        // after them, even though the exception cuts the command short in between.
        EXPECT_EQ(view.front(), "database interface on");
        EXPECT_EQ(view.back(), "database interface off");
        std::filesystem::remove_all(folder);
    }
}

TEST(DocToolsRunner, RevisionTablesEndTheirReportWhenBrokenOff)
{
    const RunResult run =
        TestHost::RunQuillmark({TestHost::FixturePath("revision_two_layouts.json"), "--throw-after",
                                "ACAPI_Element_Get,3", "--menu", "13"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The three positions show the order of the report as the exception leaves the run: the inner
    // end line first, then the menu command's end line, and the error line last.
    const size_t end = run.out.find("SetRevision: end");
    const size_t menuEnd = run.out.find("Revision: =============== END ===============");
    const size_t error = run.out.find("!! ERROR !!MenuCommandHandler");
    ASSERT_NE(end, std::string::npos) << run.out;
    ASSERT_NE(menuEnd, std::string::npos) << run.out;
    EXPECT_LT(end, menuEnd);
    // A missing error line gives npos, the largest size_t, which would pass this comparison; the
    // check after it is what demands that the line exists.
    EXPECT_LT(menuEnd, error);
    EXPECT_NE(error, std::string::npos) << run.out;
}

TEST(DocToolsRunner, AlignmentReportsARefusedMoveStepWithItsCode)
{
    const std::string folder = TestHost::MakeTempDir();
    const std::string project = TestHost::FixturePath("align_drawings.json");
    RunResult run;
    // The first run selects the same drawings but runs no command, so a difference between the two
    // written projects can only come from the refused alignment.
    const std::string before = TestHost::RunAndWrite(project, folder, {"--select", "D-2,D-10,D-B"}, &run);
    const std::string after = TestHost::RunAndWrite(
        project, folder, {"--refuse-undo", "--select", "D-2,D-10,D-B", "--point", "100,50", "--menu", "17"}, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three drawings are selected, yet the refusal is reported once and not once per drawing.
    EXPECT_EQ(Count(run.out, "!! ERROR !!AlignOneDrawingsByPoints: ACAPI_Element_Change The passed identifier is "
                             "not subject to the operation."),
              1u)
        << run.out;
    // The whole files are compared inside EXPECT_TRUE, so a failure prints the short message
    // instead of two complete projects.
    EXPECT_TRUE(after == before) << "nothing moved";
    const std::vector<std::string> view = ViewLines(run.err);
    // The range end() - 2 below is valid only with two or more lines.
    ASSERT_GE(view.size(), 2u) << run.err;
    // Only the tail is fixed here: the interface is switched off first and the zoom follows it.
    // Earlier view lines may vary without failing the test.
    EXPECT_EQ(std::vector<std::string>(view.end() - 2, view.end()),
              std::vector<std::string>({"database interface off", "zoom all"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
