// "Create subelements" as a user runs it on the sample project: the rule choice, the pick of the
// placement point, the created specification elements, the summary, undoing, and a later run
// that only updates and removes what it placed before; and a run on the floor plan and in a
// worksheet, each taking only the elements placed in it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

class SpecRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    std::string Run(const std::string& project, const std::vector<std::string>& actions)
    {
        const std::string written = TestHost::RunAndWrite(project, dir, actions, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // The counts "q" of the rows the run placed; the favourite's own "q" has no value.
    static std::vector<std::string> RowCounts(const std::string& written)
    {
        static const std::regex count(R"re("name": "q",\s*"type": "integer",\s*"value": ([0-9.]+))re");
        std::vector<std::string> counts;
        for (auto it = std::sregex_iterator(written.begin(), written.end(), count); it != std::sregex_iterator(); ++it)
            counts.push_back((*it)[1]);
        return counts;
    }

    std::string dir;
    RunResult last;
};

TEST_F(SpecRunner, CreatesOneElementPerRowAndTwoUndosRestoreTheProject)
{
    const std::string sample = TestHost::SamplePath();
    const std::string before = Run(sample, {});
    const std::string after = Run(sample, {"--answer", "1", "--point", "10,0", "--menu", "Create subelements"});

    EXPECT_TRUE(Has(last.out, "Spec: Create spec from all visible element")) << last.out;
    EXPECT_TRUE(Has(last.out, "Spec: Find correct rule: Окна в спецификацию")) << last.out;
    EXPECT_TRUE(Has(last.out, "SpecAll: Qty elements - 12 wrtite to - 2 ")) << last.out;
    EXPECT_TRUE(Has(last.err, "dialog row:  | Спецификация/Окна в спецификацию | 2\n")) << last.err;
    EXPECT_TRUE(Has(last.err, "dialog list:  | Property Name | Created | Modified | Deleted")) << last.err;
    EXPECT_TRUE(Has(last.err, "dialog row:  | Спецификация/Окна в спецификацию | 2 | 0 | 0\n")) << last.err;
    // One element per window mark, classified, named by the rule and listing its source.
    for (const char* part : {"\"value\": \"ОК-1\"", "\"value\": \"ОК-2\"", "\"Quillmark Classification\": \"Specification\"",
                             "\"Спецификация/Имя правила\": \"Спецификация/Окна в спецификацию\"",
                             "\"libraryPart\": \"Строка спецификации\""})
        EXPECT_TRUE(Has(after, part)) << part;

    // The step of the run, then the synchronisation's own.
    const std::string undone = Run(sample, {"--answer", "1", "--point", "10,0", "--menu", "Create subelements", "--undo",
                                           "--undo"});
    EXPECT_EQ(undone, before);
}

TEST_F(SpecRunner, ALaterRunUpdatesAndRemovesWithoutAskingForAPoint)
{
    const std::string created = dir + "/created.json";
    TestHost::WriteFile(created, Run(TestHost::SamplePath(),
                                     {"--answer", "1", "--point", "10,0", "--menu", "Create subelements"}));
    // Both windows now carry one mark: its row counts two, the other row is gone.
    const std::string after = Run(created, {"--edit", "OK-2", "Общие/Марка проёма=ОК-1", "--answer", "1", "--menu",
                                            "Create subelements"});
    EXPECT_TRUE(Has(last.out, "Spec: Sum diff: {@gdl:spec_qty} old 1 <=> 2")) << last.out;
    EXPECT_TRUE(Has(last.out, "Spec: Removed 1 obsolete spec elements")) << last.out;
    EXPECT_TRUE(Has(last.out, "SpecAll: Qty elements - ")) << last.out;
    EXPECT_TRUE(Has(last.err, "dialog row:  | Спецификация/Окна в спецификацию | 0 | 1 | 1\n")) << last.err;
    EXPECT_FALSE(Has(after, "\"value\": \"ОК-2\"")) << after;
}

TEST_F(SpecRunner, EachDatabaseSpecifiesOnlyTheElementsPlacedInIt)
{
    // OB-PLAN lies on the floor plan, OB-SHEET in the worksheet "Sheet"; both are rows of mark A.
    const std::string plan = TestHost::FixturePath("spec_run_sheet.json");
    std::string sheetText = TestHost::ReadFile(plan);
    sheetText.insert(sheetText.rfind('}'), ",\n  \"currentDatabase\": \"Sheet\"\n");
    const std::string sheet = dir + "/sheet.json";
    TestHost::WriteFile(sheet, sheetText);

    struct Case {
        const char* what;
        std::string project;
        std::vector<std::string> select;
        const char* filtered;  // the report line of the element left out, if any
    };
    const Case cases[] = {
        {"floor plan", plan, {}, nullptr},
        {"floor plan, both selected", plan, {"--select", "OB-PLAN,OB-SHEET"},
         "SpecFilter: Filter element in diff DB: FloorPlan  <-> Worksheet Sheet"},
        {"worksheet", sheet, {}, nullptr},
        {"worksheet, both selected", sheet, {"--select", "OB-PLAN,OB-SHEET"},
         "SpecFilter: Filter element in diff DB: Worksheet Sheet <-> FloorPlan "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> actions = c.select;
        for (const char* action : {"--answer", "1", "--point", "10,0", "--menu", "Create subelements"})
            actions.push_back(action);
        const std::string after = Run(c.project, actions);
        EXPECT_EQ(RowCounts(after), std::vector<std::string>{"1.0"}) << last.out;
        EXPECT_TRUE(Has(last.out, "SpecAll: Qty elements - 1 ")) << last.out;
        EXPECT_TRUE(Has(last.err, "dialog row:  | Spec/Rule | 1\n")) << last.err;
        if (c.filtered != nullptr) {
            EXPECT_TRUE(Has(last.out, c.filtered)) << last.out;
        }
    }
}

}  // namespace
