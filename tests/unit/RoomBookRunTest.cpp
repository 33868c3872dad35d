// The zone-finishing run as a whole: which zones it takes, the phases it shows, the layer
// combination it puts in force and where a failure or a cancel stops it.
#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostEditing.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "PropertyCache.hpp"
#include "roombook/RoomBook.hpp"

namespace {

// Separates a run that found no zone from one that stopped for another reason; several tests check
// that it is absent.
const char* const NoZoneText = "Zones not found or all not editable";
// Name under which the drawing command appears in the host's command log, and so the sign that a
// run got as far as drawing.
const char* const DrawStep = "Create finishing elements for the zones";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Calls the run directly, without the add-on's command layer, and judges it by what it leaves in
// the host: report text, process window events, command log, undo steps and current layer
// combination. Open or OpenText must come before a run, and Restart between cases, since failures
// set on the host and recorded events would otherwise carry over.
class RoomBookRunTest : public TestHost::AddOnTest {
protected:
    // Loads a project as a menu command finds it: property cache fresh, report empty.
    void Open(const std::string& fixture)
    {
        // The cache is filled from the loaded project, so it is refreshed after loading; report
        // and window events are cleared last, so that they hold just what the test itself causes.
        Load(fixture);
        UpdatePropertyCache();
        Host::ClearReport();
        Host::ClearProcessWindowEvents();
    }

    // A fresh host between the cases of one test.
    void Restart()
    {
        // Repeats by hand what the test framework does around a test. The project is gone
        // afterwards, so a load has to follow before anything is looked up or run.
        TearDown();
        SetUp();
    }

    void OpenText(const std::string& json)
    {
        // Takes project text that a test has altered, for variants of a fixture that aren't worth
        // a file of their own.
        LoadAndRefresh(json);
        Host::ClearProcessWindowEvents();
    }

    static std::string FixtureText(const std::string& fixture)
    {
        return TestHost::ReadFile(TestHost::FixturePath(fixture));
    }

    // The window's title, then each phase text once, in the order first shown.
    static std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const Host::ProcessWindowEvent& e : Host::GetProcessWindowEvents()) {
            // Progress values are left out; the opening and the phases carry the titles. A text is
            // dropped when it equals the one just before it, so a phase coming back later would be
            // listed again.
            if (e.kind != Host::ProcessWindowEvent::Open && e.kind != Host::ProcessWindowEvent::Phase) continue;
            if (titles.empty() || titles.back() != e.text) titles.push_back(e.text);
        }
        return titles;
    }

    static bool Shown(const std::string& title)
    {
        // Compares whole titles, so a phase with a count in it must be given with the right
        // number, as in "Collect info from 1 room(s)".
        for (const std::string& t : Titles())
            if (t == title) return true;
        return false;
    }

    static API_AttributeIndex CurrentCombination()
    {
        API_AttributeIndex index = 0;
        // A failed query is recorded as a test failure and the index stays 0, which none of the
        // expected values here equals.
        EXPECT_EQ(ACAPI_Navigator_GetCurrLayerComb(&index), NoError);
        return index;
    }

    static void Run(const std::vector<API_Guid>& zones = {})
    {
        GS::Array<API_Guid> list;
        for (const API_Guid& zone : zones) list.Push(zone);
        // No result list is passed, so tests that need the records call RoomBook or
        // RoomBook_FromMenu themselves.
        RoomBook(nullptr, list);
    }
};

TEST_F(RoomBookRunTest, NoEditableZoneIsReportedAndTheWindowClosed)
{
    // The loop below searches from the start each time and ends because the new layer name no
    // longer matches the pattern. The 16 is the length of the replaced text, quotes included.
    std::string json = FixtureText("roombook_run.json");
    // Every zone on the locked layer.
    for (size_t at = json.find("\"layer\": \"Rooms\""); at != std::string::npos; at = json.find("\"layer\": \"Rooms\""))
        json.replace(at, 16, "\"layer\": \"Locked rooms\"");
    OpenText(json);
    // A selected wall is no zone, so the run turns to all editable zones and finds none there
    // either.
    Host::SetSelection({Id("W-S")});
    GS::Array<Roombook::RoomBookFinishResult> results;
    // A leftover record from an earlier run: the list must come back empty even though this run
    // stops before producing anything.
    results.Push(Roombook::RoomBookFinishResult());
    RoomBook_FromMenu(&results);
    EXPECT_TRUE(results.IsEmpty());
    EXPECT_TRUE(Contains(Host::GetReportText(), std::string("RoomBook err: ") + NoZoneText))
        << Host::GetReportText();
    EXPECT_FALSE(Host::IsProcessWindowOpen());
    // The title alone, without a phase: the run stops before collecting, yet it has opened the
    // window and must close it again.
    EXPECT_EQ(Titles(), std::vector<std::string>{"RoomBook"});
    EXPECT_EQ(Host::GetProcessWindowEvents().back().kind, Host::ProcessWindowEvent::Close);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

// A selection counts just through its editable zones; other elements in it are skipped. With none
// left, all editable zones are taken, so selecting only Z-LOCKED gives Z-ROOM and Z-SPARE, and
// this fallback isn't reported.
TEST_F(RoomBookRunTest, ZonesComeFromTheUsableSelectionElseFromAllEditableZones)
{
    Open("roombook_run.json");
    struct Case {
        std::vector<const char*> selected;
        std::vector<const char*> zones;
    };
    const Case cases[] = {
        {{}, {"Z-ROOM", "Z-SPARE"}},
        {{"Z-SPARE"}, {"Z-SPARE"}},
        {{"W-S", "Z-SPARE", "D-1"}, {"Z-SPARE"}},
        {{"W-S"}, {"Z-ROOM", "Z-SPARE"}},  // no zone selected
        {{"Z-LOCKED"}, {"Z-ROOM", "Z-SPARE"}},  // the only selected zone is not editable
    };
    for (const Case& c : cases) {
        std::vector<API_Guid> selection;
        for (const char* id : c.selected) selection.push_back(Id(id));
        Host::SetSelection(selection);
        GS::Array<API_Guid> zones;
        ASSERT_TRUE(RoomBook_GetZones(zones));
        GS::Array<API_Guid> expected;
        for (const char* id : c.zones) expected.Push(Id(id));
        EXPECT_EQ(zones, expected) << c.selected.size() << " selected";
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(RoomBookRunTest, ListingTheZonesCanFail)
{
    Open("roombook_run.json");
    // Nothing is selected, so the zones have to come from the element list, the call made to fail
    // here. False with the call's name in the report sets this apart from a project that merely
    // has no usable zone.
    Host::FailHostCall("ACAPI_Element_GetElemList", APIERR_GENERAL);
    GS::Array<API_Guid> zones;
    EXPECT_FALSE(RoomBook_GetZones(zones));
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "RoomBook err: ACAPI_Element_GetElemList")) << report;
    EXPECT_FALSE(Contains(report, NoZoneText));
}

// The filter belongs to choosing the zones, not to the run: a locked zone named by the caller gets
// as far as the collecting phase.
TEST_F(RoomBookRunTest, AGivenZoneListIsUsedWithoutTheEditabilityFilter)
{
    Open("roombook_run.json");
    Run({Id("Z-LOCKED")});
    EXPECT_FALSE(Contains(Host::GetReportText(), NoZoneText));
    EXPECT_TRUE(Shown("Collect info from 1 room(s)"));
    EXPECT_FALSE(Host::IsProcessWindowOpen());
}

TEST_F(RoomBookRunTest, ThePhasesAreShownInOrder)
{
    Open("roombook_run.json");
    GS::Array<Roombook::RoomBookFinishResult> results;
    GS::Array<API_Guid> zones;
    // A room with few elements: the window shows only the first nine steps and every tenth.
    zones.Push(Id("Z-SPARE"));
    RoomBook(&results, zones);
    EXPECT_EQ(zones.GetSize(), 1u);  // the caller's list is not touched

    const std::vector<std::string> titles = Titles();
    ASSERT_GE(titles.size(), 5u) << ::testing::PrintToString(titles);
    EXPECT_EQ(titles[0], "RoomBook");
    EXPECT_EQ(titles[1], "Collect info from 1 room(s)");
    // The number of elements depends on the fixture, so the test checks the text before and after
    // it; 12 is the length of the ending.
    EXPECT_EQ(titles[2].rfind("Read data from ", 0), 0u) << titles[2];
    EXPECT_EQ(titles[2].substr(titles[2].size() - 12), " elements(s)");
    EXPECT_EQ(titles[3], "Calculate finising elements for 1 room(s)");
    EXPECT_EQ(titles[4], "Calculate material for 1 room(s)");
    EXPECT_FALSE(Host::IsProcessWindowOpen());
}

// The fixture starts with combination 1 in force and holds the renamed one as 2. Each name is
// tried twice, by the activation alone and by a whole run on a fresh host, so the changes counted
// at the end come from the run.
TEST_F(RoomBookRunTest, AFinishingLayerCombinationIsPutInForceElseTheCurrentOneKept)
{
    struct Case {
        const char* name;
        bool activated;
        API_AttributeIndex current;
    };
    const Case cases[] = {
        {"Finishes QLMRK_FIN", true, 2},
        {"qlmrk_fin old", false, 1},  // the name must end with it
        {"Finishes", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = FixtureText("roombook_run.json");
        // The 18 is the length of the name replaced, so the rest of the project text stays intact
        // whatever the length of the new one.
        json.replace(json.find("Finishes QLMRK_FIN"), 18, c.name);
        OpenText(json);
        EXPECT_EQ(FinishLayerCombination_Activate(), c.activated);
        EXPECT_EQ(CurrentCombination(), c.current);

        Restart();
        OpenText(json);
        Run({Id("Z-SPARE")});
        EXPECT_EQ(CurrentCombination(), c.current);
        EXPECT_EQ(Host::GetLayerCombinationChanges().size(), c.activated ? 1u : 0u);
        Restart();
    }
}

TEST_F(RoomBookRunTest, AnUnreadableCombinationListActivatesNothing)
{
    Open("roombook_run.json");
    Host::FailHostCall("ACAPI_Attribute_GetAttributesByType", APIERR_GENERAL);
    EXPECT_FALSE(FinishLayerCombination_Activate());
    // The call still fails here. The run treats a missing combination as no obstacle: it keeps
    // combination 1 and goes on to collect.
    Run({Id("Z-SPARE")});
    EXPECT_EQ(CurrentCombination(), 1);
    EXPECT_TRUE(Shown("Collect info from 1 room(s)"));
}

// A first run without a cancel records the window events, which tell at which update each phase
// begins. Every phase then gets a fresh run cancelled at that update, which must stop there,
// report the interruption once and run no command.
TEST_F(RoomBookRunTest, ACancelInAnyPhaseBeforeDrawingWritesNothing)
{
    Open("roombook_run.json");
    Run({Id("Z-SPARE")});
    // Uncancelled, the run goes on to the configuration check, which this project fails.
    const char* const checked = "`quill_mark_fin_class` not found";
    const char* const interrupted = "RoomBook: Execution interrupted by user";
    ASSERT_TRUE(Contains(Host::GetReportText(), checked));
    EXPECT_FALSE(Contains(Host::GetReportText(), interrupted));
    // Copied, because the restarts below clear the host's own list while the loop still needs it.
    const std::vector<Host::ProcessWindowEvent> events = Host::GetProcessWindowEvents();
    const std::string phases[] = {"Collect info from 1 room(s)", "Read data from ",
                                  "Calculate finising elements for 1 room(s)", "Calculate material for 1 room(s)"};
    for (const std::string& phase : phases) {
        SCOPED_TRACE(phase);
        // The user presses cancel as the window shows the phase's first update.
        Int32 updates = 0;
        for (const Host::ProcessWindowEvent& e : events) {
            if (e.kind != Host::ProcessWindowEvent::Phase && e.kind != Host::ProcessWindowEvent::Value) continue;
            ++updates;
            if (e.text.rfind(phase, 0) == 0) break;
        }
        Restart();
        Open("roombook_run.json");
        Host::SetProcessCancelAfter(updates);
        Run({Id("Z-SPARE")});
        // Turns the cancel off again, so that it can't reach the run of the next phase.
        Host::SetProcessCancelAfter(-1);
        EXPECT_EQ(Titles().back().rfind(phase, 0), 0u) << Titles().back();
        EXPECT_FALSE(Contains(Host::GetReportText(), checked));
        EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), interrupted), 1u) << Host::GetReportText();
        EXPECT_TRUE(Host::GetCommandLog().empty());
        EXPECT_FALSE(Host::IsProcessWindowOpen());
    }
}

// With the switch on there is something to draw, the check runs and fails, and the drawing command
// is never reached. With it off the check is skipped and the command runs with nothing to do. The
// two outcomes therefore exclude each other.
TEST_F(RoomBookRunTest, TheConfigurationIsCheckedOnlyWhenAZoneIsToBeDrawn)
{
    // The project has no finishing class: a check fails with message 50 and skips drawing.
    struct Case {
        bool createSwitch;
        bool checked;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createSwitch);
        std::string json = FixtureText("roombook_run.json");
        // Changes the first default in the project text from true to false; 15 is the length of
        // the replaced text, key and quotes included.
        if (!c.createSwitch) json.replace(json.find("\"default\": true"), 15, "\"default\": false");
        Restart();
        OpenText(json);
        Run({Id("Z-ROOM")});
        EXPECT_EQ(Contains(Host::GetReportText(), "`quill_mark_fin_class` not found"), c.checked)
            << Host::GetReportText();
        // The drawing command runs even with nothing to draw, and then leaves no undo step.
        bool drawn = false;
        for (const Host::CommandRun& command : Host::GetCommandLog()) drawn = drawn || command.name == DrawStep;
        EXPECT_EQ(drawn, !c.checked);
        EXPECT_FALSE(Host::IsProcessWindowOpen());
    }
}

// Each row breaks one host call the run depends on: listing the zones, reading a zone's polygon
// and finding its connected elements. The report must name the cause, no command may have run, and
// the window must be closed on these early exits too.
TEST_F(RoomBookRunTest, EveryFailingPhaseReportsItsCauseAndWritesNothing)
{
    struct Case {
        const char* call;
        const char* cause;
    };
    const Case cases[] = {
        {"ACAPI_Element_GetElemList", "RoomBook err: ACAPI_Element_GetElemList"},
        {"ACAPI_Element_GetMemo", "Mesh discovery: Zone polygon unavailable; stopped before writing"},
        {"ACAPI_Element_GetConnectedElements", "OtdRoom_CollectInfo err: ACAPI_Element_GetConnectedElements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Open("roombook_run.json");
        Host::FailHostCall(c.call, APIERR_GENERAL);
        RoomBook_FromMenu();
        const std::string report = Host::GetReportText();
        EXPECT_TRUE(Contains(report, c.cause)) << report;
        // The run stopped there: it never reached the configuration check this project fails.
        EXPECT_FALSE(Contains(report, "`quill_mark_fin_class` not found"));
        EXPECT_TRUE(Host::GetCommandLog().empty());
        EXPECT_FALSE(Host::IsProcessWindowOpen());
        // Placed at the end of the loop so that the failing call is gone before the next row loads
        // its project and sets its own.
        Restart();
    }
}

}  // namespace
