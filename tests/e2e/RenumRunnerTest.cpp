// "Renumber the selections" as a user runs it: the choice dialog, the positions written, the
// report dialog with its counters and messages, and the fallback when undo is refused.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

// Builds small projects as JSON text, runs the renumbering command on them and checks the
// positions written, the dialogs and the messages. Project, Element and Pos make the text; Run
// writes it to the test's folder, starts the runner and reads R/Pos back by element id. Dialog
// cuts one dialog out of the standard error that Run left in last, so it has to be called after
// the Run it is about and before the next one.
const char* const kCrit = R"({"name": "Crit", "type": "text"})";
// The flag names R/Pos, and the description of R/Pos holds the criterion, so a working rule needs
// both. The elements here give R/Flag no value and rely on its default of true.
const char* const kFlag = R"({"name": "Flag", "type": "boolean", "default": true,
                              "description": "Renum_flag{Property:R/Pos}"})";

// Joins ready-made JSON objects without checking or escaping them. The group name R gives the "R/"
// of "R/Crit" and "R/Pos", and the item Obj has to stay the same as in Element, or the elements
// lose their classification.
std::string Project(const std::vector<std::string>& properties, const std::vector<std::string>& elements)
{
    // Custom properties reach elements through their classification, as in the host.
    std::string json = R"({"format": "quillmark-project", "version": 1,
        "classifications": [{"name": "C", "items": [{"id": "Obj"}]}],
        "propertyGroups": [{"name": "R", "properties": [)";
    for (size_t i = 0; i < properties.size(); ++i) json += (i == 0 ? "" : ",") + properties[i];
    json += R"(]}], "elements": [)";
    for (size_t i = 0; i < elements.size(); ++i) json += (i == 0 ? "" : ",") + elements[i];
    return json + "]}";
}

// An object with the given property values ("R/Crit": "a", ...).
std::string Element(const std::string& id, const std::string& values)
{
    return R"({"type": "Object", "id": ")" + id + R"(", "classification": {"C": "Obj"}, "properties": {)" + values +
           "}}";
}

// The description is pasted into a JSON string as it stands, so quotes in it must arrive already
// escaped, as the \" in the quoted criteria test do.
std::string Pos(const char* description) { return std::string(R"({"name": "Pos", "type": "text", "description": ")") + description + "\"}"; }

class RenumRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Runs the command on the project with the actions before it; gives each element's R/Pos after.
    std::map<std::string, std::string> Run(const std::string& project, const std::vector<std::string>& before,
                                           const std::vector<std::string>& after = {})
    {
        const std::string path = dir + "/project.json";
        TestHost::WriteFile(path, project);
        std::vector<std::string> actions = before;
        // The order matters: selection and dialog answers come before the command, while --undo in
        // after acts on what the command did.
        actions.insert(actions.end(), {"--menu", "Renumber the selections"});
        actions.insert(actions.end(), after.begin(), after.end());
        const std::string written = TestHost::RunAndWrite(path, dir, actions, &last);
        // A fatal ASSERT needs a void function, so this one only records the failure and the
        // reading goes on.
        EXPECT_EQ(last.exitCode, 0) << last.err;
        std::map<std::string, std::string> positions;
        rapidjson::Document doc;
        doc.Parse(written.c_str());
        // Unreadable output gives an empty map, which the callers' checks on positions then have
        // to catch.
        if (doc.HasParseError() || !doc.HasMember("elements")) return positions;
        for (const auto& element : doc["elements"].GetArray()) {
            const auto properties = element.FindMember("properties");
            if (properties == element.MemberEnd()) continue;
            const auto pos = properties->value.FindMember("R/Pos");
            // An element without a text in R/Pos gets no entry, so absence from the map means it
            // has no position.
            if (pos != properties->value.MemberEnd() && pos->value.IsString())
                positions[element["id"].GetString()] = pos->value.GetString();
        }
        return positions;
    }

    // The lines of the n-th dialog the runner printed (0-based), its title line first.
    std::vector<std::string> Dialog(size_t n) const
    {
        std::vector<std::string> lines;
        size_t start = 0;
        size_t seen = 0;
        bool inside = false;
        while (start < last.err.size()) {
            const size_t end = last.err.find('\n', start);
            const std::string line = last.err.substr(start, end - start);
            start = end == std::string::npos ? last.err.size() : end + 1;
            if (line.rfind("dialog: ", 0) == 0) {
                // Only a title line moves the count. For n = 1 the first title sets inside to
                // false, the second to true, and a third ends the loop because lines is already
                // filled.
                inside = seen++ == n;
                if (!inside && !lines.empty()) break;
            }
            // Other output between the dialog lines, such as an alert, is left out.
            if (inside && line.rfind("dialog", 0) == 0) lines.push_back(line);
        }
        // Empty when fewer than n + 1 dialogs were printed, so callers check that before they
        // index the result.
        return lines;
    }

    // Here a line must match whole, unlike in the overload for texts below. That keeps the choice
    // row "| R/Pos | 4" apart from the report row that starts the same way and goes on with
    // counters.
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::string dir;
    RunResult last;
};

// E1 and E3 share a criterion, and only E4 starts with a position, so the tests can tell a new
// number from one that was there before.
const std::vector<std::string> kFourElements = {
    Element("E1", R"("R/Crit": "b")"), Element("E2", R"("R/Crit": "a")"), Element("E3", R"("R/Crit": "b")"),
    Element("E4", R"("R/Crit": "c", "R/Pos": "1")")};

TEST_F(RenumRunner, EqualCriteriaShareOnePositionAndTheReportCountsThem)
{
    const auto positions = Run(Project({kFlag, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements),
                               {"--select", "E1,E2,E3,E4", "--answer", "1"});
    // Criteria in natural order: a → 1, b → 2, c → 3; E4 carried 1 and is renumbered.
    EXPECT_EQ(positions, (std::map<std::string, std::string>{{"E1", "2"}, {"E2", "1"}, {"E3", "2"}, {"E4", "3"}}));

    const std::vector<std::string> choice = Dialog(0);
    ASSERT_FALSE(choice.empty()) << last.err;
    EXPECT_EQ(choice[0], "dialog: Quillmark addon 2.01:  Renumbering selected elements | accepted");
    EXPECT_TRUE(Has(choice, "dialog row:  | R/Pos | 4")) << last.err;

    const std::vector<std::string> report = Dialog(1);
    ASSERT_FALSE(report.empty()) << last.err;
    EXPECT_TRUE(Has(report, "dialog list:  | Property Name | Elements | Chg. | Ign. | Skip. | Err.")) << last.err;
    // E4 counts as changed too, since its 1 becomes 3.
    EXPECT_TRUE(Has(report, "dialog row:  | R/Pos | 4 | 4 | 0 | 0 | 0")) << last.err;
    EXPECT_TRUE(Has(report, "dialog text: Elements with changed numbering: 4")) << last.err;
    // The blank after the 4 keeps a count such as 40 from matching.
    EXPECT_TRUE(Has(last.out, "ReNumSelected: Find elements - 4 ")) << last.out;
    EXPECT_TRUE(Has(last.out, "ReNumSelected: Find rules - 1 ")) << last.out;
    EXPECT_FALSE(Has(last.out, "Undo is disabled")) << last.out;
}

TEST_F(RenumRunner, OneUndoRestoresThePositions)
{
    const auto positions = Run(Project({kFlag, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements),
                               {"--select", "E1,E2,E3,E4", "--answer", "1"}, {"--undo"});
    // E1 to E3 had no position before the command and have none again; E4 is back at 1.
    EXPECT_EQ(positions, (std::map<std::string, std::string>{{"E4", "1"}})) << last.err;
}

TEST_F(RenumRunner, RefusedUndoStillWritesThePositions)
{
    const auto positions = Run(Project({kFlag, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements),
                               {"--refuse-undo", "--select", "E1,E2", "--answer", "1"});
    // A missing entry makes at() throw, which GoogleTest reports as a failure of this test.
    EXPECT_EQ(positions.at("E1"), "2");
    EXPECT_EQ(positions.at("E2"), "1");
    EXPECT_TRUE(Has(last.out, "ReNumSelected: Undo is disabled")) << last.out;
}

TEST_F(RenumRunner, TwoFlagsOnOnePositionAreOneChoiceRow)
{
    const std::string twin = R"({"name": "Twin", "type": "boolean", "default": true,
                                 "description": "Renum_flag{Property:R/Pos}"})";
    const auto positions = Run(Project({kFlag, twin, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements),
                               {"--select", "E1,E2", "--dialog", "list-click 1 10; click 2"});
    // Unticking the one row unticks both rules: nothing is numbered.
    EXPECT_EQ(positions.count("E1"), 0u);
    const std::vector<std::string> choice = Dialog(0);
    size_t rows = 0;
    for (const std::string& line : choice) rows += line.rfind("dialog row:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(rows, 1u) << last.err;
    EXPECT_TRUE(Has(last.out, "ReNumSelected: Execution interrupted by user")) << last.out;
}

TEST_F(RenumRunner, AFlagWithoutPropertyIsReportedInRed)
{
    const std::string bare = R"({"name": "Bare", "type": "boolean", "default": true,
                                 "description": "Renum_flag{Num}"})";
    Run(Project({bare, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements), {"--select", "E1,E2"});
    // No choice dialog comes first in this case, so the report is dialog 0, not 1.
    const std::vector<std::string> report = Dialog(0);
    ASSERT_FALSE(report.empty()) << last.err;
    // The row has seven cells counting the blank first one, so the red columns 3 to 7 run from
    // Elements to Err.
    EXPECT_TRUE(Has(report, "dialog row:  | Num | 2 | 0 | 0 | 0 | 0 [#FF0000: 3,4,5,6,7]")) << last.err;
    EXPECT_TRUE(Has(report, "dialog text: [#FF0000] num")) << last.err;
    EXPECT_TRUE(Has(report, "dialog text: [#FF0000] The properties specified in the numbering rules were not found"))
        << last.err;
    EXPECT_TRUE(Has(report, "dialog text: [#FF0000] Error in the numbering rule")) << last.err;
    EXPECT_TRUE(Has(last.out, "ReNumSelected: Can't find property, check name: ")) << last.out;
    EXPECT_TRUE(Has(last.out, "ReNumSelected: No data to write")) << last.out;
}

TEST_F(RenumRunner, OneSelectedElementNumbersEveryCarrierWithAWarning)
{
    const auto positions = Run(Project({kFlag, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements),
                               {"--select", "E1", "--answer", "1"});
    // With only E1 selected, all four elements end up with a position, and E4 gets the same 3 as
    // when all were selected.
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions.at("E4"), "3");
    const std::vector<std::string> choice = Dialog(0);
    EXPECT_TRUE(Has(choice, "dialog text: [#FF0000] ATTENTION!")) << last.err;
    // The row counts the four elements to be numbered, not the one selected, and that cell is red.
    EXPECT_TRUE(Has(choice, "dialog row:  | R/Pos | 4 [#FF0000: 3]")) << last.err;
}

TEST_F(RenumRunner, QuotedCriteriaAreEvaluatedPerElement)
{
    const std::string a = R"({"name": "A", "type": "integer"})";
    const std::string b = R"({"name": "B", "type": "integer"})";
    const std::vector<std::string> elements = {Element("E1", R"("R/A": 1, "R/B": 2)"),
                                               Element("E2", R"("R/A": 2, "R/B": 1)"),
                                               Element("E3", R"("R/A": 1, "R/B": 1)")};
    const auto positions = Run(Project({kFlag, Pos(R"(Renum{\"<%R/A%+%R/B%>\"})"), a, b}, elements),
                               {"--select", "E1,E2,E3", "--answer", "1"});
    // Sums 3, 3 and 2: the two threes share a number after the two.
    EXPECT_EQ(positions, (std::map<std::string, std::string>{{"E1", "2"}, {"E2", "2"}, {"E3", "1"}})) << last.out;
}

TEST_F(RenumRunner, NothingSelectedShowsTheAlertOnly)
{
    // Run still expects exit code 0, so an empty selection is answered with an alert and is no
    // failure of the runner.
    Run(Project({kFlag, Pos("Renum{Property:R/Crit}"), kCrit}, kFourElements), {});
    EXPECT_TRUE(Has(last.err, "alert: Error | Elements are locked or not reserved")) << last.err;
    // Neither the choice nor the report may open, as both would print a title line with this
    // prefix.
    EXPECT_FALSE(Has(last.err, "dialog: ")) << last.err;
}

}  // namespace
