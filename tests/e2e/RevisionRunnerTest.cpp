// "Process changes on layouts (RU_GOST)" as a user runs it: what it shows, its undo steps and
// the view it leaves.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;
using TestHost::ViewLines;

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The text of a member of the object, "<none>" when it is missing.
std::string Member(const rapidjson::Value& object, const char* name)
{
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : "<none>";
}

TEST(RevisionRunner, WithoutSchemeOnlyTheAlertIsShown)
{
    const RunResult run = TestHost::RunQuillmark({TestHost::FixturePath("minimal.json"), "--menu", "13", "--summary"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Count(run.err, "alert:  | Quillmark addon 2.01: SetRevision: Check layout property - quillmark property not found"),
              1u)
        << run.err;
    EXPECT_TRUE(ViewLines(run.err).empty()) << run.err;
    EXPECT_EQ(Count(run.err, "summary: no changes"), 1u) << run.err;
    EXPECT_EQ(Count(run.out, "SetRevision: end"), 0u) << run.out;
}

TEST(RevisionRunner, UndoTakesBackTheNumberingOfEachLayoutAndLeavesTheFields)
{
    const struct {
        const char* lang;
        const char* step;
    } cases[] = {
        {"ENG", "Renumbering selected elements"},
        {"RUS", "Перенумерование выделенных элементов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::string dir = TestHost::MakeTempDir();
        RunResult run;
        const std::string written = TestHost::RunAndWrite(TestHost::FixturePath("revision_two_layouts.json"), dir,
                                                          {"--lang", c.lang, "--menu", "13", "--undo", "--undo"}, &run);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Count(run.err, std::string("undo: ") + c.step + "\n"), 2u) << run.err;

        // The start view comes back and the interface flag goes off last.
        const std::vector<std::string> view = ViewLines(run.err);
        ASSERT_GE(view.size(), 4u) << run.err;
        EXPECT_EQ(view.front(), "database interface on");
        EXPECT_EQ(std::vector<std::string>(view.end() - 3, view.end()),
                  std::vector<std::string>({"database FloorPlan", "window Floor Plan", "database interface off"}));

        rapidjson::Document doc;
        doc.Parse(written.c_str());
        ASSERT_FALSE(doc.HasParseError()) << written;
        // The markers are as loaded ...
        for (const auto& element : doc["elements"].GetArray()) {
            if (Member(element, "id") != "SYM-1") continue;
            for (const auto& par : element["gdlParameters"].GetArray())
                // An empty text parameter is written without its value.
                if (Member(par, "name") == "quillmark_nuch_change") {
                    EXPECT_EQ(Member(par, "value"), "<none>");
                }
        }
        // ... and the layout fields stay written.
        const auto& sheet = doc["databases"][0]["layout"]["customData"];
        EXPECT_EQ(Member(sheet, "quillmark_qtyissue_1"), "Ch A 1@2@Изм@Petrov");
        EXPECT_EQ(Member(sheet, "quillmark_note"), "Изм. 1; 2 (Зам.)");

        // Two layouts, two steps: a third undo finds none of the command's.
        const RunResult third = TestHost::RunQuillmark({TestHost::FixturePath("revision_two_layouts.json"), "--lang",
                                                        c.lang, "--menu", "13", "--undo", "--undo", "--undo"});
        EXPECT_EQ(third.exitCode, 2) << third.err;
        EXPECT_EQ(Count(third.err, "(--undo): nothing to undo"), 1u) << third.err;
    }
}



// A layout without custom data is reported and left as it is; the other layouts are still filled
// and the run still ends normally.
TEST(RevisionRunner, ALayoutWithoutCustomDataIsReportedAndSkipped)
{
    const std::string dir = TestHost::MakeTempDir();
    RunResult run;
    const std::string written =
        TestHost::RunAndWrite(TestHost::FixturePath("revision_no_custom_data.json"), dir, {"--menu", "13"}, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Count(run.out, "ChangeLayoutProperty: layoutInfo.customData == nullptr"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "SetRevision: end"), 1u) << run.out;

    rapidjson::Document doc;
    doc.Parse(written.c_str());
    ASSERT_FALSE(doc.HasParseError()) << written;
    EXPECT_TRUE(doc["databases"][0]["layout"]["customData"].IsNull());
    const auto& summary = doc["databases"][1]["layout"]["customData"];
    EXPECT_EQ(Member(summary, "quillmark_izm_1_column_3"), "Окно");
    EXPECT_EQ(Member(summary, "quillmark_note"), "Изм. 1; 2 (Зам.)");
}

}  // namespace
