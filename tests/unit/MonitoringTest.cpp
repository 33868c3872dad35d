// Observers on monitored elements, the debounce of their events, and the parameter scripts of
// the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostEditing.hpp"
#include "HostLibraryParts.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "Monitoring.hpp"
#include "SyncSettings.hpp"

namespace {

class MonitoringTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        ResetElementEventTimes();
        ResetSyncSettingsState();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, TestHost::MakeTempDir());
    }

    void TearDown() override
    {
        ResetElementEventTimes();
        ResetSyncSettingsState();
        TestHost::AddOnTest::TearDown();
    }

    // A fresh host for a second project within one test.
    static void Reload(const std::string& fixture)
    {
        Host::Reset();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        if (!fixture.empty()) Load(fixture);
    }

    static API_Guid Numbered(UInt32 n)
    {
        API_Guid guid;
        guid.time_low = n + 1;
        return guid;
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(MonitoringTest, RepeatWithinHalfASecondIsIgnoredAndDoesNotRenewTheTime)
{
    struct Step {
        Int64 clockMs;
        bool repeated;
    };
    const Step steps[] = {{0, false}, {300, true}, {499, true}, {700, false}, {1100, true}, {1200, false}};
    const API_Guid wall = Numbered(0);
    for (const Step& s : steps) {
        Host::SetClock(s.clockMs);
        EXPECT_EQ(IsElementEventRepeated(wall), s.repeated) << s.clockMs << " ms";
    }
    EXPECT_FALSE(IsElementEventRepeated(Numbered(1)));  // another element has its own time
}

TEST_F(MonitoringTest, EventTableIsEmptiedWhenMoreThan5000AreFresh)
{
    struct Case {
        UInt32 elements;
        Int64 laterMs;
        bool firstRepeated;
    };
    // At the bound nothing is dropped; one past it, fresh entries cannot be pruned and the table
    // is emptied; stale ones are pruned and the fresh first element stays.
    const Case cases[] = {{5000, 0, true}, {5001, 0, false}, {5001, 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elements) + " elements, " + std::to_string(c.laterMs) + " ms");
        ResetElementEventTimes();
        Host::SetClock(0);
        for (UInt32 i = 0; i < c.elements; ++i) ASSERT_FALSE(IsElementEventRepeated(Numbered(i)));
        Host::SetClock(c.laterMs);
        EXPECT_EQ(IsElementEventRepeated(Numbered(0)), c.firstRepeated);
    }

    // Pruning drops only the stale entries: the one fresh element keeps its time.
    ResetElementEventTimes();
    Host::SetClock(0);
    for (UInt32 i = 0; i < 5000; ++i) IsElementEventRepeated(Numbered(i));
    Host::SetClock(400);
    ASSERT_FALSE(IsElementEventRepeated(Numbered(9000)));
    Host::SetClock(600);
    EXPECT_TRUE(IsElementEventRepeated(Numbered(9000)));
    EXPECT_FALSE(IsElementEventRepeated(Numbered(0)));
}

TEST_F(MonitoringTest, MonAllObservesMonitoredElementsOnlyWhileTrackIsOn)
{
    Load("monitoring.json");
    SyncSettings settings;
    settings.SetSyncMon(false);
    MonAll(settings);
    EXPECT_TRUE(Host::GetObservedElements().empty());
    EXPECT_EQ(Host::GetReportText(), "");

    settings.SetSyncMon(true);
    MonAll(settings);
    // Doors come before walls in the type order; the door D-2 lies in a section, and the lists
    // hold the floor plan's elements only.
    const std::vector<API_Guid> expected = {Id("M-1"), Id("M-2"), Id("D-1"), Id("W-1"), Id("W-2"), Id("W-GREL")};
    EXPECT_EQ(Host::GetObservedElements(), expected);
    EXPECT_TRUE(Has(Host::GetReportText(), "Quillmark addon 2.01: MonAll:  0.000 s \n"));

    // Observed already: no failure lines on the second run.
    Host::ClearReport();
    MonAll(settings);
    EXPECT_EQ(Host::GetReportText(), "Quillmark addon 2.01: MonAll:  0.000 s \n");
}

TEST_F(MonitoringTest, CancellingMonAllStopsWithoutTheTimingLine)
{
    SyncSettings settings;
    Reload("monitoring.json");
    Host::SetProcessCancelAfter(0);
    MonAll(settings);
    EXPECT_EQ(Host::GetObservedElements(), std::vector<API_Guid>{Id("M-1")});
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(MonitoringTest, DoorScriptRunsBeforeItsMarkersInTheirOwnDatabases)
{
    Load("monitoring.json");
    Host::SetSelection({Id("D-1"), Id("D-2")});
    SyncSettings settings;
    RunParamSelected(settings);
    const std::vector<API_Guid> runs = {Id("D-1"), Id("M-1"), Id("D-2"), Id("M-2")};
    EXPECT_EQ(Host::GetParameterScriptRuns(), runs);
    // D-2 lies in the section: switched there and back; its marker is on the floor plan.
    const std::vector<API_Guid> databases = Host::GetDatabaseChanges();
    ASSERT_EQ(databases.size(), 2u);
    EXPECT_NE(databases[0], APINULLGuid);
    EXPECT_EQ(databases[1], APINULLGuid);
    EXPECT_EQ(Host::GetRebuildCount(), 1);
    // The scripts form one step; the synchronisation that follows makes its own.
    ASSERT_FALSE(Host::GetUndoSteps().empty());
    EXPECT_EQ(Host::GetUndoSteps()[0], "Run parameter script");
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Has(report, "Run parameter script Selected:  2 qty 0.000 s")) << report;
    EXPECT_TRUE(Has(report, "Run parameter script:  0.000 s")) << report;
}

TEST_F(MonitoringTest, LayerCombinationIsRestoredOnlyWhenOneWasInForce)
{
    struct Case {
        const char* current;
        Int32 restores;
    };
    const Case cases[] = {{"2", 1}, {"0", 0}};
    const std::string fixture = TestHost::ReadFile(TestHost::FixturePath("monitoring.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Reload(std::string());
        std::string text = fixture;
        const std::string key = "\"currentLayerCombination\": 2";
        text.replace(text.find(key), key.size(), std::string("\"currentLayerCombination\": ") + c.current);
        LoadText(text);
        Host::SetSelection({Id("D-1")});
        SyncSettings settings;
        RunParamSelected(settings);
        EXPECT_EQ(Host::GetHostCallCount("ACAPI_Navigator_ChangeCurrLayerComb"), c.restores);
        EXPECT_EQ(Host::GetParameterScriptRuns().size(), 2u);
    }
}

TEST_F(MonitoringTest, FailuresAreReportedAndStopWhatDependsOnThem)
{
    struct Case {
        const char* call;
        const char* line;
        Int32 rebuilds;
    };
    // A failed layer-combination read stops before any script; a failed script skips its marker.
    const Case cases[] = {
        {"ACAPI_Navigator_GetCurrLayerComb", "!! ERROR !!Run parameter script: APIEnv_GetCurrLayerCombID", 0},
        {"ACAPI_LibraryManagement_RunGDLParScript", "!! ERROR !!RunParam: APIAny_RunGDLParScriptID", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Reload("monitoring.json");
        Host::SetSelection({Id("D-1")});
        Host::FailHostCall(c.call, APIERR_GENERAL);
        SyncSettings settings;
        RunParamSelected(settings);
        EXPECT_TRUE(Host::GetParameterScriptRuns().empty());
        EXPECT_EQ(Host::GetRebuildCount(), c.rebuilds);
        const std::string report = Host::GetReportText();
        EXPECT_TRUE(Has(report, c.line)) << report;
        EXPECT_FALSE(Has(report, "RunParam marker")) << report;
    }
}

TEST_F(MonitoringTest, IndexedWalkGivesIndexesAndCallsOnceForAnEmptySelection)
{
    Load("monitoring.json");
    std::vector<std::pair<API_Guid, UInt32>> seen;
    const IndexedElementCallback record = [&](const API_Guid& guid, UInt32 index) { seen.emplace_back(guid, index); };
    CallOnSelectedElementsIndexed(record, false, true, "Walk", false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, APINULLGuid);
    EXPECT_FALSE(Has(Host::GetReportText(), "Walk"));

    seen.clear();
    Host::SetSelection({Id("W-1"), Id("W-2")});
    CallOnSelectedElementsIndexed(record, false, true, "Walk", false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(Id("W-2"), UInt32(1)));
    EXPECT_TRUE(Has(Host::GetReportText(), "Quillmark addon 2.01: Walk Selected:  2 qty 0 ms \n"));
}

}  // namespace
