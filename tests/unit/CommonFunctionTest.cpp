// Element utilities: selection, progress, making elements editable, highlight, Teamwork and
// the lookups by property value and attribute name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "CommonFunction.hpp"
#include "Host.hpp"
#include "HostEditing.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace {

// Expected report lines are built by adding this text in front, so a change to the start of the
// reported lines is followed in one place.
const std::string Prefix = "Quillmark addon 2.01: ";

// Callers make elements editable inside their undo step.
bool PrepareInStep(const GS::HashSet<API_Guid>& elements, Int32& status)
{
    // Starts out false, so a command that never runs its lambda counts as a failed preparation.
    // The lambda returns NoError even when the preparation fails: the step then ends normally and
    // the outcome travels back through ready and status.
    bool ready = false;
    ACAPI_CallUndoableCommand("Prepare", [&] {
        ready = PrepareElementsForUpdate(elements, status);
        return NoError;
    });
    return ready;
}

// Splits the whole report at its newlines. The newline that ends the last message adds no empty
// entry, so the size of the result can be compared with the number of messages expected.
std::vector<std::string> ReportLines()
{
    std::vector<std::string> lines;
    std::istringstream in(Host::GetReportText());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CommonFunction : public TestHost::AddOnTest {
protected:
    // Looks the layer up in the live project at each call, so it shows the state after the
    // preceding step. The index must exist in the loaded project, because the lookup result is
    // dereferenced directly.
    static const Host::Model::Layer& Layer(API_AttributeIndex index)
    {
        return *Host::Model::FindLayer(Host::GetProject(), index);
    }
};

// ---- selection and long loops ----

TEST_F(CommonFunction, EmptySelectionAlertsOnlyWhenAsked)
{
    Load("layers_editing.json");
    EXPECT_TRUE(GetSelectedGuids(false, false).IsEmpty());
    EXPECT_TRUE(Host::GetAlerts().empty());

    // The first argument asks for the alert. The result is empty with or without it, so callers
    // can test the array alone.
    EXPECT_TRUE(GetSelectedGuids(true, false).IsEmpty());
    const std::vector<Host::Alert> alerts = Host::GetAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].text, "Empty");

    // Only locked elements selected and only editable ones asked for: empty as well.
    Host::SetSelection({Id("W-LOCKED")});
    EXPECT_TRUE(GetSelectedGuids(true, true).IsEmpty());
    // Alerts add up over the test: one from the empty selection before, one from this call.
    // Neither leaves anything in the report.
    EXPECT_EQ(Host::GetAlerts().size(), 2u);
    EXPECT_TRUE(Host::GetReportText().empty());
}

TEST_F(CommonFunction, SelectionKeepsTheHostsOrder)
{
    Load("layers_editing.json");
    Host::SetSelection({Id("D-1"), Id("W-LOCKED"), Id("W-1")});
    EXPECT_EQ(GetSelectedGuids(false, false), (GS::Array<API_Guid>{Id("D-1"), Id("W-LOCKED"), Id("W-1")}));
    // Of the three selected elements only W-1 passes the editable filter. The filter drops entries
    // and leaves the order of the rest to the host.
    EXPECT_EQ(GetSelectedGuids(false, true), (GS::Array<API_Guid>{Id("W-1")}));
}

// StepProgress raises the counter on each call but shows only some values. Of the 25 calls, 1 to 9
// appear one by one, then 10 and 20; 11 to 19 and 21 to 25 change the counter without an event.
TEST_F(CommonFunction, StepProgressShowsTheFirstNineStepsThenEveryTenth)
{
    Int32 counter = 0;
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(StepProgress("step", counter));
    EXPECT_EQ(counter, 25);
    std::vector<Int32> shown;
    for (const Host::ProcessWindowEvent& event : Host::GetProcessWindowEvents()) {
        EXPECT_EQ(event.kind, Host::ProcessWindowEvent::Phase);
        EXPECT_EQ(event.text, "step");
        EXPECT_TRUE(event.showPercent);
        shown.push_back(event.value);
    }
    EXPECT_EQ(shown, (std::vector<Int32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}));
}

TEST_F(CommonFunction, StepProgressReportsTheCancel)
{
    // With the limit at 3 the first two calls return false and the third returns true, which is
    // the caller's signal to leave its loop.
    Host::SetProcessCancelAfter(3);
    Int32 counter = 0;
    EXPECT_FALSE(StepProgress("step", counter));
    EXPECT_FALSE(StepProgress("step", counter));
    EXPECT_TRUE(StepProgress("step", counter));
}

TEST_F(CommonFunction, ProcessWindowGuardClosesOnlyWhileSet)
{
    const GS::UniString title = "T";
    const Int32 phases = 1;
    // Title and phase count are passed by address, hence the named variables above. Each guard
    // below sits in a block of its own, so its destructor has run before the next check looks at
    // the window.
    ACAPI_ProcessWindow_InitProcessWindow(&title, &phases);
    { CloseProcessWindowGuard keep(false); }
    EXPECT_TRUE(Host::IsProcessWindowOpen());
    { CloseProcessWindowGuard guard; }
    EXPECT_FALSE(Host::IsProcessWindowOpen());
}

TEST_F(CommonFunction, CallOnSelectedGuidsReportsCountAndTime)
{
    Load("layers_editing.json");
    Host::SetSelection({Id("W-1"), Id("W-LOCKED"), Id("D-1")});
    std::vector<std::pair<API_Guid, UInt32>> calls;
    const auto callback = [&](const API_Guid& guid, UInt32 index) {
        calls.emplace_back(guid, index);
        // Moves the test clock by 5 ms per element instead of waiting. Three calls make the 15 ms
        // that the report line must show exactly.
        Host::AdvanceClock(5);
    };
    CallOnSelectedGuids(callback, true, false, "Sum");
    ASSERT_EQ(calls.size(), 3u);
    // The index handed to the callback counts from zero, so the third selected element arrives
    // with 2.
    EXPECT_EQ(calls[2], std::make_pair(Id("D-1"), UInt32(2)));
    EXPECT_EQ(Host::GetReportText(), Prefix + "Sum Selected:  3 qty 15 ms \n");
    const std::vector<Host::ProcessWindowEvent> events = Host::GetProcessWindowEvents();
    // Five events for three elements: the first carries the function's title, the second the
    // working text and the last closes the window.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events.front().text, "Sum");
    EXPECT_EQ(events[1].text, "working...");
    EXPECT_EQ(events.back().kind, Host::ProcessWindowEvent::Close);
}

TEST_F(CommonFunction, CallOnSelectedGuidsStopsWhenCancelled)
{
    Load("layers_editing.json");
    Host::SetSelection({Id("W-1"), Id("W-LOCKED"), Id("D-1")});
    Host::SetProcessCancelAfter(2);
    int calls = 0;
    CallOnSelectedGuids([&](const API_Guid&, UInt32) { ++calls; }, false, false, "Sum");
    // The limit is 2 but only one callback has run, so the cancel is noticed before the second
    // element is handed over. A callback never has to undo an element it was given after the
    // cancel.
    EXPECT_EQ(calls, 1);
    // A cancelled run still closes its window, but it writes no count and time line, since the sum
    // would cover only part of the selection.
    EXPECT_FALSE(Host::IsProcessWindowOpen());
    EXPECT_TRUE(Host::GetReportText().empty());
}

TEST_F(CommonFunction, CallOnSelectedGuidsWithoutSelection)
{
    Load("layers_editing.json");
    std::vector<API_Guid> calls;
    const auto callback = [&](const API_Guid& guid, UInt32) { calls.push_back(guid); };
    CallOnSelectedGuids(callback, false, false, "Sum");
    // Without a selection and without the alert the callback runs once with the null guid.
    // Callbacks passed with the first flag off must therefore cope with APINULLGuid.
    EXPECT_EQ(calls, std::vector<API_Guid>{APINULLGuid});
    calls.clear();
    CallOnSelectedGuids(callback, true, false, "Sum");
    // With the alert asked for, the user is told and the callback is not run at all. Neither
    // variant opens a process window or reports a time.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Host::GetAlerts().size(), 1u);
    EXPECT_TRUE(Host::GetProcessWindowEvents().empty());
    EXPECT_TRUE(Host::GetReportText().empty());
}

// ---- making elements editable ----

TEST_F(CommonFunction, PrepareSingleUserUnhidesUnlocksAndReservesNothing)
{
    Load("layers_editing.json");
    // A value the function does not return in these tests, so the check for 0 shows that status
    // was really written.
    Int32 status = -1;
    EXPECT_TRUE(PrepareInStep({Id("W-BOTH"), Id("W-HIDDEN"), Id("W-OWNLOCK")}, status));
    EXPECT_EQ(status, 0);
    // Layer 4 starts out hidden and locked, as the next test shows by finding it so after leaving
    // it alone. Preparing a wall on it must clear both flags.
    EXPECT_FALSE(Layer(4).hidden);
    EXPECT_FALSE(Layer(4).locked);
    EXPECT_FALSE(Layer(2).hidden);
    for (const char* id : {"W-BOTH", "W-OWNLOCK"})
        EXPECT_TRUE(ACAPI_Element_Filter(Id(id), APIFilt_IsEditable | APIFilt_OnVisibleLayer)) << id;
    // A single user project has no reservations to make, and success is silent in the report.
    EXPECT_TRUE(Host::GetReservationChanges().empty());
    EXPECT_TRUE(Host::GetReportText().empty());

    EXPECT_TRUE(PrepareInStep({}, status));
    // An empty set counts as prepared but gives status 1 instead of 0, so a nonzero status alone
    // does not mean failure: read the return value as well.
    EXPECT_EQ(status, 1);
}

TEST_F(CommonFunction, LayersOfDoorsAndOfVisibleElementsStayAsTheyAre)
{
    Load("layers_editing.json");
    Int32 status = -1;
    // A door's layer is left alone; so is a locked layer whose elements are visible.
    EXPECT_TRUE(PrepareInStep({Id("D-1"), Id("W-LOCKED")}, status));
    // Both elements count as ready with status 0 even though their layers keep their flags.
    // Success therefore does not promise that each layer involved is now unlocked.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Layer(4).hidden);
    EXPECT_TRUE(Layer(4).locked);
    EXPECT_TRUE(Layer(3).locked);
}

TEST_F(CommonFunction, PrepareFailsOnHotlinkedElements)
{
    Load("layers_editing.json");
    Int32 status = -1;
    // One hotlinked element fails the whole call. W-OWNLOCK on its own terms can be prepared, as
    // the single user test shows, so status 2 comes from its companion.
    EXPECT_FALSE(PrepareInStep({Id("W-OWNLOCK"), Id("W-HOTLINK")}, status));
    EXPECT_EQ(status, 2);
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 1u);
    // A search with rfind from position 0 that returns 0 means "starts with". The end of the
    // message is left open, so only its fixed beginning is pinned here.
    EXPECT_EQ(lines[0].rfind(Prefix + "!! ERROR !!PrepareElementsForUpdate: Unlock elements ", 0), 0u) << lines[0];
}

TEST_F(CommonFunction, PrepareReservesInTeamwork)
{
    Load("teamwork_reservations.json");
    Int32 status = -1;
    EXPECT_TRUE(PrepareInStep({Id("FREE-HIDDEN"), Id("MINE")}, status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(Host::Model::FindLayer(Host::GetProject(), 2)->hidden);
    // The reservation goes to user 3, the id GetTeamworkInfo returns for this same project.
    EXPECT_EQ(Host::Model::FindElement(Host::GetProject(), Id("FREE-HIDDEN"))->reservedBy, 3);
    // MINE needs no reservation, so two elements lead to a single change.
    ASSERT_EQ(Host::GetReservationChanges().size(), 1u);

    // A reservation can succeed in part: FREE ends up reserved by user 3 although OTHER makes the
    // call fail with status 4. Callers that give up after false still hold what was reserved on
    // the way.
    EXPECT_FALSE(PrepareInStep({Id("FREE"), Id("OTHER")}, status));
    EXPECT_EQ(status, 4);
    EXPECT_EQ(Host::GetReservationDialogCount(), 1);
    EXPECT_EQ(Host::Model::FindElement(Host::GetProject(), Id("FREE"))->reservedBy, 3);
    // Compares the entire report, which also proves that the successful call before wrote nothing.
    // This message has no error mark, unlike the one for hotlinked elements.
    EXPECT_EQ(Host::GetReportText(), Prefix + "PrepareElementsForUpdate: Can't reserve elements \n");
}

TEST_F(CommonFunction, UnhideUnlockReportsUnknownElementsAndLayers)
{
    Load("layers_editing.json");
    UnhideUnlockElementLayer(APIGuidFromString("00000000-0000-4000-8000-00000000DEAD"));
    // The explicit type picks the overload that takes a layer index instead of an element guid.
    // Both return without a result to check, so the report is where a failure shows up.
    UnhideUnlockElementLayer(API_AttributeIndex(9));
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("!! ERROR !!UnhideUnlockElementLayer:  GUID element: 00000000-0000-4000-8000-00000000DEAD APIERR_BADID"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("!! ERROR !!UnhideUnlockElementLayer: ACAPI_Attribute_Get APIERR_BADINDEX"),
              std::string::npos)
        << lines[1];
}

// ---- highlight, Teamwork, project ----

TEST_F(CommonFunction, HighlightClearsThenColoursEveryElementOrange)
{
    Load("layers_editing.json");
    ASSERT_EQ(HighlightElementList({Id("W-1"), Id("D-1")}), NoError);
    ASSERT_EQ(HighlightElementSet({Id("W-UP")}), NoError);
    // Each of the two calls clears before it colours. After the second only W-UP is left; without
    // the clearing W-1 and D-1 would still be in the list.
    EXPECT_EQ(Host::GetHighlightClearCount(), 2);
    const Host::Highlight highlight = Host::GetHighlight();
    ASSERT_EQ(highlight.elements.size(), 1u);
    EXPECT_EQ(highlight.elements[0].first, Id("W-UP"));
    EXPECT_EQ(highlight.elements[0].second, (API_RGBAColor{1.0, 0.65, 0.0, 1.0}));
    // Elements outside the list are given no colour, and the 3D wireframe setting is not touched
    // either.
    EXPECT_FALSE(highlight.nonHighlightColor.has_value());
    EXPECT_FALSE(highlight.wireframe3D.has_value());
}

TEST_F(CommonFunction, TeamworkInfoAndTestProjects)
{
    Load("teamwork_reservations.json");
    bool isTeamwork = false;
    short userId = 0;
    ASSERT_EQ(GetTeamworkInfo(isTeamwork, userId), NoError);
    EXPECT_TRUE(isTeamwork);
    EXPECT_EQ(userId, 3);

    struct Case {
        const char* name;
        bool untitled;
        bool test;
    };
    // The word counts inside a longer name too. The untitled project named "test" is expected to
    // give false.
    for (const Case& c : {Case{"My TEST house", false, true}, Case{"house", false, false},
                          Case{"test", true, false}}) {
        Host::GetProject().info.name = c.name;
        Host::GetProject().info.untitled = c.untitled;
        EXPECT_EQ(IsTestProject(), c.test) << c.name;
    }
}

// ---- lookups ----

TEST_F(CommonFunction, ElementsByPropertyValue)
{
    Load("property_search.json");
    const Host::Model::Project& project = Host::GetProject();
    API_PropertyDefinition definition;
    // Leaves the key of the last definition in definition.guid, so the test need not spell the
    // guid out. The availability is then fetched with it, as the search goes through those
    // classification items.
    for (const auto& entry : project.propertyDefinitions) definition.guid = entry.key;
    definition.availability = project.propertyDefinitions.Get(definition.guid).availability;
    // Starts with an element that must not be in the answer: the exact comparison below fails if
    // the search appends to the array instead of replacing its contents.
    GS::Array<API_Guid> found{Id("WALL")};

    ASSERT_EQ(GetElementByPropertyDescription(definition, "D-1", found), NoError);
    // Doors first, as the availability lists them; default, hidden and other values left out.
    EXPECT_EQ(found, (GS::Array<API_Guid>{Id("D-MATCH"), Id("W-MATCH")}));
    EXPECT_TRUE(Host::GetReportText().empty());

    const API_Guid unknownItem = APIGuidFromString("00000000-0000-4000-8000-00000000DEAD");
    definition.availability.Push(unknownItem);
    // The unknown item stands last in the availability. Its error is returned and reported once,
    // but the matches from the readable items stay in the array, so an error does not mean an
    // empty result.
    EXPECT_EQ(GetElementByPropertyDescription(definition, "d-2", found), APIERR_BADID);
    EXPECT_EQ(found, (GS::Array<API_Guid>{Id("D-OTHER")}));
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("GetElementByPropertyDescription: ACAPI_Element_GetElementsWithClassification"),
              std::string::npos);
}

TEST_F(CommonFunction, AttributeIndexByNameOrByDigits)
{
    Load("layers_editing.json");
    struct Case {
        const char* name;
        API_AttrTypeID type;
        bool found;
        API_AttributeIndex index;
        std::vector<std::string> messages;  // report messages, in order
    };
    // The name is tried first. For "2" that search fails and is reported, then the digits give
    // index 2, which exists. For "7" the digits are read as well, but no such layer exists: the
    // answer is false while the index stays 7. "Nope" has no digits and ends at 0. Callers must go
    // by the returned bool, not by the index.
    const Case cases[] = {
        {"Locked", API_LayerID, true, 3, {}},
        {"2", API_LayerID, true, 2, {"ACAPI_Attribute_Search2"}},
        {"7", API_LayerID, false, 7, {"ACAPI_Attribute_Search7", "ACAPI_Attribute_Search - UniStringToDouble7"}},
        {"Nope", API_LayerID, false, 0, {"ACAPI_Attribute_SearchNope", "ACAPI_Attribute_Search - Nope"}},
        {"Locked", API_ZombieAttrID, false, 0, {}},
    };
    for (const Case& c : cases) {
        // Empties the report so that the lines counted below belong to this case alone.
        Host::ClearReport();
        API_AttributeIndex index = -1;
        EXPECT_EQ(API_AttributeIndexFindByName(c.name, c.type, index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        const std::vector<std::string> lines = ReportLines();
        // Has to be an assertion that stops the test: the loop below uses the line number as an
        // index into the expected messages.
        ASSERT_EQ(lines.size(), c.messages.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The closing space marks the end of the searched name, so a line about "23" could not
            // pass for one about "2".
            const std::string start = Prefix + "!! ERROR !!API_AttributeIndexFindByName: " + c.messages[i] + " ";
            EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
        }
    }
}

}  // namespace
