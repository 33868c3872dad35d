// Exceptions where the host calls into the add-on: caught there, told in one report line, and
// the host gets an answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostEditing.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "Monitoring.hpp"
#include "Reporter.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"
#include "dialogs/PaletteRegistration.hpp"
#include "json_commands/AddOnCommands.hpp"

namespace {

using TestHost::Occurrences;

const char* const Prefix = "Quillmark addon 2.01: ";
// The exception's own text comes first, then the name and the description of the error code it was
// turned into.
const std::string OutOfMemory = "std::bad_alloc APIERR_MEMFULL Insufficient memory.";

class BoundaryTest : public TestHost::AddOnTest {};

TEST_F(BoundaryTest, AnExceptionEndsInOneLineWithItsCode)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*body)();
        GSErrCode code;
        std::string report;
    };
    // Running out of memory has its own code, and the other exception here becomes the general
    // error. A body that ends normally gives NoError and leaves the report empty.
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, APIERR_MEMFULL,
         std::string(Prefix) + "!! ERROR !!Run: " + OutOfMemory + "\n"},
        // The text goes through the reporter, which drops every "%".
        {"any other", [] { throw std::runtime_error("100% broken"); }, APIERR_GENERAL,
         std::string(Prefix) + "!! ERROR !!Run: 100 broken APIERR_GENERAL - General error code\n"},
        {"none", [] {}, NoError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole report is compared below, so the line of the case before has to go first.
        Host::ClearReport();
        EXPECT_EQ(RunAtBoundary("Run", c.body), c.code);
        EXPECT_EQ(Host::GetReportText(), c.report);
    }
}

GSErrCode ThrowingPalette(Int32, API_PaletteMessageID, Int64) { throw std::bad_alloc(); }
GSErrCode RefusingPalette(Int32, API_PaletteMessageID, Int64) { return APIERR_BADPARS; }
// The name is a template argument of the guard. A string literal cannot be one, but a named array
// with static storage can.
constexpr char PaletteName[] = "TestPalette::PaletteControlCallBack";

TEST_F(BoundaryTest, APaletteCallBackAnswersTheHostWhateverHappens)
{
    // The extra parentheses keep the comma between the template arguments from being read as a
    // separator of macro arguments.
    EXPECT_EQ((GuardedPaletteCallBack<ThrowingPalette, PaletteName>(1, APIPalMsg_OpenPalette, 0)), APIERR_MEMFULL);
    EXPECT_EQ(Host::GetReportText(),
              std::string(Prefix) + "!! ERROR !!TestPalette::PaletteControlCallBack: " + OutOfMemory + "\n");
    Host::ClearReport();
    // A refusal that is returned, not thrown, passes through with its own code and is not
    // reported.
    EXPECT_EQ((GuardedPaletteCallBack<RefusingPalette, PaletteName>(1, APIPalMsg_OpenPalette, 0)), APIERR_BADPARS);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(BoundaryTest, AnAddOnCommandAlwaysReplies)
{
    // The return type has to be written out, since a lambda that only throws would be deduced to
    // return void. The exception becomes a reply with a code and a message, and it is also
    // reported.
    const GS::ObjectState broken = ExecuteAtBoundary("SyncAll", []() -> GS::ObjectState { throw std::bad_alloc(); });
    EXPECT_EQ(Host::ObjectStateToJson(broken), R"({"error":{"code":-2130313214},"message":"std::bad_alloc"})");
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!SyncAll: std::bad_alloc"), 1u);

    const GS::ObjectState fine = ExecuteAtBoundary("Health", [] { return GS::ObjectState{{"success", true}}; });
    EXPECT_EQ(Host::ObjectStateToJson(fine), R"({"success":true})");
}

// The add-on started as the host starts it, on a project where "Sync all" writes three walls.
class BoundaryModuleTest : public TestHost::HostTest {
protected:
    // The temporary directory has to exist before Fresh, which makes it the host's documents
    // folder.
    void SetUp() override
    {
        HostTest::SetUp();
        folder = TestHost::MakeTempDir();
        Fresh(TestHost::FixturePath("sync_engine.json"));
    }

    // The add-on is unloaded before its state is emptied, and the folder is removed last, when
    // neither the module nor the host is using it.
    void TearDown() override
    {
        Host::UnloadModule();
        Forget();
        HostTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // The module stays linked into this process, so what a fresh load would empty is emptied here.
    static void Forget()
    {
        PropertyCache::Instance() = PropertyCache();
        SyncMemo::Clear();
        ResetSyncSettingsState();
        ResetElementEventTimes();
    }

    // A fresh host with the project loaded and the add-on not yet started.
    void Fresh(const std::string& project)
    {
        // The order matters: the old module goes before the host it ran in is reset, and the
        // documents folder is set again before the project is loaded.
        Host::UnloadModule();
        Host::Reset();
        Forget();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
        LoadFile(project);
    }

    // A successful start only says that the add-on was run. What its Initialize answered is in the
    // result, which may hold an error while this check passes, as in the start-up test below.
    static Host::StartupResult Start()
    {
        Host::StartupResult result;
        std::string error;
        EXPECT_TRUE(TestHost::StartLinkedAddOn(&result, &error)) << error;
        return result;
    }

    static void SyncAll()
    {
        // Starting at -1 keeps a command that never gave an answer from passing as NoError. The
        // host is expected to get NoError even when the command was broken off by an exception;
        // the failure shows only in the report.
        GSErrCode result = -1;
        std::string error;
        ASSERT_TRUE(Host::RunMenuItem(2, &result, &error)) << error;
        EXPECT_EQ(result, NoError);
    }

    std::string folder;
};

TEST_F(BoundaryModuleTest, ACommandBrokenOffLeavesTheProjectAndTheAddOnAsBefore)
{
    Start();
    const std::string before = Host::SaveProjectText();
    Host::ClearReport();
    // The exception comes at the second write, when one of the three walls has already been
    // written. That makes the comparison with the earlier project text a real test of taking
    // changes back. It is thrown once, so the next command runs undisturbed.
    Host::ThrowInHostCall("ACAPI_Element_SetProperties", 2);
    SyncAll();

    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!"), 1u) << Host::GetReportText();
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!MenuCommandHandler: " + OutOfMemory), 1u);
    EXPECT_EQ(Host::SaveProjectText(), before);
    // The broken-off command must leave no undo step, no active memo run and no open process
    // window, as each of these would carry over into the next command.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    EXPECT_FALSE(SyncMemo::IsRunActive());
    EXPECT_FALSE(Host::IsProcessWindowOpen());

    // The next command runs as on a fresh start.
    SyncAll();
    const std::string synced = Host::SaveProjectText();
    // Without this check, two runs that both wrote nothing would also compare equal at the end.
    EXPECT_NE(synced, before);
    // The reference result comes from a fresh host and an emptied add-on, so anything the
    // broken-off command left behind would show as a difference.
    Fresh(TestHost::FixturePath("sync_engine.json"));
    Start();
    SyncAll();
    EXPECT_EQ(Host::SaveProjectText(), synced);
}

TEST_F(BoundaryModuleTest, HandlersAndStartUpAnswerTheHost)
{
    // Attaching the observers at start-up reads the element lists.
    Host::ThrowInHostCall("ACAPI_Element_GetElemList", 1);
    const Host::StartupResult startup = Start();
    EXPECT_EQ(startup.initializeResult, APIERR_MEMFULL);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!Initialize: " + OutOfMemory), 1u);

    // The first start was made to fail, so the event handlers are tried on a new one that
    // succeeds.
    Fresh(TestHost::FixturePath("sync_engine.json"));
    Start();
    Host::ClearReport();
    Host::ThrowInHostCall("ACAPI_GetPreferences", 1);
    // Unlike Initialize, which hands the error code to the host, the event handlers report the
    // exception and still answer NoError.
    EXPECT_EQ(Host::SendProjectEvent(APINotify_Open), NoError);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!ProjectEventHandlerProc: " + OutOfMemory), 1u);

    Host::ClearReport();
    Host::ThrowInHostCall("ACAPI_Element_GetPropertyDefinitions", 1);
    EXPECT_EQ(Host::SendElementEvent(APINotifyElement_Change, Id("W-2")), NoError);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!ElementEventHandler: " + OutOfMemory), 1u);
}

TEST_F(BoundaryModuleTest, AReservationChangeAnswersTheHost)
{
    const std::string project = folder + "/teamwork.json";
    // The file is written into the test's own folder before Fresh loads it, and it goes away with
    // that folder in TearDown.
    TestHost::WriteFile(project, R"({"project": {"teamwork": true, "userId": 1},
                                     "elements": [{"type": "Wall", "id": "W-FREE"}]})");
    Fresh(project);
    Start();
    Host::ClearReport();
    Host::ThrowInHostCall("ACAPI_Element_GetHeader", 1);
    // One entry pairs the free wall with user 1 and the other two lists are empty, so the handler
    // has exactly one element whose header it may ask for, and that is the call that throws.
    EXPECT_EQ(Host::SendReservationChange({{Id("W-FREE"), 1}}, {}, {}), NoError);
    EXPECT_EQ(Occurrences(Host::GetReportText(), "!! ERROR !!ReservationChangeHandler: " + OutOfMemory), 1u);
}

}  // namespace
