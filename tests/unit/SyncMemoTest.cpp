// "Sync all" leaves out elements its last run settled, and takes them up again as soon as
// anything their rules read has changed: the element, another element it reads, a rule text,
// project information, an undo. Where a second run would not leave an element as it is
// (rules fighting over one value, rules feeding each other in a cycle), the run does what it did before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"

namespace {

// The same GUID is the parent's own and the text in S/Link of the elements that read from it; if
// the two differed, the rule on FromParent would find no element.
const char* const kParent = "71000000-0000-4000-8000-000000000001";

// W covers three kinds of source: its own property (B from A), project information (Stage) and
// another element reached through the GUID in S/Link (FromParent). P shares the definitions, so a
// run writes its B as well, which makes P change during the first run. S/F is on by default, so
// neither element sets it.
const std::string kProject = std::string(R"({
  "format": "quillmark-project",
  "version": 1,
  "autotexts": [{"name": "Stage", "key": "autotext-STAGE", "value": "P"}],
  "propertyGroups": [{"name": "S", "properties": [
    {"name": "F", "description": "Sync_flag", "type": "boolean", "default": true},
    {"name": "A", "type": "text"},
    {"name": "C", "type": "text"},
    {"name": "B", "description": "Sync_from{Property:S/A}", "type": "text"},
    {"name": "Stage", "description": "Sync_from{Info:Stage}", "type": "text"},
    {"name": "Link", "description": "Sync_GUID", "type": "text"},
    {"name": "FromParent", "description": "Sync_from_GUID{Property:S/Link; Property:S/A}", "type": "text"}]}],
  "elements": [
    {"type": "Wall", "id": "P", "guid": ")") + kParent + R"(", "properties": {"S/A": "p"}},
    {"type": "Wall", "id": "W", "properties": {"S/A": "a", "S/C": "c", "S/Link": ")" + kParent + R"("}}]})";

class SyncMemoTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        settings.SetSyncMon(false);
    }

    void Run()
    {
        // The refresh has to come first: the tests change rule texts directly in the project
        // between runs, and the run takes its rules from the refreshed cache.
        UpdatePropertyCache();
        SyncAll(settings);
    }

    static std::string Value(const char* elemId, const char* name)
    {
        API_Property property;
        // "-" stands both for a failed read and for a property still at its default, so it cannot
        // tell the two apart. The text member is read without looking at the type, so this suits
        // text properties only.
        if (ACAPI_Element_GetPropertyValue(Id(elemId), DefinitionOf(elemId, name).guid, property) != NoError ||
            property.isDefault)
            return "-";
        return property.value.singleVariant.variant.uniStringValue.ToUtf8();
    }

    // The count keeps growing, so tests compare values taken before and after a run. An unchanged
    // count means that no element had its property values read through this call.
    static Int32 PropertyReads() { return Host::GetHostCallCount("ACAPI_Element_GetPropertyValues"); }

    SyncSettings settings;
};

TEST_F(SyncMemoTest, SettledElementsAreLeftOutUntilWhatTheyReadChanges)
{
    LoadText(kProject);
    Run();
    EXPECT_EQ(Value("W", "B"), "a");
    EXPECT_EQ(Value("W", "Stage"), "P");
    EXPECT_EQ(Value("W", "FromParent"), "p");
    // W read P, which the run wrote: W is settled only by a run that finds P as it is.
    Run();
    const size_t steps = Host::GetUndoSteps().size();

    // Two runs have gone by, so both elements are settled, and this run must neither read values
    // nor add an undo step.
    Int32 reads = PropertyReads();
    Run();
    EXPECT_EQ(PropertyReads(), reads) << "nothing changed, nothing read";
    EXPECT_EQ(Host::GetUndoSteps().size(), steps);

    SetValue("W", "A", "a2");
    Run();
    EXPECT_EQ(Value("W", "B"), "a2");

    // W itself is not touched here. It has to be taken up again because an element it reads
    // through S/Link has changed.
    SetValue("P", "A", "p2");  // another element the rules read
    Run();
    EXPECT_EQ(Value("W", "FromParent"), "p2");

    // This edit goes straight into the project data and touches no element, so the change has to
    // be noticed at the source itself.
    Host::GetProject().autoTexts[0].value = "W";  // project information
    Run();
    EXPECT_EQ(Value("W", "Stage"), "W");

    for (auto& definition : Host::GetProject().propertyDefinitions)  // a rule text
        if (definition.value.name == "B") definition.value.description = "Sync_from{Property:S/C}";
    Run();
    EXPECT_EQ(Value("W", "B"), "c");

    // The undo takes back what the last run wrote, so B returns from "c" to "a2", but the edited
    // rule text stays. The next run therefore has to write "c" again and must not count W as
    // settled by the run that was undone.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Value("W", "B"), "a2");
    Run();
    EXPECT_EQ(Value("W", "B"), "c");

    // One more run settles the elements after the write above; only the run after it can be
    // expected to read nothing.
    Run();
    reads = PropertyReads();
    Run();
    EXPECT_EQ(PropertyReads(), reads);
}

TEST_F(SyncMemoTest, SecondRunDoesWhatItDidBeforeWhereOneRunDoesNotSettle)
{
    // Builds a project with a single wall from the given property definitions and starting values.
    // S/F is always present and on, so a case lists only its own rules.
    const auto project = [](const std::string& properties, const std::string& values) {
        return R"({"format": "quillmark-project", "version": 1,
                   "propertyGroups": [{"name": "S", "properties": [
                     {"name": "F", "description": "Sync_flag", "type": "boolean", "default": true},)" +
               properties + R"(]}], "elements": [{"type": "Wall", "id": "W", "properties": {)" + values + "}}]}";
    };
    struct Case {
        const char* name;
        std::string json;
    };
    // In each case the outcome can depend on the order in which rules are applied and on how often
    // the run is repeated. In the chain of three, "a" has to pass from A through B and C to D; in
    // the cycle, P and Q each read the value the other holds.
    const Case cases[] = {
        {"two rules write one value",
         project(R"({"name": "A", "description": "Sync_to{Property:S/T}", "type": "text"},
                    {"name": "C", "description": "Sync_to{Property:S/T}", "type": "text"},
                    {"name": "T", "type": "text"})",
                 R"("S/A": "a", "S/C": "c")")},
        {"a chain of two",
         project(R"({"name": "A", "type": "text"},
                    {"name": "B", "description": "Sync_from{Property:S/A}", "type": "text"},
                    {"name": "C", "description": "Sync_from{Property:S/B}", "type": "text"})",
                 R"("S/A": "a")")},
        {"a chain of three",
         project(R"({"name": "A", "type": "text"},
                    {"name": "B", "description": "Sync_from{Property:S/A}", "type": "text"},
                    {"name": "C", "description": "Sync_from{Property:S/B}", "type": "text"},
                    {"name": "D", "description": "Sync_from{Property:S/C}", "type": "text"})",
                 R"("S/A": "a")")},
        {"a cycle of two",
         project(R"({"name": "P", "description": "Sync_from{Property:S/Q}", "type": "text"},
                    {"name": "Q", "description": "Sync_from{Property:S/P}", "type": "text"})",
                 R"("S/P": "p", "S/Q": "q")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        // The pass without the memo must come first, because it fills the expected text that the
        // second pass is compared with.
        for (const bool remember : {false, true}) {
            SyncMemo::Clear();
            LoadText(c.json);
            for (int i = 0; i < 3; ++i) {
                // Clearing before each run makes every one of the three start with nothing
                // remembered, which gives the result of plain repeated runs.
                if (!remember) SyncMemo::Clear();
                Run();
            }
            // The whole saved project is compared, so a difference in any stored value counts and
            // not just the properties named in the rules.
            if (remember)
                EXPECT_EQ(Host::SaveProjectText(), expected);
            else
                expected = Host::SaveProjectText();
        }
    }
}

// Many elements whose GUIDs do not come in the order the run reads them: the memo finds each by
// its GUID, and runs with it end as runs without it do, before and after a change.
TEST_F(SyncMemoTest, ManyElementsEndAsWithoutTheMemo)
{
    std::string elements;
    for (int i = 0; i < 40; ++i) {
        char guid[64];
        // The multiplication wraps at 32 bits and scatters the leading group: i = 0, 1, 2 give
        // 00000001, 9e3779b1 and 3c6ef363, so GUID order differs from element order. The last
        // group holds i itself and keeps the GUIDs distinct whatever the first group gives.
        std::snprintf(guid, sizeof guid, "%08x-0000-4000-8000-%012d", static_cast<unsigned>((i * 2654435761u) | 1u), i);
        if (i > 0) elements += ",";
        elements += R"({"type": "Wall", "id": "W)" + std::to_string(i) + R"(", "guid": ")" + guid +
                    R"(", "properties": {"S/A": "a)" + std::to_string(i) + R"(", "S/Link": ")" + kParent + R"("}})";
    }
    const std::string json = std::string(R"({"format": "quillmark-project", "version": 1,
      "propertyGroups": [{"name": "S", "properties": [
        {"name": "F", "description": "Sync_flag", "type": "boolean", "default": true},
        {"name": "A", "type": "text"},
        {"name": "B", "description": "Sync_from{Property:S/A}", "type": "text"},
        {"name": "Link", "description": "Sync_GUID", "type": "text"},
        {"name": "FromParent", "description": "Sync_from_GUID{Property:S/Link; Property:S/A}", "type": "text"}]}],
      "elements": [{"type": "Wall", "id": "P", "guid": ")") + kParent + R"(", "properties": {"S/A": "p"}},)" +
                             elements + "]}";
    // One saved text for each stage: after settling, after the change to W7, and after the change
    // to P.
    std::string expected[3];
    for (const bool remember : {false, true}) {
        SyncMemo::Clear();
        LoadText(json);
        const auto run = [&] {
            if (!remember) SyncMemo::Clear();
            Run();
        };
        std::string saved[3];
        // The first run writes P, which all the walls read, so a second one is needed before they
        // count as settled.
        run();
        run();
        saved[0] = Host::SaveProjectText();
        SetValue("W7", "A", "changed");
        const Int32 reads = PropertyReads();
        run();
        if (remember) {
            // With 41 elements in the project, a bound of 10 leaves room for W7 and whatever is
            // read along with it, but not for reading every element again.
            EXPECT_LT(PropertyReads() - reads, 10) << "unchanged elements are left out";
        }
        saved[1] = Host::SaveProjectText();
        // All forty walls link to P, so this single change has to bring every one of them back
        // into the run.
        SetValue("P", "A", "p2");  // read by every element
        run();
        saved[2] = Host::SaveProjectText();
        for (int i = 0; i < 3; ++i) {
            if (remember)
                EXPECT_EQ(saved[i], expected[i]) << "after step " << i;
            else
                expected[i] = saved[i];
        }
    }
    // The comparison above would also hold if both passes were wrong in the same way, so two
    // values are checked outright. The project loaded at this point is that of the pass with the
    // memo.
    EXPECT_EQ(Value("W7", "B"), "changed");
    EXPECT_EQ(Value("W3", "FromParent"), "p2");
}

}  // namespace
