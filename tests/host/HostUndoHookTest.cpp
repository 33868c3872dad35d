// The hook that runs test code as the next undoable command starts: once, before the step's
// snapshot, so what it changes stays through a rollback and an undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// Tests a hook that runs once as the next undoable command starts. The fixture loads one unlocked
// zone, and ArmLock registers a hook that locks it and counts its runs; the tests then run
// commands that succeed, fail or are refused, and read the count and the zone's editability. The
// hook must be armed before the command it is meant to hit.
class HostUndoHookTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        LoadText(R"({"elements": [{"type": "Zone", "id": "Z"}]})");
        zone = Id("Z");
    }

    // Locks the zone as another user would, counting the runs.
    void ArmLock()
    {
        // The hook captures this fixture, so it must have run or been dropped before the fixture
        // goes away.
        Host::RunAtNextUndoableCommand([this] {
            ++runs;
            Host::GetProject().elements.Get(zone).locked = true;
        });
    }

    bool Editable() const { return ACAPI_Element_Filter(zone, APIFilt_IsEditable); }

    API_Guid zone;
    int runs = 0;
};

TEST_F(HostUndoHookTest, RunsOnceBeforeTheCallback)
{
    ArmLock();
    EXPECT_EQ(ACAPI_CallCommand("Plain", [] { return NoError; }), NoError);
    EXPECT_EQ(runs, 0);
    // Starts as true, so the check below fails if the callback did not run or ran before the lock.
    bool editableInside = true;
    EXPECT_EQ(ACAPI_CallUndoableCommand("First", [&]() -> GSErrCode {
                  editableInside = Editable();
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(editableInside);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Second", [] { return NoError; }), NoError);
    // Still 1: the hook was used up by "First" and does not fire again.
    EXPECT_EQ(runs, 1);
}

TEST_F(HostUndoHookTest, ItsChangeOutlivesARollbackAndIsNoStep)
{
    ArmLock();
    EXPECT_EQ(ACAPI_CallUndoableCommand("Failing", [] { return APIERR_GENERAL; }), APIERR_GENERAL);
    EXPECT_FALSE(Editable());
    // The lock is still in place, yet no step is listed that an undo could use to remove it.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

TEST_F(HostUndoHookTest, ARefusedCommandLeavesItArmedAndResetDropsIt)
{
    ArmLock();
    Host::RefuseCommands(1);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Refused", [] { return NoError; }), APIERR_NOTSUBJECT);
    EXPECT_EQ(runs, 0);
    Host::Reset();
    LoadText(R"({"elements": [{"type": "Zone", "id": "Z"}]})");
    // The project was loaded anew, so the zone is looked up again instead of relying on the old
    // guid.
    zone = Id("Z");
    EXPECT_EQ(ACAPI_CallUndoableCommand("After reset", [] { return NoError; }), NoError);
    // The command was accepted this time, so a hook that had survived the reset would have raised
    // the count.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Editable());
}

}  // namespace
