// The add-on's answers to project events, element events, selection and reservation changes,
// with the module started as the host starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/BrowserPalette.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "AddOnModule.hpp"
#include "API/AddOnPreferences.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "Monitoring.hpp"
#include "Notifications.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"

namespace {

// Drives the started add-on with simulated host events and checks what changes: installed
// handlers, observed elements, menu marks, report lines, undo steps and the saved project text. A
// test normally loads a project and starts the module through Start, sends events, then reads the
// host's state back. Settings travel through a JSON file in a temporary folder that the host
// presents as the user's documents, so their place in the sequence matters: written before Start
// they shape the start, written later they wait for a project event. Module state is static and
// outlives a test, which is why Fresh resets it along with the host.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // A fresh host, module state and settings folder; also between the cases of one test.
    void Fresh()
    {
        Host::Reset();
        ResetSyncSettingsState();
        ResetElementEventTimes();
        // The singleton is overwritten in place with a default cache, so rules read from one
        // project cannot act on the next.
        PropertyCache::Instance() = PropertyCache();
        folder = TestHost::MakeTempDir();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    }

    void TearDown() override
    {
        Host::Reset();
        ResetSyncSettingsState();
        ResetElementEventTimes();
    }

    // Empty text selects monitoring.json. A failed ASSERT here leaves this helper but not the
    // calling test.
    void Start(const std::string& projectText = std::string())
    {
        std::string error;
        if (projectText.empty()) {
            ASSERT_TRUE(Host::LoadProjectFile(TestHost::FixturePath("monitoring.json"), &error)) << error;
        } else {
            ASSERT_TRUE(Host::LoadProjectText(projectText, "test.json", &error)) << error;
        }
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
        // Drops the lines written during start, so that tests can compare the report with an empty
        // string after their own events.
        Host::ClearReport();
    }

    // Writing the file does not by itself inform a running module; tests that call this after
    // Start send a project event next.
    void WriteSettings(bool syncMon, bool logMon = false) const
    {
        SyncSettings settings;
        settings.SetSyncMon(syncMon);
        settings.SetLogMon(logMon);
        TestHost::WriteFile(folder + "/QuillmarkAddonConfig.json", SerializeSyncSettingsJson(settings));
    }

    // An unknown id records a failure and yields the default guid; the test goes on.
    static API_Guid Id(const char* id)
    {
        API_Guid guid;
        EXPECT_TRUE(Host::FindElement(GS::UniString(id), &guid)) << id;
        return guid;
    }

    static bool Observed(const char* id)
    {
        const auto observed = Host::GetObservedElements();
        return std::find(observed.begin(), observed.end(), Id(id)) != observed.end();
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static std::string Project() { return Host::SaveProjectText(); }

    std::string folder;
};

// Just the fixed beginning of the line, because the time that follows it varies.
const char* const Refreshed = "Property Cache updated in";

TEST_F(NotificationsTest, ProjectEventsKeepCachesHandlersAndPalettesInStep)
{
    struct Case {
        API_NotifyEventID event;
        bool handlersAfter;
        bool palettesDestroyed;
        bool refreshesCache;
        bool roundsDimensions;
    };
    // The rows differ in what they leave alone: 0x20 removes the handlers but keeps the palettes,
    // 0x40 removes both, and 0x400000 neither refreshes the cache nor rounds dimensions.
    const Case cases[] = {
        {0x1, true, false, true, false},         {0x2, true, false, true, false},
        {0x4, true, false, true, false},         {0x10000, true, false, true, false},
        {0x20, false, false, false, false},      {0x40, false, true, false, false},
        {0x40000, true, false, false, true},     {0x80000, true, false, false, true},
        {0x100000, true, false, false, true},    {0x400000, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event));
        Start(TestHost::ReadFile(TestHost::FixturePath("dim_rounding.json")));
        // The dimension rules are read by the cache refresh that opening the project makes.
        UpdatePropertyCache();
        // Without this, a line from the refresh just above could be taken for one caused by the
        // event.
        Host::ClearReport();
        ASSERT_TRUE(Host::IsElementObserverInstalled());
        // Both palettes must exist beforehand, so that a missing instance afterwards can be put
        // down to the event.
        BrowserPalette::CreateInstance();
        RoomBookDG::CreateInstance();
        EXPECT_EQ(Host::SendProjectEvent(c.event), NoError);
        EXPECT_EQ(Host::IsElementObserverInstalled(), c.handlersAfter);
        EXPECT_EQ(Host::IsNewElementCatcherInstalled(), c.handlersAfter);
        EXPECT_EQ(BrowserPalette::HasInstance(), !c.palettesDestroyed);
        EXPECT_EQ(RoomBookDG::HasInstance(), !c.palettesDestroyed);
        // Runs for every row, also after 0x40 has already destroyed the palettes, so no instance
        // reaches the next case.
        BrowserPalette::DestroyInstance();
        RoomBookDG::DestroyInstance();
        EXPECT_EQ(Has(Host::GetReportText(), Refreshed), c.refreshesCache);
        const auto steps = Host::GetUndoSteps();
        // Tests for presence only; how many dimension steps the event makes is left open.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Change dimension text") > 0, c.roundsDimensions);
        Fresh();
    }
}

TEST_F(NotificationsTest, EveryProjectEventRereadsTheSettingsAndMovesTheCheckMarks)
{
    Start();
    // Written after Start, so the module is already running with monitoring on and learns of the
    // change from the event below.
    WriteSettings(false);
    EXPECT_EQ(Host::SendProjectEvent(0x400000), NoError);
    Host::Menu menu;
    for (const Host::Menu& m : Host::GetMenus())
        if (m.menuResID == 32500) menu = m;
    // If no menu has the resource number, the default menu has no items and the test stops before
    // items[0] is read.
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items[0].flags & API_MenuItemChecked, 0);
    // Only the marks follow: the handlers stay until monitoring is switched.
    EXPECT_TRUE(Host::IsElementObserverInstalled());
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(NotificationsTest, OpeningAProjectClearsTheStoredPreferences)
{
    const std::string withPreferences =
        R"({"elements": [{"type": "Wall", "id": "W-1"}], "addOnPreferences": {"version": 3, "data": "0aff"}})";
    Start(withPreferences);
    EXPECT_EQ(Host::SendProjectEvent(0x4), NoError);
    // Starting at -1 means the expected size 0 has to come from the call itself.
    Int32 version = -1;
    GSSize size = -1;
    ASSERT_EQ(ACAPI_GetPreferences(&version, &size, nullptr), NoError);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(Has(Host::GetReportText(), "ClearLegacyProjectPreferences"));

    struct Case {
        const char* name;
        GSErrCode expected;
    };
    // "kept" is a marker, not a host call: the preferences survive the clearing and the add-on
    // reports APIERR_GENERAL. The second row makes the read fail, and its own code APIERR_BADPARS
    // comes back from the event.
    const Case cases[] = {{"kept", APIERR_GENERAL}, {"ACAPI_GetPreferences", APIERR_BADPARS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Start(withPreferences);
        if (std::string(c.name) == "kept")
            Host::KeepAddOnPreferences(true);
        else
            Host::FailHostCall(c.name, c.expected);
        EXPECT_EQ(Host::SendProjectEvent(0x1), c.expected);
        const std::string report = Host::GetReportText();
        EXPECT_TRUE(Has(report, "!! ERROR !!ProjectEventHandlerProc: ClearLegacyProjectPreferences err")) << report;
        // The rest of the event still runs.
        EXPECT_TRUE(Has(report, Refreshed));
        EXPECT_TRUE(Host::IsElementObserverInstalled());
    }
}

TEST_F(NotificationsTest, ElementChangeWritesAtOnceWithoutAnUndoStep)
{
    Start();
    // This event refreshes the property cache, so the rules are in place before the element
    // changes.
    Host::SendProjectEvent(0x4);
    ASSERT_TRUE(Observed("W-1"));
    EXPECT_EQ(Host::SendElementEvent(3, Id("W-1")), NoError);
    // Elements of the 'GREL' variation are passed over.
    EXPECT_EQ(Host::SendElementEvent(3, Id("W-GREL")), NoError);
    // One snapshot after both events: "a1" shows the write for W-1, while "old" must have survived
    // the event for W-GREL.
    const std::string project = Project();
    EXPECT_TRUE(Has(project, "\"S/B\": \"a1\"")) << project;
    EXPECT_TRUE(Has(project, "\"S/B\": \"old\"")) << project;
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // The rule's project-information target is written after the element.
    EXPECT_TRUE(Has(Host::GetReportText(), "WriteInfo: write  0.000 s"));
    EXPECT_TRUE(Has(project, "\"value\": \"n1\"")) << project;
}

TEST_F(NotificationsTest, EventsAreIgnoredWhileMonitoringIsOff)
{
    Start();
    const std::string before = Project();
    // Off in the settings while the handlers are still installed.
    WriteSettings(false);
    // 0x400000 rereads the settings without removing the handlers, so the element events below
    // still reach the add-on and the setting alone must stop them.
    Host::SendProjectEvent(0x400000);
    ASSERT_TRUE(Host::IsElementObserverInstalled());
    Host::SendElementEvent(3, Id("W-1"));
    // With monitoring on, event 5 detaches the observer; here W-2 must stay observed.
    Host::SendElementEvent(5, Id("W-2"));
    EXPECT_EQ(Project(), before);
    EXPECT_TRUE(Observed("W-2"));
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(NotificationsTest, ObserversFollowNewCopiedAndDeletedElements)
{
    const std::string project = R"({"elements": [{"type": "Wall", "id": "W-1"}, {"type": "Wall", "id": "W-2"},
        {"type": "Wall", "id": "W-3"}]})";
    // Has to precede Start: with monitoring on, the start itself would observe the walls.
    WriteSettings(false);
    Start(project);
    ASSERT_TRUE(Host::GetObservedElements().empty());
    WriteSettings(true);
    Host::SendProjectEvent(0x4);
    ASSERT_TRUE(Host::GetObservedElements().empty());  // MonAll runs only from the menu and at start

    // Event 1 attaches an observer to this one element, and event 5 below takes it off again.
    Host::SendElementEvent(1, Id("W-1"));
    EXPECT_TRUE(Observed("W-1"));
    Host::SendElementEvent(5, Id("W-1"));
    EXPECT_FALSE(Observed("W-1"));
}

TEST_F(NotificationsTest, SelectionChangeGoesToThePropertyPalette)
{
    Start();
    BrowserPalette::TogglePalette();
    for (const bool catchChanges : {false, true}) {
        SyncSettings settings;
        // Loading first keeps the other settings as they are. No project event follows the save,
        // so the selection change itself must act on the new value.
        settings.Load(true);
        settings.SetCatchSelectionChanges(catchChanges);
        settings.Save();
        // Cleared on each pass, so true can only come from the selection change: the first pass
        // expects false, the second true.
        BrowserPalette::GetInstance().refreshPending = false;
        EXPECT_EQ(Host::SendSelectionChange(), NoError);
        EXPECT_EQ(BrowserPalette::GetInstance().refreshPending, catchChanges);
    }
    BrowserPalette::DestroyInstance();
}

TEST_F(NotificationsTest, ReservationsAttachAndReleasesDetachObservers)
{
    // The current user is 1, so at start only W-MINE counts as editable and gets an observer.
    const std::string teamwork = R"({"project": {"teamwork": true, "userId": 1}, "elements": [
        {"type": "Wall", "id": "W-MINE", "reservedBy": 1}, {"type": "Wall", "id": "W-FREE"},
        {"type": "Wall", "id": "W-OTHER"}]})";
    Start(teamwork);
    ASSERT_TRUE(Host::IsReservationChangeCaught());
    ASSERT_TRUE(Observed("W-MINE"));
    ASSERT_FALSE(Observed("W-FREE"));

    // W-FREE goes to user 1 and W-OTHER to user 2, while W-MINE is released: one call covers
    // attaching, ignoring and detaching.
    Host::SendReservationChange({{Id("W-FREE"), 1}, {Id("W-OTHER"), 2}}, {Id("W-MINE")}, {});
    EXPECT_TRUE(Observed("W-FREE"));
    EXPECT_FALSE(Observed("W-OTHER"));  // held by another member: not editable here
    EXPECT_FALSE(Observed("W-MINE"));

    // Switching monitoring off drops the reservation handler in a shared project.
    SetElementMonitoring(false);
    EXPECT_FALSE(Host::IsReservationChangeCaught());
    EXPECT_FALSE(Host::IsElementObserverInstalled());
}

}  // namespace
