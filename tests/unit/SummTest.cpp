// Summation: the rule syntax, the aggregates with their groups, the project-information
// target, the flag property and the command's undo step and report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "API/AutoText.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "HostUndo.hpp"
#include "Summ.hpp"
#include "SyncSettings.hpp"

namespace {

// Group S with the given properties; classification item "No" hides the properties that are
// available for "Yes" only, which makes their values invalid for that element.
std::string Project(const std::string& properties, const std::string& elements,
                    const std::string& selection, const std::string& autotexts = "[]")
{
    // The arguments are spliced in as raw JSON. Properties, elements and selection are
    // comma-separated items that get their brackets here, so an empty string gives an empty list,
    // while autotexts must bring its own brackets.
    return R"({
  "format": "quillmark-project",
  "version": 1,
  "classifications": [{"name": "C", "items": [{"id": "Yes"}, {"id": "No"}]}],
  "autotexts": )" +
           autotexts + R"(,
  "propertyGroups": [{"name": "S", "properties": [)" +
           properties + R"(]}],
  "elements": [)" +
           elements + R"(],
  "selection": [)" +
           selection + "]}";
}

using TestHost::Occurrences;

// An element classified "No" has no valid value here, which lets a test mix a bad source value
// into an otherwise good selection.
const char* const kSource = R"({"name": "Src", "type": "real", "availableFor": ["Yes"]})";

class SummTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the host is ready before the settings are changed.
        AddOnTest::SetUp();
        settings.SetSyncMon(false);
    }

    // Runs the command with the choice dialog accepted as shown.
    void Sum()
    {
        // The answer has to be queued before the command starts, because with an empty queue the
        // dialog counts as cancelled and nothing is written. One answer is queued per run, so a
        // test that sums twice calls this twice.
        Host::QueueDialogAnswer(1);
        EXPECT_EQ(SumSelected(settings), NoError);
    }


    SyncSettings settings;
};

// Calls ParseSumRule directly on one property definition whose description and value type are
// swapped per case, so the syntax is tested without running the command.
TEST_F(SummTest, ParseSumRuleReadsKindTargetCriterionAndDelimiter)
{
    // Total has no description in the project because the cases supply it. The auto text is there
    // for the Info:Total case, and Crit for the criterion cases.
    LoadAndRefresh(Project(std::string(kSource) + R"(,
        {"name": "Crit", "type": "text"},
        {"name": "Total", "type": "real"},
        {"name": "Flag", "type": "boolean"})",
                           R"({"type": "Wall", "id": "W", "classification": {"C": "Yes"}})", "",
                           R"([{"name": "Total", "key": "autotext-TOTAL"}])"));
    struct Case {
        const char* description;
        API_PropertyValueType type;
        bool accepted;
        Int32 kind;
        const char* target;
        const char* source;
        const char* criterion;
        const char* delimiter;
        const char* report;  // a part of the one report line; nullptr: no line
    };
    // The value type decides how the last part is read. For a number, min or max in either case
    // picks the aggregate; for a text the kind is Join and the same word becomes the delimiter, so
    // "max" on a string property joins with "max". Delimiters are trimmed, as "  - " gives "-".
    // With an Info target the described property turns into the source, and the second part is
    // taken as a delimiter instead of a criterion.
    const Case cases[] = {
        {"Sum{Property:S/Src}", API_PropertyRealValueType, true, SumKind::Sum, "{@property:s/total}",
         "{@property:s/src}", "", "; ", nullptr},
        {"Sum{Property:S\\/Src; Property:S/Crit}", API_PropertyIntegerValueType, true, SumKind::Sum,
         "{@property:s/total}", "{@property:s/src}", "{@property:s/crit}", "; ", nullptr},
        {"Sum{Property:S/Src; Property:S/Crit; MAX} ignored", API_PropertyRealValueType, true, SumKind::Max,
         "{@property:s/total}", "{@property:s/src}", "{@property:s/crit}", "; ", nullptr},
        {"Sum{Property:S/Src; min}", API_PropertyRealValueType, true, SumKind::Min, "{@property:s/total}",
         "{@property:s/src}", "", "; ", nullptr},
        {"Sum{Property:S/Src; max}", API_PropertyStringValueType, true, SumKind::Join, "{@property:s/total}",
         "{@property:s/src}", "", "max", nullptr},
        {"Sum{Property:S/Src;  - }", API_PropertyStringValueType, true, SumKind::Join, "{@property:s/total}",
         "{@property:s/src}", "", "-", nullptr},
        {"Sum{Info:Total; Property:S/Crit}", API_PropertyRealValueType, true, SumKind::Sum, "{@info:total}",
         "{@property:s/total}", "", "property:s/crit", nullptr},
        {"Sum{}", API_PropertyRealValueType, false, 0, "", "", "", "", nullptr},
        {"Sum{ ; }", API_PropertyRealValueType, false, 0, "", "", "", "", nullptr},
        {"Sum{Property:S/Src}", API_PropertyBooleanValueType, false, 0, "", "", "", "", nullptr},
        {"Sum{Property:S/Nope}", API_PropertyRealValueType, false, 0, "", "", "", "",
         "SumSelected: Check that the property name is correct and must begin with Property. Total"},
    };
    const API_PropertyDefinition total = DefinitionOf("W", "Total");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Host::ClearReport();
        // A fresh copy per case keeps one case's description and type out of the next.
        API_PropertyDefinition definition = total;
        definition.description = c.description;
        definition.valueType = c.type;
        // A new rule per case also lets the default delimiter "; " show where the description
        // names none.
        SumRule rule;
        ASSERT_EQ(ParseSumRule(definition, rule), c.accepted);
        const std::string report = Host::GetReportText();
        // A null report demands silence, so the empty rules and the boolean target must be refused
        // without a line, while an unknown property name must be reported.
        if (c.report == nullptr)
            EXPECT_EQ(report, "");
        else
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        // A refused rule's fields are not checked, which is why those rows leave them blank.
        if (!c.accepted) continue;
        EXPECT_EQ(rule.kind, c.kind);
        // Keys come back in lower case inside {@...}, whatever case the description used; the
        // rule's name below keeps its case.
        EXPECT_EQ(rule.targetKey.ToUtf8(), c.target);
        EXPECT_EQ(rule.sourceKey.ToUtf8(), c.source);
        EXPECT_EQ(rule.criterionKey.ToUtf8(), c.criterion);
        EXPECT_EQ(rule.delimiter.ToUtf8(), c.delimiter);
        EXPECT_EQ(rule.name.ToUtf8(), "S/Total");
    }
}

// W-3 is classified "No", so its Src is invalid and adds nothing: 1.5 + 2 = 3.5. Its Total is
// still available, so it receives the sum like the other two.
TEST_F(SummTest, SumsValidValuesIntoEveryElementAndReportsTheInvalidOne)
{
    LoadAndRefresh(Project(std::string(kSource) + R"(,
        {"name": "Total", "description": "Sum{Property:S/Src}", "type": "real"})",
                           R"({"type": "Wall", "id": "W-1", "classification": {"C": "Yes"}, "properties": {"S/Src": 1.5}},
        {"type": "Wall", "id": "W-2", "classification": {"C": "Yes"}, "properties": {"S/Src": 2}},
        {"type": "Wall", "id": "W-3", "classification": {"C": "No"}})",
                           R"("W-1", "W-2", "W-3")"));
    Sum();
    for (const char* id : {"W-1", "W-2", "W-3"}) EXPECT_EQ(PropertyText(id, "Total"), "3.50") << id;
    const std::string report = Host::GetReportText();
    // The invalid source is reported once and does not stop the rule.
    EXPECT_EQ(Occurrences(report, "Sum_OneRule: Param not valid :{@property:s/src}"), 1u) << report;
    // The text is compared letter for letter, trailing space included, so a change to the message
    // must be made here as well.
    EXPECT_NE(report.find("SumSelected: Qty elements - 3 wrtite to - 3 "), std::string::npos) << report;
    const auto steps = Host::GetUndoSteps();
    ASSERT_FALSE(steps.empty());
    // Counting by name tolerates other steps in the list but not a second step from this command.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Sum the selections"), 1);

    // Nothing changes on a second run: equal targets are not written.
    Host::ClearReport();
    Sum();
    EXPECT_NE(Host::GetReportText().find("No data to write"), std::string::npos) << Host::GetReportText();
}

// The texts are B, A2, A10 and A2. The repeated A2 is dropped, and A2 precedes A10 because digits
// compare as numbers; a plain character comparison would put A10 first.
TEST_F(SummTest, JoinsDistinctTextsInNaturalOrder)
{
    LoadAndRefresh(Project(R"({"name": "Txt", "type": "text"},
        {"name": "Joined", "description": "Sum{Property:S/Txt}", "type": "text"},
        {"name": "ByMin", "description": "Sum{Property:S/Txt; min}", "type": "text"})",
                           R"({"type": "Wall", "id": "W-1", "properties": {"S/Txt": "B"}},
        {"type": "Wall", "id": "W-2", "properties": {"S/Txt": "A2"}},
        {"type": "Wall", "id": "W-3", "properties": {"S/Txt": "A10"}},
        {"type": "Wall", "id": "W-4", "properties": {"S/Txt": "A2"}})",
                           R"("W-1", "W-2", "W-3", "W-4")"));
    Sum();
    for (const char* id : {"W-1", "W-2", "W-3", "W-4"}) {
        EXPECT_EQ(PropertyText(id, "Joined"), "A2; A10; B") << id;
        // On a text target "min" is the delimiter, not an aggregate, so it appears between the
        // values.
        EXPECT_EQ(PropertyText(id, "ByMin"), "A2minA10minB") << id;
    }
}

// X-1 and X-2 share criterion "x": the sum is 1 + 2 = 3 and the maximum 2. A-1 has no valid
// criterion and falls into the group "all", which A-2 names literally, so they combine to 4 + 8 =
// 12 with maximum 8.
TEST_F(SummTest, CriterionSplitsGroupsAndMissingValuesJoinAll)
{
    // Src carries no availability limit here, so A-1 loses its criterion but keeps its value 4.
    LoadAndRefresh(Project(std::string(R"({"name": "Src", "type": "real"},
        {"name": "Crit", "type": "text", "availableFor": ["Yes"]},
        {"name": "Total", "description": "Sum{Property:S/Src; Property:S/Crit}", "type": "real"},
        {"name": "Most", "description": "Sum{Property:S/Src; Property:S/Crit; max}", "type": "real"})"),
                           R"({"type": "Wall", "id": "X-1", "classification": {"C": "Yes"}, "properties": {"S/Src": 1, "S/Crit": "x"}},
        {"type": "Wall", "id": "X-2", "classification": {"C": "Yes"}, "properties": {"S/Src": 2, "S/Crit": "x"}},
        {"type": "Wall", "id": "A-1", "classification": {"C": "No"}, "properties": {"S/Src": 4}},
        {"type": "Wall", "id": "A-2", "classification": {"C": "Yes"}, "properties": {"S/Src": 8, "S/Crit": "all"}})",
                           R"("X-1", "X-2", "A-1", "A-2")"));
    Sum();
    // Both results are compared as display text, where 3 shows as "3.00" and 12 as "12.0".
    const struct {
        const char* id;
        const char* total;
        const char* most;
    } expected[] = {{"X-1", "3.00", "2.00"}, {"X-2", "3.00", "2.00"}, {"A-1", "12.0", "8.00"}, {"A-2", "12.0", "8.00"}};
    for (const auto& e : expected) {
        EXPECT_EQ(PropertyText(e.id, "Total"), e.total) << e.id;
        EXPECT_EQ(PropertyText(e.id, "Most"), e.most) << e.id;
    }
}

// W-3 is left out of the selection but carries Part, so the expected total is 1 + 2 + 4 = 7; the
// selected walls alone would give 3.
TEST_F(SummTest, InfoTargetCoversEveryCarrierAndIsWrittenInTheStep)
{
    LoadAndRefresh(Project(R"({"name": "Part", "description": "Sum{Info:Total}", "type": "real", "availableFor": ["Yes"]})",
                           R"({"type": "Wall", "id": "W-1", "classification": {"C": "Yes"}, "properties": {"S/Part": 1}},
        {"type": "Wall", "id": "W-2", "classification": {"C": "Yes"}, "properties": {"S/Part": 2}},
        {"type": "Wall", "id": "W-3", "classification": {"C": "Yes"}, "properties": {"S/Part": 4}})",
                           R"("W-1", "W-2")", R"([{"name": "Total", "key": "autotext-TOTAL", "value": "0"}])"));
    Sum();
    // Reads the first auto text, the only one in this project, and takes its value from index 2 of
    // the entry. An empty list gives an empty string, so the checks fail instead of indexing past
    // the end.
    const auto infoValue = [] {
        GS::Array<API_AutoTextEntry> autotexts;
        EXPECT_EQ(ACAPI_AutoText_GetAutoTexts(&autotexts, APIAutoText_All), NoError);
        return autotexts.IsEmpty() ? std::string() : autotexts[0][2].ToUtf8();
    };
    // Comparing the first character alone keeps the check independent of how many decimals the
    // info text gets.
    EXPECT_EQ(infoValue().substr(0, 1), "7") << infoValue() << Host::GetReportText();
    // The step holds the info too, so one undo takes the sum back.
    EXPECT_EQ(Host::GetUndoSteps().size(), 1u);
    EXPECT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(infoValue(), "0");
}

// Feeds Sum_OneRule a hand-built rule and values, with no project loaded, to look at the write
// queue itself. Both elements carry the same info, so one queued entry is enough to write it.
TEST_F(SummTest, InfoTargetIsQueuedOnceForTheWholeGroup)
{
    SumRule rule;
    rule.elementMode = SumElements::AllCarriers;
    rule.targetKey = "{@info:total}";
    rule.sourceKey = "{@property:s/part}";
    const API_Guid elements[] = {APIGuidFromString("62000000-0000-4000-8000-000000000001"),
                                 APIGuidFromString("62000000-0000-4000-8000-000000000002")};
    ParamDictByElement readDict;
    for (const API_Guid& elemGuid : elements) {
        rule.elements.Push(elemGuid);
        ParamValue part = TestHost::Request("{@property:s/part}");
        // No read has run, so validity and type are set by hand; an invalid value would be left
        // out of the sum.
        part.isValid = true;
        part.type = part.val.type = API_PropertyRealValueType;
        part.val.doubleValue = part.val.rawDoubleValue = 2.5;
        ParamValue info = TestHost::Request("{@info:total}");
        info.isValid = true;
        // The old value must differ from the result 5, since equal targets are not written.
        info.val.uniStringValue = "0";
        ParamDict dict;
        dict.Add(part.rawName, part);
        dict.Add(info.rawName, info);
        readDict.Add(elemGuid, dict);
    }
    ParamDictByElement writeDict;
    Sum_OneRule(rule, readDict, writeDict);
    ASSERT_EQ(writeDict.GetSize(), 1u);
    EXPECT_TRUE(writeDict.ContainsKey(elements[0]));
    // The counter covers both elements of the group although a single entry is queued.
    EXPECT_EQ(rule.written, 2);
    // 2.5 from each of the two elements gives 5.0.
    EXPECT_EQ(writeDict[elements[0]]["{@info:total}"].val.doubleValue, 5.0);
}

// W-3 overrides the flag's default of true, so its 4 stays out of the sum, 1 + 2 = 3, and its own
// Total is not written and still shows "-".
TEST_F(SummTest, FalseSumFlagLeavesTheElementOut)
{
    LoadAndRefresh(Project(std::string(kSource) + R"(,
        {"name": "Sum_flag", "description": "Sum_flag", "type": "boolean", "default": true},
        {"name": "Total", "description": "Sum{Property:S/Src}", "type": "real"})",
                           R"({"type": "Wall", "id": "W-1", "classification": {"C": "Yes"}, "properties": {"S/Src": 1}},
        {"type": "Wall", "id": "W-2", "classification": {"C": "Yes"}, "properties": {"S/Src": 2}},
        {"type": "Wall", "id": "W-3", "classification": {"C": "Yes"}, "properties": {"S/Src": 4, "S/Sum_flag": false}})",
                           R"("W-1", "W-2", "W-3")"));
    Sum();
    EXPECT_EQ(PropertyText("W-1", "Total"), "3.00");
    EXPECT_EQ(PropertyText("W-2", "Total"), "3.00");
    EXPECT_EQ(PropertyText("W-3", "Total"), "-");
    const std::string report = Host::GetReportText();
    // The flag's description begins with "Sum" but has no braces; it must not be taken for a
    // malformed rule and reported.
    EXPECT_EQ(report.find("bracket"), std::string::npos) << report;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
}

// Cancelling is a normal outcome: the command returns NoError, leaves the values alone and opens
// no undo step. The property with the empty rule "Sum{}" must stay out of the report too.
TEST_F(SummTest, CancelledChoiceAndMissingRulesWriteNothing)
{
    LoadAndRefresh(Project(std::string(kSource) + R"(,
        {"name": "Total", "description": "Sum{Property:S/Src}", "type": "real"},
        {"name": "Empty", "description": "Sum{}", "type": "real"})",
                           R"({"type": "Wall", "id": "W-1", "classification": {"C": "Yes"}, "properties": {"S/Src": 1}},
        {"type": "Wall", "id": "W-2", "classification": {"C": "Yes"}, "properties": {"S/Src": 2}})",
                           R"("W-1", "W-2")"));
    EXPECT_EQ(SumSelected(settings), NoError);  // no answer queued: the dialog is cancelled
    EXPECT_EQ(PropertyText("W-1", "Total"), "-");
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("SumSelected: Execution interrupted by user"), std::string::npos) << report;
    EXPECT_NE(report.find("SumSelected: No data to write"), std::string::npos) << report;
    EXPECT_EQ(report.find("Empty"), std::string::npos) << report;
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

}  // namespace
