// Undo steps: rollback of a failing or throwing step, the user's undo, writes refused outside a step and
// allowed in notification handlers, and group suspension.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "API/Attributes.hpp"
#include "API/Classifications.hpp"
#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Notifications.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// Tests undo steps from the caller's side: each test starts from the same loaded project, writes
// through the API or directly to the model, and compares the saved project text or the list of
// step names before and after. The fixture's helpers cover three different kinds of write, a
// classification, an element's lock and a layer's flags, so that a rollback has to restore more
// than one part of the project. Such writes need an open step, a running notification handler or
// undo switched off; otherwise they are refused. The guids here must match the classification
// items in the project text.
const API_Guid kItemA = APIGuidFromString("D0D00000-0000-4000-8000-000000000001");
const API_Guid kItemB = APIGuidFromString("D0D00000-0000-4000-8000-000000000002");

// The starting state leaves each helper something to change: "W" has no classification, "W-LOCKED"
// is locked, and the layer "Shut" is both hidden and locked.
const char* const kProject = R"({
  "layers": [{"name": "Open"}, {"name": "Shut", "hidden": true, "locked": true}],
  "classifications": [{"guid": "D0D00000-0000-4000-8000-000000000000", "name": "Classes", "items": [
    {"guid": "D0D00000-0000-4000-8000-000000000001", "id": "A"},
    {"guid": "D0D00000-0000-4000-8000-000000000002", "id": "B"}]}],
  "elements": [
    {"type": "Wall", "id": "W", "layer": "Open"},
    {"type": "Wall", "id": "W-LOCKED", "layer": "Open", "locked": true}
  ]
})";

class HostUndoTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, before the project is loaded into the host.
        HostTest::SetUp();
        LoadText(kProject);
    }

    static GSErrCode Classify(const char* id, const API_Guid& item)
    {
        return ACAPI_Element_AddClassificationItem(Id(id), item);
    }

    static GSErrCode UnlockElement(const char* id)
    {
        return ACAPI_Element_Tool({Id(id)}, APITool_Unlock, nullptr);
    }

    // Opens the layer "Shut".
    static GSErrCode OpenLayer()
    {
        API_Attribute layer;
        layer.header.typeID = API_LayerID;
        layer.header.name = "Shut";
        // Finds the layer by its name and fills in the rest of the header, which Modify then uses
        // to identify it.
        const GSErrCode err = ACAPI_Attribute_Search(&layer.header);
        if (err != NoError) return err;
        // Clearing all flags removes hidden and locked together.
        layer.header.flags = 0;
        return ACAPI_Attribute_Modify(&layer);
    }

    static GSErrCode Step(const char* name, const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand(GS::UniString(name), body);
    }
};

TEST_F(HostUndoTest, AFailingStepLeavesTheProjectAsItWas)
{
    const std::string before = Host::SaveProjectText();
    // The counter is compared on its own as well, so the test does not depend on it being part of
    // the saved text.
    const UInt64 guidCounter = Host::GetProject().guidCounter;
    const GSErrCode err = Step("Half", [] {
        EXPECT_EQ(Classify("W", kItemA), NoError);
        EXPECT_EQ(UnlockElement("W-LOCKED"), NoError);
        EXPECT_EQ(OpenLayer(), NoError);
        // Raised directly on the model, without an API call, to show that a rollback covers such
        // changes too.
        ++Host::GetProject().guidCounter;
        return APIERR_GENERAL;
    });
    EXPECT_EQ(err, APIERR_GENERAL);
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_EQ(Host::GetProject().guidCounter, guidCounter);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // With no step kept, there is nothing for the user's undo to take back.
    EXPECT_FALSE(Host::UndoLastStep());
}

TEST_F(HostUndoTest, AStepBrokenOffByAnExceptionIsTakenBackAndTheExceptionGoesOn)
{
    const std::string before = Host::SaveProjectText();
    const UInt64 guidCounter = Host::GetProject().guidCounter;
    // Thrown by the host itself in the second write, and by the callback in a nested step.
    Host::ThrowInHostCall("ACAPI_Element_AddClassificationItem", 2);
    EXPECT_THROW(Step("Broken", [] {
                     EXPECT_EQ(UnlockElement("W-LOCKED"), NoError);
                     EXPECT_EQ(Classify("W", kItemA), NoError);
                     ++Host::GetProject().guidCounter;
                     return Classify("W", kItemB);
                 }),
                 std::bad_alloc);
    // The exception passes through two open steps. The inner one has changed nothing, while the
    // outer one has to take back the opened layer.
    EXPECT_THROW(Step("Outer", [] {
                     EXPECT_EQ(OpenLayer(), NoError);
                     return Step("Inner", []() -> GSErrCode { throw std::runtime_error("inner"); });
                 }),
                 std::runtime_error);
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_EQ(Host::GetProject().guidCounter, guidCounter);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // The steps are closed: writes need a new one again.
    EXPECT_EQ(Classify("W", kItemA), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(Step("Whole", [] { return Classify("W", kItemA); }), NoError);
    // Neither broken step shows up in the list, only the one that completed.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Whole"});
}

TEST_F(HostUndoTest, UndoRestoresTheProjectBeforeEachStepInTurn)
{
    const std::string start = Host::SaveProjectText();
    ASSERT_EQ(Step("First", [] { return Classify("W", kItemA); }), NoError);
    const std::string afterFirst = Host::SaveProjectText();
    ASSERT_EQ(Step("Second", [] {
                  const GSErrCode err = OpenLayer();
                  // The layer is opened first and the wall unlocked only if that worked, so
                  // "Second" bundles two kinds of change that one undo must take back together.
                  return err != NoError ? err : UnlockElement("W-LOCKED");
              }),
              NoError);
    ASSERT_NE(Host::SaveProjectText(), afterFirst);
    EXPECT_EQ(Host::GetUndoSteps(), (std::vector<std::string>{"First", "Second"}));

    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), afterFirst);
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), start);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // A further undo reports false once the list is empty.
    EXPECT_FALSE(Host::UndoLastStep());
}

TEST_F(HostUndoTest, ANestedCommandIsPartOfTheOuterStep)
{
    ASSERT_EQ(Step("Outer", [] {
                  EXPECT_EQ(Step("Inner", [] { return Classify("W", kItemA); }), NoError);
                  // A failing inner command takes back only its own changes.
                  EXPECT_EQ(Step("Failing", [] {
                                EXPECT_EQ(UnlockElement("W-LOCKED"), NoError);
                                return APIERR_CANCEL;
                            }),
                            APIERR_CANCEL);
                  return NoError;
              }),
              NoError);
    // Three commands succeeded or failed inside, yet the list has one entry, named after the
    // outermost.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Outer"});
    EXPECT_TRUE(Host::Model::FindElement(Host::GetProject(), Id("W-LOCKED"))->locked);
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    ASSERT_EQ(ACAPI_Element_GetClassificationItems(Id("W"), items), NoError);
    // The classification from "Inner" survived the failure of its neighbour "Failing", whose
    // unlock is gone.
    ASSERT_EQ(items.GetSize(), 1u);
    EXPECT_EQ(items[0].second, kItemA);

    // The outer step failing takes back what a successful inner one did.
    const std::string before = Host::SaveProjectText();
    // Here the inner command reports success first, so its change is already accepted when the
    // outer one fails and must still be rolled back.
    EXPECT_EQ(Step("Outer", [] {
                  EXPECT_EQ(Step("Inner", [] { return Classify("W", kItemB); }), NoError);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(HostUndoTest, WritesOutsideAStepAreRefusedAndChangeNothing)
{
    struct Case {
        const char* call;
        // A plain function pointer is enough because the lambdas below capture nothing.
        GSErrCode (*write)();
    };
    const Case cases[] = {
        {"ACAPI_Element_AddClassificationItem", [] { return Classify("W", kItemA); }},
        {"ACAPI_Element_Tool", [] { return UnlockElement("W-LOCKED"); }},
        {"ACAPI_Attribute_Modify", [] { return OpenLayer(); }},
    };
    const std::string before = Host::SaveProjectText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.write(), APIERR_NEEDSUNDOSCOPE);
        EXPECT_EQ(Host::SaveProjectText(), before);
        // Refusals are counted by call name, so each case expects exactly 1. OpenLayer searches
        // before it modifies; the search goes through without a step and the refusal falls on the
        // modify.
        EXPECT_EQ(Host::GetRefusedWriteCount(c.call), 1);
    }
    // The tests' own changes go straight to the model.
    Host::Model::FindElement(Host::GetProject(), Id("W-LOCKED"))->locked = false;
    EXPECT_NE(Host::SaveProjectText(), before);
}

// The handlers below are plain functions outside the fixture, so they look elements up through the
// host instead of the fixture's Id.
API_Guid ElementId(const char* id)
{
    API_Guid guid;
    Host::FindElement(GS::UniString(id), &guid);
    return guid;
}

// Writes without opening a step of its own; being called as a handler has to be enough.
GSErrCode ClassifyOnEvent(API_NotifyEventID, Int32)
{
    return ACAPI_Element_AddClassificationItem(ElementId("W"), kItemA);
}

GSErrCode UnlockOnSelection(const API_Neig*)
{
    return ACAPI_Element_Tool({ElementId("W-LOCKED")}, APITool_Unlock, nullptr);
}

TEST_F(HostUndoTest, NotificationHandlersMayWrite)
{
    // Both handlers must be registered before the events are sent, or nothing would be written.
    ASSERT_EQ(ACAPI_ProjectOperation_CatchProjectEvent(APINotify_ChangeProjectDB, ClassifyOnEvent), NoError);
    ASSERT_EQ(ACAPI_Notification_CatchSelectionChange(UnlockOnSelection), NoError);
    EXPECT_EQ(Host::SendProjectEvent(APINotify_ChangeProjectDB), NoError);
    EXPECT_EQ(Host::SendSelectionChange(), NoError);

    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    ASSERT_EQ(ACAPI_Element_GetClassificationItems(Id("W"), items), NoError);
    EXPECT_EQ(items.GetSize(), 1u);
    EXPECT_FALSE(Host::Model::FindElement(Host::GetProject(), Id("W-LOCKED"))->locked);
    // What the handlers wrote is kept but forms no undo step.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // Once the handler has returned, writes need a step again.
    EXPECT_EQ(Classify("W", kItemB), APIERR_NEEDSUNDOSCOPE);
}

TEST_F(HostUndoTest, SuspendGroupsToggles)
{
    // Starts as true, so the false below must have been written by the call.
    bool on = true;
    ASSERT_EQ(ACAPI_View_IsSuspendGroupOn(&on), NoError);
    EXPECT_FALSE(on);
    // A view setting: switched outside a step and kept through the undo of one.
    ASSERT_EQ(ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr), NoError);
    ASSERT_EQ(ACAPI_View_IsSuspendGroupOn(&on), NoError);
    EXPECT_TRUE(on);
    EXPECT_TRUE(Host::IsSuspendGroupOn());
    ASSERT_EQ(Step("Write", [] { return Classify("W", kItemA); }), NoError);
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(Host::IsSuspendGroupOn());

    // The tool is a toggle: this second use switches suspension off again, this time from within a
    // step.
    ASSERT_EQ(Step("Switch", [] { return ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr); }), NoError);
    ASSERT_EQ(ACAPI_View_IsSuspendGroupOn(&on), NoError);
    EXPECT_FALSE(on);
    EXPECT_EQ(ACAPI_View_IsSuspendGroupOn(nullptr), APIERR_BADPARS);
}

TEST_F(HostUndoTest, ARefusedUndoRunsNothingUntilSwitchedOff)
{
    Host::SetUndoRefused(true);
    bool ran = false;
    // The callback is not run at all, so a caller sees the refusal from the return code alone.
    EXPECT_EQ(ACAPI_CallUndoableCommand("Refused", [&] {
                  ran = true;
                  return NoError;
              }),
              APIERR_NOTSUBJECT);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // Without a step the change is still allowed, and nothing can undo it.
    EXPECT_EQ(Classify("W", kItemA), NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    Host::SetUndoRefused(false);
    // The permission to write without a step ends as soon as undo is switched back on.
    EXPECT_EQ(UnlockElement("W-LOCKED"), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Accepted", [&] { return Classify("W", kItemB); }), NoError);
    // The classification made while undo was refused is not in the list, only the step accepted
    // afterwards.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Accepted"});
}

// Unlike a refused command, this one runs and succeeds, but with no change to take back it would
// give the user an undo without effect, so it is left out of the list.
TEST_F(HostUndoTest, AStepThatChangesNothingIsNotKept)
{
    bool ran = false;
    EXPECT_EQ(ACAPI_CallUndoableCommand("Nothing", [&] {
                  ran = true;
                  return NoError;
              }),
              NoError);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

}  // namespace
