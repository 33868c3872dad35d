// The finishing palette as the host, the user and its page drive it: the start dialog's answer,
// the host's palette messages, the close box and the minimum size, and its "ACAPI" object
// through the common guard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "Definitions.hpp"
#include "HostPalettes.hpp"
#include "HostTest.hpp"
#include "SyncSettings.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "palette/FinishBridge.hpp"

namespace {

// The script is compared as text, so a change to it in the palette has to be repeated here. It
// asks first whether the function exists, because it may run while the page is still loading.
const char* const Refresh = "if (typeof window.refreshFinishProject === 'function') window.refreshFinishProject();";
const char* const Unavailable = "{\"success\":false,\"stage\":\"unavailable\",\"errorCode\":-2130313215}";
const char* const ArgumentError = "{\"success\":false,\"stage\":\"argument\",\"errorCode\":-2130313112}";
// Shares its error code with the unavailable reply, so a page has to go by the stage to tell the
// two apart.
const char* const ExceptionError = "{\"success\":false,\"stage\":\"exception\",\"errorCode\":-2130313215}";

// Each test starts the add-on afresh in a simulated host and drives the palette from outside, by
// host messages, window requests and bridge calls.
class FinishPaletteTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        ResetSyncSettingsState();
        // The documents folder is redirected before the add-on starts, which keeps anything stored
        // there out of the user's own folder and apart from other tests.
        Host::SetSpecialFolder(API_UserDocumentsFolderID, TestHost::MakeTempDir());
        Load("minimal.json");
        std::string error;
        // The error text is printed with the failure, and stopping here keeps the later checks
        // from running against an add-on that isn't there.
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
    }
    void TearDown() override
    {
        // The counter is the module's and outlives the host's reset.
        while (RoomBookDG::GetDisableCount() > 0) Message(APIPalMsg_DisableItems_End);
        // The instance has to go while the host still knows its window, so this comes before the
        // reset.
        RoomBookDG::DestroyInstance();  // the host forgets its windows at reset
        Host::Reset();
        ResetSyncSettingsState();
    }

    static void Message(Int32 message, bool* visible = nullptr)
    {
        // Starts as −1, so the NoError expected below must have come from the palette's callback.
        GSErrCode result = -1;
        EXPECT_TRUE(Host::SendPaletteMessage(FinishPaletteGuid(), message, &result, visible));
        EXPECT_EQ(result, NoError);
    }

    static Host::PaletteWindowState State()
    {
        Host::PaletteWindowState state;
        EXPECT_TRUE(Host::GetPaletteState(FinishPaletteGuid(), &state));
        return state;
    }

    // A copy of the scripts run so far, oldest first. The checked access throws if the palette has
    // no browser.
    static std::vector<std::string> Scripts() { return State().browsers.at(0).scripts; }

    static std::string Call(const std::string& name, const std::string& argument = "")
    {
        std::string reply;
        std::string error;
        EXPECT_TRUE(Host::CallBridgeFunction(FinishPaletteGuid(), name, argument, &reply, &error)) << error;
        return reply;
    }

    // The JSON string a text reply comes back as.
    static std::string Quoted(const std::string& text)
    {
        // Quotes are the one character escaped, which is enough for the replies compared here
        // because none of them contains a backslash or a control character.
        std::string out = "\"";
        for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
        return out + "\"";
    }

    // A reply that isn't a plain value is recorded as a failure and read as empty text, so the
    // comparison after it fails too instead of crashing.
    static std::string ReplyText(const GS::Ref<JS::Base>& reply)
    {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(reply);
        EXPECT_FALSE(value == nullptr);
        return value == nullptr ? std::string() : value->GetString().ToUtf8();
    }
};

TEST_F(FinishPaletteTest, OpensFromItsResourceWithItsFunctionsAndNoPage)
{
    EXPECT_EQ(RoomBookDG::GetPaletteRefId(), 1518630234);
    // Starting the add-on registers the palette but creates neither an instance nor a window; the
    // open message does both.
    EXPECT_FALSE(RoomBookDG::HasInstance());
    Host::PaletteWindowState state;
    EXPECT_FALSE(Host::GetPaletteState(FinishPaletteGuid(), &state));
    Message(APIPalMsg_OpenPalette);
    ASSERT_TRUE(RoomBookDG::HasInstance());
    state = State();
    EXPECT_EQ(state.resId, 32581);
    EXPECT_EQ(state.layout.title, "Типы отделки");
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.showArgument, -32768);
    EXPECT_TRUE(state.eventProcessing);
    EXPECT_FALSE(state.idleEnabled);
    EXPECT_EQ(state.clientWidth, 760);
    EXPECT_EQ(state.clientHeight, 700);
    ASSERT_EQ(state.layout.items.size(), 1u);
    EXPECT_EQ(state.layout.items[0].kind, "browser");
    // The browser has the same 760 × 700 as the client area, so it fills the window.
    EXPECT_EQ(state.layout.items[0].width, 760);
    EXPECT_EQ(state.layout.items[0].height, 700);
    ASSERT_EQ(state.browsers.size(), 1u);
    // The page is the module's data resource, Russian whatever the host's language.
    EXPECT_NE(state.browsers[0].html.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_NE(state.browsers[0].html.find("<title>Archicad — Отделка зон</title>"), std::string::npos);
    EXPECT_EQ(state.browsers[0].loads, 1);
    ASSERT_EQ(state.browsers[0].objects.size(), 1u);
    EXPECT_EQ(state.browsers[0].objects[0].name, "ACAPI");
    const std::vector<std::string> names = {"GetFinishProperties",          "GetFinishZoneInventory",
                                            "CheckFinishFavorites",         "CreateMissingFinishFavorites",
                                            "ApplyFinishDescriptions",      "GetFinishOptions"};
    const std::vector<std::string>& functions = state.browsers[0].objects[0].functions;
    // The count is settled first, since the next line takes the first six names without checking
    // that there are that many.
    ASSERT_EQ(functions.size(), 15u);  // the profile methods follow the six
    EXPECT_EQ(std::vector<std::string>(functions.begin(), functions.begin() + 6), names);
    // The first show already asks the page to refresh; a page still loading has no such function yet.
    EXPECT_EQ(state.browsers[0].scripts, std::vector<std::string>{Refresh});
    const RoomBookDG& palette = RoomBookDG::GetInstance();
    EXPECT_FALSE(palette.hiddenByHost || palette.busy);
    EXPECT_TRUE(palette.profileFolder.IsEmpty() && palette.profileName.IsEmpty() && palette.profileFileText.empty());
}

TEST_F(FinishPaletteTest, WithoutAnInstanceMessagesTouchOnlyTheCounter)
{
    // Starts as true, so the false expected below has to be written by the visibility message.
    bool visible = true;
    // Messages 4 and 5 cancel each other out, which brings the counter back to 0 without an
    // instance having been needed.
    for (Int32 message : {1, 2, 3, 4, 5, 7}) Message(message, &visible);
    EXPECT_FALSE(visible);
    EXPECT_FALSE(RoomBookDG::HasInstance());
    EXPECT_EQ(RoomBookDG::GetDisableCount(), 0u);
    EXPECT_THROW(RoomBookDG::GetInstance(), GS::NullReferenceException);
    // A null parameter of message 7 is left alone.
    EXPECT_EQ(RoomBookDG::PaletteControlCallBack(RoomBookDG::GetPaletteRefId(), APIPalMsg_IsPaletteVisible, 0),
              NoError);
    ShowRoomBookPalette();
    // With an instance there would be a value to hand out, so the null parameter has to be noticed
    // on this path as well.
    EXPECT_EQ(RoomBookDG::PaletteControlCallBack(RoomBookDG::GetPaletteRefId(), APIPalMsg_IsPaletteVisible, 0),
              NoError);
    Message(APIPalMsg_IsPaletteVisible, &visible);
    EXPECT_TRUE(visible);
}

// Disable messages nest: the palette is usable again when each begin has had its end, and until
// then bridge calls are refused.
TEST_F(FinishPaletteTest, DisableMessagesCountAndGuardTheBridge)
{
    ShowRoomBookPalette();
    struct Case {
        std::vector<Int32> messages;
        UInt32 count;
        bool enabled;
    };
    // Two begins and one end leave 1, still disabled. An end at 0 stays at 0: the count is
    // unsigned, and going below would turn it into a huge number that keeps the palette disabled.
    const Case cases[] = {
        {{5}, 0, true},
        {{4}, 1, false},
        {{4, 4, 5}, 1, false},
        {{4, 4, 5, 5}, 0, true},
        {{4, 5, 5}, 0, true},
    };
    // The counter outlives a case, so each round ends by sending the end message until it is back
    // at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.messages));
        for (Int32 message : c.messages) Message(message);
        EXPECT_EQ(RoomBookDG::GetDisableCount(), c.count);
        EXPECT_EQ(State().itemsEnabled, c.enabled);
        // Refused before its argument is looked at, however malformed.
        EXPECT_EQ(Call("CreateMissingFinishFavorites", c.enabled ? "3" : "\"{\""),
                  Quoted(c.enabled ? ArgumentError : Unavailable));
        if (!c.enabled) {
            EXPECT_EQ(Call("GetFinishProperties"), Quoted(Unavailable));
        }
        while (RoomBookDG::GetDisableCount() > 0) Message(APIPalMsg_DisableItems_End);
    }
    // A palette made while the host has it disabled starts disabled.
    RoomBookDG::DestroyInstance();
    // Sent while there is no palette. The count is kept outside the instance, so the one created
    // next can read it and start disabled.
    Message(APIPalMsg_DisableItems_Begin);
    ShowRoomBookPalette();
    EXPECT_FALSE(State().itemsEnabled);
    Message(APIPalMsg_DisableItems_End);
    EXPECT_TRUE(State().itemsEnabled);
}

// The palette remembers whether it was the host that hid it. The end of hiding shows it again on
// that mark alone and then clears the mark.
TEST_F(FinishPaletteTest, OnlyTheHostsOwnHideIsUndoneByMessageThree)
{
    struct Case {
        const char* name;
        std::vector<Int32> before;  // after the palette was shown
        bool visibleAfterThree;
    };
    // After 1 and then 2 the palette was hidden already, so the host's hide doesn't count as its
    // own and 3 leaves it hidden. After 2 twice the second message finds it hidden as well, but
    // must not wipe the mark of the first.
    const Case cases[] = {
        {"close message", {1}, false},
        {"host hides", {2}, true},
        {"host hides a hidden palette", {1, 2}, false},
        {"host hides twice", {2, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The instance is destroyed at the end of each round, so this makes a new, visible one
        // with no mark left over.
        ShowRoomBookPalette();
        const size_t scripts = Scripts().size();
        for (Int32 message : c.before) Message(message);
        EXPECT_FALSE(State().visible);
        Message(APIPalMsg_HidePalette_End);
        EXPECT_EQ(State().visible, c.visibleAfterThree);
        // Coming back into view asks the page to refresh once more; a palette that stays hidden
        // runs no further script.
        EXPECT_EQ(Scripts().size(), scripts + (c.visibleAfterThree ? 1 : 0));
        EXPECT_EQ(Scripts().back(), Refresh);
        // Holds in every case, so a later end message can't bring back a palette the user has
        // closed since.
        EXPECT_FALSE(RoomBookDG::GetInstance().hiddenByHost);
        RoomBookDG::DestroyInstance();
    }
}

TEST_F(FinishPaletteTest, CloseBoxHidesForGoodAndOpenShowsTheSameInstanceAgain)
{
    ShowRoomBookPalette();
    RoomBookDG* const first = &RoomBookDG::GetInstance();
    Message(APIPalMsg_HidePalette_Begin);
    // The host hides the palette first, and twice, so its mark is set when the close box is used.
    // The close has to override it, or the end message below would show the palette again.
    Message(APIPalMsg_HidePalette_Begin);
    bool accepted = false;
    ASSERT_TRUE(Host::RequestPaletteClose(FinishPaletteGuid(), &accepted));
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(State().visible);
    Message(APIPalMsg_HidePalette_End);
    EXPECT_FALSE(State().visible);
    Message(APIPalMsg_OpenPalette);
    EXPECT_TRUE(State().visible);
    // The same address means the palette was hidden and shown, not built anew, so the page keeps
    // its state.
    EXPECT_EQ(&RoomBookDG::GetInstance(), first);
    EXPECT_EQ(Scripts(), (std::vector<std::string>{Refresh, Refresh}));
    // Two refresh scripts but one load: opening again doesn't reload the page.
    EXPECT_EQ(State().browsers[0].loads, 1);
}

TEST_F(FinishPaletteTest, TooSmallARestoredPaletteGrowsToTheMinimumWithItsBrowser)
{
    struct Case {
        Int32 width, height;
        Int32 clientWidth, clientHeight;
        Int32 browserWidth, browserHeight;
    };
    // The window grows by what it lacks, and the browser grows by the same amount from its own 760
    // × 700. For 500 × 400 that is 260 × 300, giving a window of 760 × 700 and a browser of 1020 ×
    // 1000.
    const Case cases[] = {
        {600, 800, 760, 800, 920, 700},  // the browser keeps the resource's size, then grows by 160 × 0
        {800, 500, 800, 700, 760, 900},
        {500, 400, 760, 700, 1020, 1000},
        {900, 720, 900, 720, 760, 700},  // large enough: untouched
        {0, 0, 0, 0, 760, 700},          // a size that reads as 0 is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The size is read while the palette is being created, so it has to be set before that.
        Host::SetPaletteRestoredSize(FinishPaletteGuid(), c.width, c.height);
        RoomBookDG::CreateInstance();
        const Host::PaletteWindowState state = State();
        EXPECT_EQ(state.clientWidth, c.clientWidth);
        EXPECT_EQ(state.clientHeight, c.clientHeight);
        EXPECT_EQ(state.layout.items.at(0).width, c.browserWidth);
        EXPECT_EQ(state.layout.items.at(0).height, c.browserHeight);
        // Each begin of a move and resize block needs its end; a depth above 0 would mean one was
        // left open.
        EXPECT_EQ(state.moveResizeDepth, 0);
        const bool grown = c.clientWidth != c.width || c.clientHeight != c.height;
        // A palette that is large enough, or whose size reads as 0, opens no block at all.
        EXPECT_EQ(state.moveResizeBlocks, grown ? 1 : 0);
        RoomBookDG::DestroyInstance();
    }
    // The user's resizing carries the browser along.
    ShowRoomBookPalette();
    // The browser follows by the same difference: 760 + 40 = 800 and 700 − 100 = 600.
    ASSERT_TRUE(Host::ResizePalette(FinishPaletteGuid(), 40, -100));
    const Host::PaletteWindowState state = State();
    EXPECT_EQ(state.layout.items.at(0).width, 800);
    EXPECT_EQ(state.layout.items.at(0).height, 600);
    EXPECT_EQ(state.moveResizeBlocks, 1);
}

TEST_F(FinishPaletteTest, ArgumentsAreStringsOrTheCallIsRefused)
{
    ShowRoomBookPalette();
    struct Case {
        const char* argument;
        const char* reply;
    };
    // A missing argument, null, a number and a boolean are recognised and refused as arguments. An
    // object or an array fails earlier, while its value is being read, and so ends in the
    // exception reply.
    const Case cases[] = {
        {"", ArgumentError},
        {"null", ArgumentError},
        {"3", ArgumentError},
        {"true", ArgumentError},
        {"{\"names\":[]}", ExceptionError},  // a JavaScript object is no plain value
        {"[\"a\"]", ExceptionError},
    };
    for (const char* name : {"CreateMissingFinishFavorites", "ApplyFinishDescriptions"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.argument);
            EXPECT_EQ(Call(name, c.argument), Quoted(c.reply));
            // A refused call has to release the palette too, or the calls after it would be
            // answered as unavailable.
            EXPECT_FALSE(RoomBookDG::GetInstance().busy);
        }
    }
}

// The palette's busy flag is set while a body runs and has to be cleared on each way out, whether
// by a result or by an exception.
TEST_F(FinishPaletteTest, GuardKeepsCallsApartAndSurvivesABodyThatThrows)
{
    ShowRoomBookPalette();
    RoomBookDG& palette = RoomBookDG::GetInstance();
    const FinishBody plain = [](const GS::UniString&) { return GS::UniString("ok"); };
    std::string nested;
    bool busyInside = false;
    // Calls back into the guard from inside a running body, as a second request from the page
    // would. The inner call must be refused without its body running, which is why the nested
    // reply is not ok.
    const FinishBody reentering = [&](const GS::UniString& argument) {
        busyInside = palette.busy;
        nested = ReplyText(CallFinishFunction(palette, false, plain, GS::Ref<JS::Base>()));
        return GS::UniString("{\"success\":true,\"got\":") + argument + "}";
    };
    // The second parameter says that the body needs an argument; the string 1 reaches it unchanged
    // and is set into the reply.
    EXPECT_EQ(ReplyText(CallFinishFunction(palette, true, reentering, GS::NewRef<JS::Value>("1"))),
              "{\"success\":true,\"got\":1}");
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(nested, Unavailable);
    EXPECT_FALSE(palette.busy);

    const FinishBody throwsStandard = [](const GS::UniString&) -> GS::UniString { throw std::runtime_error("x"); };
    const FinishBody throwsHost = [](const GS::UniString&) -> GS::UniString { throw GS::NullReferenceException(); };
    // One exception derives from the standard library and one from the host's own classes, and
    // both have to be caught before they reach the host.
    for (const FinishBody& body : {throwsStandard, throwsHost}) {
        EXPECT_EQ(ReplyText(CallFinishFunction(palette, false, body, GS::Ref<JS::Base>())), ExceptionError);
        EXPECT_FALSE(palette.busy);
        // The same palette answers normally straight after the exception.
        EXPECT_EQ(ReplyText(CallFinishFunction(palette, false, plain, GS::Ref<JS::Base>())), "ok");
    }
}

TEST_F(FinishPaletteTest, ProgressReachesThePageByteForByte)
{
    ShowRoomBookPalette();
    RoomBookDG& palette = RoomBookDG::GetInstance();
    // The object holds a pointer to the palette, not a copy, so the palette must outlive it.
    const PushFinishUpdateProgress push{&palette, "P"};
    push("scan", 3, 10);
    EXPECT_EQ(Scripts().back(),
              "if (typeof window.setFinishUpdateProgress === 'function') window.setFinishUpdateProgress("
              "{\"stage\":\"scan\",\"current\":3,\"total\":10,\"progressId\":\"P\"});");
    const PushFinishUpdateProgress quoted{&palette, GS::UniString(u"a\"\\\n\u0416")};
    // The largest 32-bit count must be printed as unsigned; read as signed it would come out as
    // −1. A total of 0 is passed on as it is.
    quoted("write", 4294967295u, 0);
    EXPECT_EQ(Scripts().back(),
              "if (typeof window.setFinishUpdateProgress === 'function') window.setFinishUpdateProgress("
              "{\"stage\":\"write\",\"current\":4294967295,\"total\":0,\"progressId\":\"a\\\"\\\\\\u000a\xD0\x96\"});");
}

}  // namespace
