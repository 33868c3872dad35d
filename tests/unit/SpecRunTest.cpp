// The specification run from its entry: where it stops and what each stop leaves behind, what a
// run creates and updates as one undo step, and the rule choice, pick and summary of a menu run.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostDialogs.hpp"
#include "HostEditing.hpp"
#include "HostInput.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"
#include "SyncSettings.hpp"
#include "spec/Spec.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

using TestHost::Occurrences;

// Serves both as the error the tests inject into host calls and as the code a stopped run is
// expected to hand back.
constexpr GSErrCode Failed = APIERR_GENERAL;
// Expected when the rule choice ends without a rule to run and also when the placement pick fails;
// the failure stage tells those two apart.
constexpr GSErrCode Cancelled = static_cast<GSErrCode>(0x81060003);
constexpr GSErrCode NamesNotFound = static_cast<GSErrCode>(0x81060068);
constexpr Int32 MessageItem = 4;  // the rule list dialog's message text

// Must match the rule text in the fixture character for character, since LoadRun searches for it
// before putting another rule in its place.
const char* const BaseRule = "Spec_rule_v2{Row; g(mark;mark;;1) s(o;q)}";

std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// Every message as "rule|text", one a line.
std::string Messages(const SpecRunResult& result)
{
    // The rule name stays empty for messages about the whole run, so such a line starts with the
    // bar. Comparing the joined text checks the number, order and wording of the messages at once.
    std::string text;
    for (const Spec::SpecMessage& m : result.messages) text += Str(m.ruleName) + "|" + Str(m.text) + "\n";
    return text;
}

// A missing element fails the test but still returns a reference, to an empty static element, so
// callers such as Gdl carry on without a null pointer and simply find nothing in it.
const Host::Model::Element& Model(const API_Guid& guid)
{
    static const Host::Model::Element none;
    const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), guid);
    EXPECT_NE(element, nullptr);
    return element != nullptr ? *element : none;
}

// The element's GDL parameter as text, integers without decimals; "?" when it has none.
std::string Gdl(const API_Guid& guid, const char* name)
{
    // The first parameter with the name decides. A number is cut to its whole part, so 2.0 reads
    // as "2" and 2.9 would as well; compare only values meant to be whole.
    for (const API_AddParType& param : Model(guid).gdlParameters) {
        if (param.name != name) continue;
        if (param.typeID == APIParT_CString) return Str(param.value.uStr);
        return std::to_string(static_cast<long>(param.value.real));
    }
    return "?";
}

// Base of the run tests. A test loads a fixture with LoadRun, queues the dialog answers and points
// it needs, starts the run through RunSilent or RunInteractive, and then reads the result, the
// report and the host's project.
class SpecRunTest : public TestHost::AddOnTest {
protected:
    // The fixture with its first rule text replaced when rule is given; "" loads an empty project.
    void LoadRun(const std::string& fixture, const char* rule = nullptr)
    {
        // The rule argument has no effect here, because an empty project holds no rule text to
        // replace.
        if (fixture.empty()) {
            LoadText("{}");
        } else {
            std::string text = TestHost::ReadFile(TestHost::FixturePath(fixture));
            if (rule != nullptr) {
                // Only the first occurrence is replaced. A fixture that no longer contains the
                // text fails here, so a case cannot quietly run with the rule it meant to change.
                const size_t at = text.find(BaseRule);
                ASSERT_NE(at, std::string::npos) << fixture;
                text.replace(at, std::string(BaseRule).size(), rule);
            }
            LoadText(text, fixture);
        }
        // The cache is refreshed after loading because it has to describe the project just loaded.
        // The report is cleared last, so the text a test searches holds only what came after the
        // setup.
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // A fresh host for the next case of a table.
    void Restart()
    {
        // The test framework sets a fixture up once per test, not once per table row. Without this
        // pair, undo steps, dialog records and injected failures of one case would still be there
        // in the next.
        AddOnTest::TearDown();
        AddOnTest::SetUp();
    }

    static void Select(std::initializer_list<const char*> ids)
    {
        std::vector<API_Guid> guids;
        for (const char* id : ids) guids.push_back(Id(id));
        Host::SetSelection(guids);
    }

    // Passing a point is what makes the run silent: the placement is already known, and the cases
    // below expect no dialogs. A null names pointer means that no particular rules were requested.
    GSErrCode RunSilent(SpecRunResult& result, const GS::Array<GS::UniString>* names = nullptr)
    {
        API_Coord point;
        point.x = 10.0;
        point.y = 0.0;
        return Spec_Run(settings, names, &point, &result);
    }

    // The null point makes the run interactive. It shows the rule choice and, when there is
    // something to create, asks for the placement, so a test has to queue an answer for each
    // prompt it wants to get past.
    GSErrCode RunInteractive(SpecRunResult& result, const GS::Array<GS::UniString>* names = nullptr)
    {
        return Spec_Run(settings, names, nullptr, &result);
    }

    // The elements the run added, in GUID order.
    static std::vector<API_Guid> NewElements(const std::vector<API_Guid>& before)
    {
        // Works by difference: the caller takes AllElements before the run, and whatever the
        // project holds beyond that list was added. Deleted elements do not show up here.
        std::vector<API_Guid> added;
        for (const auto& entry : Host::GetProject().elements) {
            bool known = false;
            for (const API_Guid& guid : before) known = known || guid == entry.key;
            if (!known) added.push_back(entry.key);
        }
        return added;
    }

    static std::vector<API_Guid> AllElements()
    {
        std::vector<API_Guid> guids;
        for (const auto& entry : Host::GetProject().elements) guids.push_back(entry.key);
        return guids;
    }

    // Restart leaves this member alone, so the cases of one table share the same settings object.
    SyncSettings settings;
};

// Each row drives the run into one way of ending early, or into having nothing to do. Besides the
// code, stage, report and messages, every row demands an untouched project, no undo step and no
// host state left switched on.
TEST_F(SpecRunTest, EachFailureStageEndsWithItsCodeReportAndMessage)
{
    struct Case {
        const char* name;
        const char* fixture;
        const char* rule;  // replaces the fixture's rule; nullptr keeps it
        std::function<void()> arrange;
        bool interactive;
        std::vector<const char*> ruleNames;  // empty: none given
        GSErrCode code;
        Int32 stage;
        const char* report;   // part of a report line; "" when nothing is checked
        const char* message;  // the run's messages as "rule|text" lines
        size_t dialogs;       // rule choice and summary together
    };
    // Gets an interactive case past the rule choice. No point is queued with it, so the run then
    // stops at the placement pick.
    const auto answerChoice = [] { Host::QueueDialogAnswer(1); };
    // Code and stage vary independently. Unmatched names and a failed pick return an error with
    // SpecFail_None, while a cancelled rule choice returns the same code as the failed pick but
    // has a stage of its own. The two rows with OFF selected differ only in being interactive or
    // silent: same code, stage and report line, but the silent one has no message and no dialog.
    const std::vector<Case> cases = {
        {"nothing anywhere", "", nullptr, [] {}, true, {}, NoError, SpecFail_None, "", "", 0},
        {"rule reading fails everywhere", "spec_run.json", nullptr,
         [] { Host::FailHostCall("ACAPI_Element_GetPropertyDefinitions", Failed); }, true, {}, Failed,
         SpecFail_RulesNotFound, "Rules not found", "|Specification rules not found\n", 1},
        {"requested names match no rule", "spec_run.json", nullptr, [] {}, false, {"Spec/Other", "Rule"},
         NamesNotFound, SpecFail_None, "Requested rules not found", "", 0},
        {"selection carries no rule", "spec_run.json", nullptr, [] { Select({"OFF"}); }, true, {}, Failed,
         SpecFail_ReadParamsNotFound, "Parameters for read not found", "|Read properties/parameters not found\n", 1},
        {"silent run adds no localised message", "spec_run.json", nullptr, [] { Select({"OFF"}); }, false, {}, Failed,
         SpecFail_ReadParamsNotFound, "Parameters for read not found", "", 0},
        {"place element lacks an output key", "spec_run.json", "Spec_rule_v2{Row; g(mark;mark;;1) s(o;Size)}", [] {},
         true, {}, Failed, SpecFail_PlaceParamsNotFound, "Can't find parameters in place element: gdl : size\n",
         "|Required properties missing in Default Element or Favorite Element.\nVerify Classification and Property "
         "settings.\ngdl : size\n\n",
         1},
        {"rule choice cancelled", "spec_run.json", nullptr, [] {}, true, {}, Cancelled, SpecFail_CanceledByUser,
         "Execution interrupted by user", "", 1},
        {"every rule unticked", "spec_run.json", nullptr,
         [] { Host::QueueDialogScript({Host::ListClickStep(1, 15), Host::ClickStep(2)}); }, true, {}, Cancelled,
         SpecFail_CanceledByUser, "Execution interrupted by user", "", 1},
        {"placement pick fails", "spec_run.json", nullptr, answerChoice, true, {}, Cancelled, SpecFail_None, "", "", 2},
        // Its hotlink's source file keeps it locked.
        {"placed element cannot be unlocked", "spec_run_placed.json", nullptr,
         [] {
             Host::Model::FindElement(Host::GetProject(), Id("P-1"))->hotlinkGuid =
                 APIGuidFromString("5F000000-0000-4000-8000-0000000000C1");
         },
         false, {}, Failed, SpecFail_ExistingElementsLocked, "Existing spec elements are locked and cannot be unlocked",
         "|Existing spec elements are locked and cannot be unlocked\n", 0},
        {"no element created", "spec_run.json", nullptr, [] { Host::FailHostCall("ACAPI_Element_Create", Failed); },
         false, {}, Failed, SpecFail_NothingCreated, "Elements not created", "|Elements not created\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadRun(c.fixture, c.rule);
        c.arrange();
        // Taken after arrange, so that a change made there, such as the hotlink set on P-1, counts
        // as part of the starting state and not as something the run did.
        const std::string before = Host::SaveProjectText();
        GS::Array<GS::UniString> names;
        for (const char* name : c.ruleNames) names.Push(name);
        SpecRunResult result;
        result.prepareFailureStage = SpecFail_EmptyElementsList;  // the run resets it
        // A case without names passes a null pointer, not an empty array, because null is how a
        // caller says that it requests no particular rules.
        const GS::Array<GS::UniString>* given = c.ruleNames.empty() ? nullptr : &names;
        const GSErrCode err = c.interactive ? RunInteractive(result, given) : RunSilent(result, given);

        EXPECT_EQ(err, c.code);
        EXPECT_EQ(result.prepareFailureStage, c.stage);
        const std::string report = Host::GetReportText();
        // An empty string is found in any text, so searching for it would prove nothing; those
        // cases skip the check.
        if (*c.report != '\0') {
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        }
        // This is the tally line of a run that got as far as writing elements, so it must be
        // absent after every early stop.
        EXPECT_EQ(Occurrences(report, "SpecAll: Qty elements"), 0u) << report;
        EXPECT_EQ(Messages(result), c.message);
        // In this table the locked element is the one stop that also counts as a recovery error.
        EXPECT_EQ(result.hasRecoveryError, c.stage == SpecFail_ExistingElementsLocked);
        EXPECT_TRUE(Host::GetUndoSteps().empty());
        // Comparing the whole saved text catches any leftover change, including one that was made
        // outside an undo step.
        EXPECT_EQ(Host::SaveProjectText(), before);
        EXPECT_EQ(Host::GetDialogRecords().size(), c.dialogs);
        // Both are switched on for the time of the work, so each early return has to restore them;
        // otherwise the user would be left with suspended groups or an open progress window.
        EXPECT_FALSE(Host::IsSuspendGroupOn());
        EXPECT_FALSE(Host::IsProcessWindowOpen());
    }
}

// The run fails with the same code, stage and messages on both sides of the limit. The number of
// error elements and the mode decide only whether they are highlighted.
TEST_F(SpecRunTest, ErrorElementsAreHighlightedAndSelectedOnlyBelowTwenty)
{
    struct Case {
        const char* name;
        bool selectNineteen;
        bool interactive;
        size_t highlighted;
    };
    // The rows sit right at the limit: 20 elements highlight none, 19 highlight all 19, and the
    // same 19 in a silent run highlight none.
    const std::vector<Case> cases = {
        {"twenty visible", false, true, 0},
        {"nineteen selected", true, true, 19},
        {"nineteen in a silent run", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadRun("spec_run_errors.json");
        std::vector<API_Guid> chosen;
        // The ids are padded to two digits, so 1 gives E-01 and 19 gives E-19. One error element
        // of the fixture stays unselected.
        for (int i = 1; i <= 19; ++i) chosen.push_back(Id(((i < 10 ? "E-0" : "E-") + std::to_string(i)).c_str()));
        if (c.selectNineteen) Host::SetSelection(chosen);
        Host::QueueDialogAnswer(1);
        SpecRunResult result;
        const GSErrCode err = c.interactive ? RunInteractive(result) : RunSilent(result);

        // With nothing selected the run works on all visible elements and counts 20 errors; with a
        // selection it counts just the 19 selected.
        const int count = c.selectNineteen ? 19 : 20;
        EXPECT_EQ(err, Failed);
        EXPECT_EQ(result.prepareFailureStage, SpecFail_TooManyErrorElements);
        EXPECT_NE(Host::GetReportText().find("Too many element for highlight - " + std::to_string(count)),
                  std::string::npos);
        ASSERT_FALSE(result.messages.IsEmpty());
        // The total concerns the whole run, so it names no rule. Only the last message is checked,
        // which leaves room for others before it.
        EXPECT_EQ(Str(result.messages.GetLast().ruleName), "");
        EXPECT_EQ(Str(result.messages.GetLast().text), "Too many elements with error - " + std::to_string(count));
        EXPECT_EQ(Host::GetHighlight().elements.size(), c.highlighted);
        // Highlighted elements join the selection; otherwise it stays as the user left it.
        EXPECT_EQ(Host::GetSelection().size(), c.selectNineteen ? 19u : 0u);
        EXPECT_TRUE(Host::GetUndoSteps().empty());
        EXPECT_FALSE(Host::IsSuspendGroupOn());
    }
}

// Follows a successful run from its counters through the created elements to the undo steps, and
// then takes everything back to prove that nothing was changed outside those steps.
TEST_F(SpecRunTest, SilentRunCreatesRowsAsOneUndoStepThatUndoesExactly)
{
    LoadRun("spec_run.json");
    const std::string before = Host::SaveProjectText();
    // Has to be taken before the run, because NewElements finds the created rows by comparing
    // against it.
    const std::vector<API_Guid> elements = AllElements();
    SpecRunResult result;
    result.includeParameters = true;
    ASSERT_EQ(RunSilent(result), NoError) << Host::GetReportText();

    EXPECT_EQ(result.prepareFailureStage, SpecFail_None);
    EXPECT_EQ(result.elementsToCreate, 2);
    EXPECT_EQ(result.elementsToModify, 0);
    EXPECT_EQ(result.elementsToDelete, 0);
    ASSERT_EQ(result.rules.GetSize(), 1u);
    EXPECT_EQ(Str(result.rules[0]), "Spec/Rule");
    EXPECT_EQ(result.stats[0].created, 2);
    EXPECT_EQ(result.create.succeeded, 2);
    EXPECT_EQ(result.create.failed, 0);
    EXPECT_FALSE(result.hasPrimaryError);
    EXPECT_EQ(Messages(result), "");
    EXPECT_EQ(result.created.GetSize(), 2u);
    // The text has to be spelled as the report writes it. The trailing space matters too: it keeps
    // a count such as 20 from passing as 2.
    EXPECT_NE(Host::GetReportText().find("SpecAll: Qty elements - 4 wrtite to - 2 "), std::string::npos)
        << Host::GetReportText();

    // One element per mark: its sum, the rule's name, its sources and the favourite's class.
    const std::vector<API_Guid> made = NewElements(elements);
    ASSERT_EQ(made.size(), 2u);
    std::map<std::string, API_Guid> byMark;
    // Two rows with the same mark would collapse into one entry, which the size check that follows
    // would reveal.
    for (const API_Guid& guid : made) byMark[Gdl(guid, "o")] = guid;
    ASSERT_EQ(byMark.size(), 2u);
    EXPECT_EQ(Gdl(byMark["M1"], "q"), "2");
    EXPECT_EQ(Gdl(byMark["M2"], "q"), "1");
    for (const API_Guid& guid : made) {
        const Host::Model::Element& element = Model(guid);
        EXPECT_EQ(Str(element.libraryPart), "Row part");
        EXPECT_EQ(element.classification.GetSize(), 1u);
        EXPECT_EQ(PropertyText(Str(APIGuidToString(guid)).c_str(), "Spec name"), "Spec/Rule");
    }
    // S-1 and S-3 carry mark M1, which gives its row the sum 2. S-2 must not be listed among its
    // sources. The order of the GUIDs in the text is left open.
    const std::string sources = PropertyText(Str(APIGuidToString(byMark["M1"])).c_str(), "Sources");
    for (const char* id : {"S-1", "S-3"})
        EXPECT_NE(sources.find(Str(APIGuidToString(Id(id)))), std::string::npos) << sources;
    EXPECT_EQ(sources.find(Str(APIGuidToString(Id("S-2")))), std::string::npos) << sources;

    // The rows' synchronisation rule writes "Row text", so the synchronisation makes a step of its own.
    EXPECT_EQ(PropertyText(Str(APIGuidToString(byMark["M2"])).c_str(), "Row text"), "M2");
    EXPECT_EQ(Host::GetUndoSteps(), (std::vector<std::string>{"Update spec elements", "Sync of properties and parameters"}));
    EXPECT_FALSE(Host::IsSuspendGroupOn());
    // Undoes until no step is left, so the comparison covers the run's own step and the
    // synchronisation step together.
    while (Host::UndoLastStep()) {
    }
    EXPECT_EQ(Host::SaveProjectText(), before);
}

// The run may switch suspension off at its end only if it was the one to switch it on. Clearing it
// regardless of the state it found would fail here.
TEST_F(SpecRunTest, GroupSuspensionTheUserChoseIsKept)
{
    LoadRun("spec_run.json");
    const GS::Array<API_Guid> none;
    ASSERT_EQ(ACAPI_Element_Tool(none, APITool_SuspendGroups, nullptr), NoError);
    ASSERT_TRUE(Host::IsSuspendGroupOn());
    SpecRunResult result;
    EXPECT_EQ(RunSilent(result), NoError);
    EXPECT_TRUE(Host::IsSuspendGroupOn());
}

// P-1 already stands for mark M1, so the run only has to update it. Asking for a point would end
// the run as cancelled, since none is queued.
TEST_F(SpecRunTest, ModifyOnlyRunAsksForNoPointAndStillMakesTheUndoStep)
{
    LoadRun("spec_run_placed.json");
    const std::string before = Host::SaveProjectText();
    Host::QueueDialogAnswer(1);  // the rule choice; no point is queued
    SpecRunResult result;
    ASSERT_EQ(RunInteractive(result), NoError) << Host::GetReportText();

    EXPECT_EQ(result.elementsToCreate, 0);
    EXPECT_EQ(result.elementsToModify, 1);
    ASSERT_EQ(result.stats.GetSize(), 1u);
    EXPECT_EQ(result.stats[0].modified, 1);
    EXPECT_EQ(Gdl(Id("P-1"), "q"), "2");
    EXPECT_EQ(Gdl(Id("P-1"), "o"), "M1");
    // No synchronisation rule here: the run's step stands alone.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Update spec elements"});
    // The rule choice and the summary, nothing else.
    EXPECT_EQ(Host::GetDialogRecords().size(), 2u);
    while (Host::UndoLastStep()) {
    }
    EXPECT_EQ(Host::SaveProjectText(), before);
}

// The report shows the order in which sources are tried. The selection yields no rule, the default
// element does, and the search ends there without reaching the visible elements.
TEST_F(SpecRunTest, SelectionInAnotherDatabaseFallsBackToTheDefaultElementsRule)
{
    LoadRun("spec_run_db.json");
    const std::vector<API_Guid> elements = AllElements();
    SpecRunResult result;
    ASSERT_EQ(RunSilent(result), NoError) << Host::GetReportText();

    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("Create spec from selection"), std::string::npos) << report;
    EXPECT_NE(report.find("Create spec from default element"), std::string::npos) << report;
    EXPECT_EQ(report.find("Create spec from all visible element"), std::string::npos) << report;
    const std::vector<API_Guid> made = NewElements(elements);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Gdl(made[0], "o"), "ON-SHEET");
}

TEST_F(SpecRunTest, OneFailedRowIsAccountedForInTheResultAndTheSummary)
{
    LoadRun("spec_run.json");
    // The last argument limits the failure to a single call, so one of the two rows fails and the
    // other is created. Without it, as in the failure table, every create call fails.
    Host::FailHostCall("ACAPI_Element_Create", Failed, 1);
    Host::QueueDialogAnswer(1);
    // This run creates elements, so it does ask for a placement; without the queued point it would
    // stop as cancelled before creating anything.
    Host::QueuePointInput({10.0, 0.0, 0.0});
    SpecRunResult result;
    // A partly failed run still returns NoError. Callers learn about the lost row from the flags,
    // the counters and the message.
    EXPECT_EQ(RunInteractive(result), NoError);

    EXPECT_TRUE(result.hasPrimaryError);
    EXPECT_TRUE(result.hasUnconfirmedCreate);
    EXPECT_EQ(result.create.failed, 1);
    // The count ends as the number of elements really made, 1, while the message keeps the planned
    // 2.
    EXPECT_EQ(result.elementsToCreate, 1);
    // The rule counts the element that was made.
    ASSERT_EQ(result.stats.GetSize(), 1u);
    EXPECT_EQ(result.stats[0].created, 1);
    EXPECT_EQ(Messages(result), "Spec/Rule|Created 1 of 2 elements\n");
    const std::vector<Host::DialogRecord> dialogs = Host::GetDialogRecords();
    ASSERT_EQ(dialogs.size(), 2u);
    // Dialog items are numbered from 1 and the record's list from 0, so item 4 is entry 3. The
    // summary is the last dialog shown.
    const std::string summary = dialogs.back().closed.items.at(MessageItem - 1).text;
    EXPECT_NE(summary.find("[Spec/Rule] \xE2\x80\x94 Created 1 of 2 elements"), std::string::npos) << summary;
    ASSERT_FALSE(Host::GetUndoSteps().empty());
    // Only the first step is checked, because a synchronisation step may follow it.
    EXPECT_EQ(Host::GetUndoSteps()[0], "Update spec elements");
}

}  // namespace
