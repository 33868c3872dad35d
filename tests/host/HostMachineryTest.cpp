// The host's machinery the add-on calls without a module around it: report window, alerts,
// modal dialogs, notifications, palettes, add-on commands, special folders, clock.
#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "DG/Dialogs.hpp"
#include "Host.hpp"
#include "HostTest.hpp"
#include "TestCommand.hpp"

namespace {

// Adds nothing to the base fixture: these tests call the API and the host's controls directly,
// with no module loaded.
class HostMachineryTest : public TestHost::HostTest {};

TEST_F(HostMachineryTest, ReportWindowAndAlerts)
{
    std::vector<std::string> written;
    std::vector<std::string> alerted;
    Host::SetReportSink([&](const std::string& text) { written.push_back(text); });
    Host::SetAlertSink([&](const Host::Alert& alert) { alerted.push_back(alert.title + "|" + alert.text); });

    EXPECT_EQ(ACAPI_WriteReport("plain line\n", false), NoError);
    // The second argument asks for an alert on top of the report entry. The plain line above
    // passes false and appears in the report alone.
    EXPECT_EQ(ACAPI_WriteReport("Ошибка: shown too\n", true), NoError);
    DGAlert(DG_ERROR, "Title", "Alert text", "small");

    EXPECT_EQ(Host::GetReportText(), "plain line\nОшибка: shown too\n");
    EXPECT_EQ(written, (std::vector<std::string>{"plain line\n", "Ошибка: shown too\n"}));
    // An alert raised by a report has an empty title and loses the trailing newline, while the
    // report text keeps it. DGAlert passes its own title and goes to the same sink, but not to the
    // report.
    EXPECT_EQ(alerted, (std::vector<std::string>{"|Ошибка: shown too", "Title|Alert text"}));
    // The host also keeps the alerts itself, so they can be read back without a sink.
    const std::vector<Host::Alert> alerts = Host::GetAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].title, "Title");

    Host::ClearReport();
    EXPECT_EQ(Host::GetReportText(), "");
}

// A dialog that records what the base class passes to its hook, so a test can compare that with
// GetAnswer.
class AnsweredDialog : public DG::ModalDialog {
public:
    explicit AnsweredDialog(short resId) : DG::ModalDialog(1, resId) {}
    // Starts at -1, which is none of the answers used here, so a hook that was never called would
    // show.
    Int32 seen = -1;

protected:
    void Answered(Int32 answer) override { seen = answer; }
};

TEST_F(HostMachineryTest, ModalDialogsTakeTheQueuedAnswersInOrder)
{
    Host::QueueDialogAnswer(2);
    Host::QueueDialogAnswer(0);
    struct Case {
        short resId;
        bool accepted;
        Int32 answer;
    };
    // The queue holds 2 and then 0. The first dialog takes 2 and is accepted, the second takes 0
    // and is refused, and the third gets 0 by default. The resource ids do not affect which answer
    // is taken.
    const Case cases[] = {{32590, true, 2}, {32582, false, 0}, {32590, false, 0}};  // the last finds the queue empty
    for (const Case& c : cases) {
        AnsweredDialog dialog(c.resId);
        EXPECT_EQ(dialog.Invoke(), c.accepted);
        EXPECT_EQ(dialog.GetAnswer(), c.answer);
        // The hook runs for a refused dialog too: seen becomes 0 there instead of staying at -1.
        EXPECT_EQ(dialog.seen, c.answer);
    }
    // Every invocation is listed in order, so 32590 appears twice.
    EXPECT_EQ(Host::GetInvokedDialogs(), (std::vector<short>{32590, 32582, 32590}));
}

std::vector<API_NotifyEventID> g_events;
// Returns an error on purpose, so that the test can see the handler's code come back from
// SendProjectEvent.
GSErrCode RecordEvent(API_NotifyEventID event, Int32) { g_events.push_back(event); return APIERR_GENERAL; }
// Stores the negated event, which shows in the shared list which of the two handlers was called.
GSErrCode RecordEventAgain(API_NotifyEventID event, Int32) { g_events.push_back(-event); return NoError; }
Int32 g_selectionChanges = 0;
GSErrCode CountSelectionChange(const API_Neig*) { ++g_selectionChanges; return NoError; }

TEST_F(HostMachineryTest, ProjectEventsReachTheHandlerOnlyThroughItsMask)
{
    // The list is a global and is not part of the host's state, so the test empties it itself.
    g_events.clear();
    EXPECT_EQ(Host::SendProjectEvent(APINotify_Close), NoError);  // nobody listens yet

    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_New | APINotify_Close, RecordEvent);
    // Open is not in the mask of New and Close. The host answers NoError without calling the
    // handler, whose own answer would have been APIERR_GENERAL.
    EXPECT_EQ(Host::SendProjectEvent(APINotify_Open), NoError);
    EXPECT_EQ(Host::SendProjectEvent(APINotify_Close), APIERR_GENERAL);
    EXPECT_EQ(g_events, (std::vector<API_NotifyEventID>{APINotify_Close}));

    // A later call replaces both the handler and the mask.
    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_Save, RecordEventAgain);
    EXPECT_FALSE(Host::IsProjectEventCaught(APINotify_Close));
    EXPECT_EQ(Host::SendProjectEvent(APINotify_Save), NoError);
    // Close is still listed once from the first handler, and the negative entry proves that Save
    // went to the second.
    EXPECT_EQ(g_events, (std::vector<API_NotifyEventID>{APINotify_Close, -APINotify_Save}));

    // A null handler stops the catching even though the mask still names the event.
    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_Save, nullptr);
    EXPECT_FALSE(Host::IsProjectEventCaught(APINotify_Save));

    g_selectionChanges = 0;
    // Three changes are sent: before the handler is installed, while it is installed, and after it
    // is removed. Only the middle one is counted, so the total is 1.
    Host::SendSelectionChange();
    ACAPI_Notification_CatchSelectionChange(CountSelectionChange);
    Host::SendSelectionChange();
    ACAPI_Notification_CatchSelectionChange(nullptr);
    Host::SendSelectionChange();
    EXPECT_EQ(g_selectionChanges, 1);
}

TEST_F(HostMachineryTest, PaletteRegistration)
{
    const API_Guid first = APIGuidFromString("{FEE27B6B-3873-5844-88B6-F0083AA4CD49}");
    const API_Guid second = APIGuidFromString("{0A1B2C3D-0000-1111-2222-333344445555}");

    // Arranges a failure for the next registration of this palette. The failed attempt must leave
    // nothing behind, or the retry with the same reference id would be refused.
    Host::FailPaletteRegistration(first, APIERR_GENERAL);
    EXPECT_EQ(ACAPI_RegisterModelessWindow(1, nullptr, 0x3F7, first), APIERR_GENERAL);
    EXPECT_TRUE(Host::GetRegisteredPalettes().empty());
    EXPECT_EQ(ACAPI_RegisterModelessWindow(1, nullptr, 0x3F7, first), NoError);  // fails only once

    // Reference id 1 is already taken, so the call is refused although the palette's guid is new.
    // The same guid is accepted under id 2, and flags of 0 are no obstacle.
    EXPECT_EQ(ACAPI_RegisterModelessWindow(1, nullptr, 0, second), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_RegisterModelessWindow(2, nullptr, 0, second), NoError);
    std::vector<Host::PaletteRegistration> palettes = Host::GetRegisteredPalettes();
    ASSERT_EQ(palettes.size(), 2u);
    EXPECT_EQ(palettes[0].guid, first);
    EXPECT_EQ(palettes[0].flags, 0x3F7);

    EXPECT_EQ(ACAPI_UnregisterModelessWindow(1), NoError);
    // The id is free after the first call, so a second attempt finds nothing to remove and reports
    // APIERR_BADID.
    EXPECT_EQ(ACAPI_UnregisterModelessWindow(1), APIERR_BADID);
    palettes = Host::GetRegisteredPalettes();
    ASSERT_EQ(palettes.size(), 1u);
    EXPECT_EQ(palettes[0].referenceID, 2);
}

// A command whose namespace and name are chosen by the test. Its reply carries the namespace,
// which tells two commands of the same name apart.
class EchoCommand : public TestHost::PlainCommand {
public:
    EchoCommand(const char* nameSpace, const char* name) : nameSpace_(nameSpace), name_(name) {}
    GS::UniString GetName() const override { return name_; }
    GS::UniString GetNamespace() const override { return nameSpace_; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext&) const override
    {
        // The parameters are nested whole under their own key, so the test sees that they arrived
        // unchanged.
        return {{"from", nameSpace_}, {"echo", parameters}};
    }

private:
    GS::UniString nameSpace_;
    GS::UniString name_;
};

TEST_F(HostMachineryTest, AddOnCommandsAreUniqueByNamespaceAndName)
{
    // Makes a new command for each call with the fixed name "Echo", so the namespace is the one
    // thing that varies between the installs.
    const auto install = [](const char* nameSpace) {
        std::unique_ptr<API_AddOnCommand> command = std::make_unique<EchoCommand>(nameSpace, "Echo");
        return ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(command);
    };
    EXPECT_EQ(install("A"), NoError);
    // The pair A and Echo already exists and is refused, while B with the same name is accepted.
    // With the empty pointer refused as well, two commands remain.
    EXPECT_EQ(install("A"), APIERR_BADPARS);
    EXPECT_EQ(install("B"), NoError);
    std::unique_ptr<API_AddOnCommand> none;
    EXPECT_EQ(ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(none), APIERR_BADPARS);
    ASSERT_EQ(Host::GetAddOnCommands().size(), 2u);

    GS::ObjectState parameters;
    std::string error;
    ASSERT_TRUE(Host::ObjectStateFromJson(R"({"n":3})", &parameters, &error)) << error;
    GS::ObjectState reply;
    // The command is looked up by name alone. Both A and B have an "Echo", and the one installed
    // first answers.
    ASSERT_TRUE(Host::RunAddOnCommand("Echo", parameters, &reply, &error)) << error;
    EXPECT_EQ(Host::ObjectStateToJson(reply), R"({"from":"A","echo":{"n":3}})");
    EXPECT_FALSE(Host::RunAddOnCommand("Nope", parameters, &reply, &error));
    EXPECT_NE(error.find("Nope"), std::string::npos);
}

TEST_F(HostMachineryTest, ObjectStateJsonRoundTrip)
{
    // The number in "big" is 2^53 + 1, which a double cannot hold: passing through one would turn
    // it into 9007199254740992. "whole" must stay a real although it has no fraction, and "z"
    // before "a" shows that keys are not sorted.
    const std::string json =
        R"({"int":-7,"big":9007199254740993,"real":1.5,"whole":2.0,"text":"Привет \"мир\"\n","yes":true,)"
        R"("none":null,"list":[1,"a",[],{}],"object":{"z":1,"a":2}})";
    GS::ObjectState state;
    std::string error;
    ASSERT_TRUE(Host::ObjectStateFromJson(json, &state, &error)) << error;
    EXPECT_TRUE(state.Find("int")->IsInt());
    EXPECT_EQ(state.Find("big")->GetInt(), 9007199254740993LL);
    EXPECT_TRUE(state.Find("whole")->IsReal());
    EXPECT_EQ(state.Find("text")->GetText(), "Привет \"мир\"\n");
    EXPECT_TRUE(state.Find("none")->IsNull());
    // The comparison is of the exact text, so key order, escapes and the ".0" of a whole real must
    // all survive.
    EXPECT_EQ(Host::ObjectStateToJson(state), json);

    GS::ObjectState back;
    ASSERT_TRUE(Host::ObjectStateFromJson(Host::ObjectStateToJson(state), &back, &error));
    EXPECT_EQ(back, state);

    // The outermost value must be a complete object: a valid array or a valid string is refused
    // just like broken text.
    for (const char* bad : {"[1,2]", "\"text\"", "{\"a\":", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Host::ObjectStateFromJson(bad, &state, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(HostMachineryTest, ObjectStateMembersAndTypedReads)
{
    GS::ObjectState state{{"b", 1}, {"a", "x"}};
    state.Add("b", Int64(5000000000));  // replaced in place: the order stays
    state.Add("c", GS::ObjectStateValue::List{"p", "q"});
    EXPECT_EQ(state.GetKeys(), (GS::Array<GS::UniString>{"b", "a", "c"}));

    Int32 i = 0;
    double d = 0;
    GS::UniString text;
    GS::Array<GS::UniString> texts;
    // The value 5000000000 is above the Int32 limit of 2147483647, so the read fails instead of
    // truncating. The same value can be read as a double without loss.
    EXPECT_FALSE(state.Get("b", i));  // past Int32
    EXPECT_TRUE(state.Get("b", d));
    EXPECT_EQ(d, 5000000000.0);
    // A text is not converted to a number, so the read reports failure.
    EXPECT_FALSE(state.Get("a", d));
    EXPECT_TRUE(state.Get("a", text));
    EXPECT_TRUE(state.Get("c", texts));
    EXPECT_EQ(texts, (GS::Array<GS::UniString>{"p", "q"}));
    EXPECT_FALSE(state.Get("missing", text));
}

TEST_F(HostMachineryTest, SpecialFolders)
{
    const API_SpecFolderID id = API_UserPreferencesFolderID;
    // Given a path beforehand so that the check below shows a failed call clearing the location.
    IO::Location location(GS::UniString("/stale"));
    EXPECT_EQ(ACAPI_ProjectSettings_GetSpecFolder(&id, &location), APIERR_BADPARS);
    EXPECT_TRUE(location.IsEmpty());

    Host::SetSpecialFolder(id, "/home/user/.config/quillmark");
    ASSERT_EQ(ACAPI_ProjectSettings_GetSpecFolder(&id, &location), NoError);
    EXPECT_EQ(location.ToDisplayText(), "/home/user/.config/quillmark");
    // Setting one folder does not make up values for the others: each has to be set before it can
    // be read.
    const API_SpecFolderID other = API_TemporaryFolderID;
    EXPECT_EQ(ACAPI_ProjectSettings_GetSpecFolder(&other, &location), APIERR_BADPARS);

    Host::ClearSpecialFolders();
    EXPECT_EQ(ACAPI_ProjectSettings_GetSpecFolder(&id, &location), APIERR_BADPARS);
}

TEST_F(HostMachineryTest, ApplicationClockAndResetDefaults)
{
    API_ServerApplicationInfo info;
    ASSERT_EQ(ACAPI_AddOnIdentifier_Application(&info), NoError);
    EXPECT_EQ(info.language, "INT");
    EXPECT_EQ(ACAPI_GetClockMilliseconds(), 0);

    Host::SetApplicationLanguage("RUS");
    // The clock counts milliseconds: 1500 plus 250 gives 1750, and the steady clock shows the same
    // moment as 1750000000 nanoseconds.
    Host::SetClock(1500);
    Host::AdvanceClock(250);
    ACAPI_KeepInMemory(true);
    ACAPI_UserInput_ClearElementHighlight();
    ACAPI_UserInput_ClearElementHighlight();
    Host::QueueDialogAnswer(1);
    // Passing true also raises an alert, which gives the empty alert list after the reset
    // something to prove.
    ACAPI_WriteReport("x", true);

    ACAPI_AddOnIdentifier_Application(&info);
    EXPECT_EQ(info.language, "RUS");
    EXPECT_EQ(ACAPI_GetClockMilliseconds(), 1750);
    EXPECT_EQ(ACAPI_GetSteadyClockNanoseconds(), 1750000000LL);
    EXPECT_TRUE(Host::IsKeptInMemory());
    EXPECT_EQ(Host::GetHighlightClearCount(), 2);

    // Each value set above is checked again after this call, since anything that survived would
    // leak into the next test.
    Host::Reset();
    ACAPI_AddOnIdentifier_Application(&info);
    EXPECT_EQ(info.language, "INT");
    EXPECT_EQ(Host::GetClock(), 0);
    EXPECT_FALSE(Host::IsKeptInMemory());
    EXPECT_EQ(Host::GetHighlightClearCount(), 0);
    EXPECT_EQ(Host::GetReportText(), "");
    EXPECT_TRUE(Host::GetAlerts().empty());
    AnsweredDialog dialog(1);
    EXPECT_FALSE(dialog.Invoke());  // the queued answer went with the reset
}

// The runner's clock follows a source; waits add to it, and a fixed clock stops following it.
TEST_F(HostMachineryTest, ClockFollowsItsSource)
{
    Int64 source = 40;
    Host::SetClockSource([&source] { return source; });
    EXPECT_EQ(ACAPI_GetClockMilliseconds(), 40);
    // The source moves on by 1000 and the advance of 5 is added to it, so the clock shows 1040 + 5
    // = 1045.
    source = 1040;
    Host::AdvanceClock(5);
    EXPECT_EQ(ACAPI_GetClockMilliseconds(), 1045);
    EXPECT_EQ(ACAPI_GetSteadyClockNanoseconds(), 1045000000LL);

    // Fixing the clock drops both the source and the added 5: the clock shows 7 whatever the
    // source returns afterwards.
    Host::SetClock(7);
    source = 99999;
    EXPECT_EQ(ACAPI_GetClockMilliseconds(), 7);

    // If the reset kept this source the clock would show 3, so the 0 below proves that it was
    // removed.
    Host::SetClockSource([] { return Int64(3); });
    Host::Reset();
    EXPECT_EQ(Host::GetClock(), 0);
}

}  // namespace
