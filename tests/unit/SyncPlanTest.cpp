// "Sync all" works out the rules of elements sharing type, definitions and switches once and
// reuses them, and passes over an element's rules again only when something they take from is
// queued: the project and the report come out byte for byte as when every element's rules are
// worked out on their own and passed over again whenever anything they read is queued.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"
#include "SyncPlan.hpp"
#include "SyncSettings.hpp"

namespace {

// The first line where the texts differ, both ways; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream sa(a);
    std::istringstream sb(b);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(sa, la));
        const bool moreB = static_cast<bool>(std::getline(sb, lb));
        if (!moreA && !moreB) return "";
        if (moreA != moreB || la != lb) return "line " + std::to_string(line) + ": " + la + " | " + lb;
    }
}

class SyncPlanTest : public TestHost::AddOnTest {
protected:
    void TearDown() override
    {
        SyncPlan::SetEnabled(true);
        AddOnTest::TearDown();
    }

    // Two runs of "Sync all" on a freshly loaded fixture: the project after each, and the report.
    std::string RunTwice(const std::string& fixture, bool plans)
    {
        SyncPlan::SetEnabled(plans);
        SyncMemo::Clear();
        PropertyCache::Instance() = PropertyCache();
        Load(fixture);
        Host::ClearReport();
        SyncSettings settings;
        settings.SetSyncMon(false);
        std::string result;
        for (int run = 0; run < 2; ++run) {
            UpdatePropertyCache();
            SyncAll(settings);
            result += Host::SaveProjectText() + "\n";
        }
        return result + Host::GetReportText();
    }
};

TEST_F(SyncPlanTest, RunsGiveTheSameProjectAndReportWithAndWithoutPlans)
{
    for (const char* fixture : {"sync_plan.json", "sync_engine.json", "sync_subelements.json", "sync_chains.json",
                                "sync_formula.json", "sync_shared_target.json", "sync_shared_info.json",
                                "sync_resync.json", "sync_memo_zones.json", "sync_memo_library.json",
                                "sync_memo_related.json"}) {
        SCOPED_TRACE(fixture);
        const std::string alone = RunTwice(fixture, false);
        EXPECT_EQ(SyncPlan::PlansMade(), 0u);
        const std::string planned = RunTwice(fixture, true);
        EXPECT_EQ(FirstDifference(planned, alone), "");
    }
}

TEST_F(SyncPlanTest, DefinitionsAreAskedOnceForEachTypeAndClassification)
{
    const auto definitionReads = [&](bool plans) {
        const Int32 before = Host::GetHostCallCount("ACAPI_Element_GetPropertyDefinitions");
        RunTwice("sync_plan.json", plans);
        return Host::GetHostCallCount("ACAPI_Element_GetPropertyDefinitions") - before;
    };
    const Int32 alone = definitionReads(false);
    const Int32 planned = definitionReads(true);
    EXPECT_GT(planned, 0);
    EXPECT_LT(planned, alone);
}

TEST_F(SyncPlanTest, ElementsSharingTypeClassificationAndRulesShareOnePlan)
{
    SyncPlan::SetEnabled(true);
    Load("sync_plan.json");
    UpdatePropertyCache();
    SyncSettings settings;
    settings.SetSyncMon(false);
    SyncAll(settings);
    // Walls: Plain, Fire and unclassified (its link makes W-5 its own); zones; windows: none
    // and Fire; objects: none and Fire.
    EXPECT_EQ(SyncPlan::PlansMade(), 7u);
    EXPECT_EQ(SyncPlan::PlansReused(), 5u);
    EXPECT_EQ(PropertyText("W-2", "C"), "w2");
    EXPECT_EQ(PropertyText("W-3", "Fire"), "-");
    EXPECT_EQ(PropertyText("W-4", "Fire"), "w4");
    EXPECT_EQ(PropertyText("W-5", "Linked"), "w1");
    EXPECT_EQ(PropertyText("WI-2", "Room"), "hall");
}

}  // namespace
