// Palettes, their browsers and the page's calls as a module meets them: palette messages, idle
// events, window sizes and docking, JSON in and out of the page's functions, host commands,
// shell opens and data resources.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "API/ErrorCodes.hpp"
#include "API/Palettes.hpp"
#include "API/Resources.hpp"
#include "API/Undo.hpp"
#include "DG/Browser.hpp"
#include "DG/Palette.hpp"
#include "HostPalettes.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Win/Shell.hpp"

namespace {

// TestInitialize registers its callback under this GUID. OtherGuid has no callback, and serves as
// a second window or as a palette the host cannot find.
const API_Guid PaletteGuid = APIGuidFromString("0A1B2C3D-0000-4000-8000-000000000001");
const API_Guid OtherGuid = APIGuidFromString("0A1B2C3D-0000-4000-8000-000000000002");
// Must match the number in the resource name "DLG/700.json" below.
constexpr short PaletteResId = 700;

// Builds a data resource: a count of four bytes, lowest byte first, then the bytes. A count of 7
// gives 07 00 00 00, and 300 (0x12C) would give 2C 01 00 00. The count is a separate argument and
// need not match the length, which is how the wrong resources below are made.
std::string Counted(std::uint32_t count, const std::string& bytes)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((count >> shift) & 0xFF);
    return out + bytes;
}

// The test module's resources: a palette of 400 × 150 with a browser as item 1, and data resources.
std::map<std::string, std::string> g_resources = {
    {"DLG/700.json",
     R"({"title": "Палитра", "size": [400, 150], "items": [{"kind": "browser", "rect": [0, 0, 400, 150]}]})"},
    {"DATA/1.html", Counted(7, "<p></p>")},   // exact
    {"DATA/2.html", Counted(3, "<p></p>")},   // the count is shorter than what follows
    {"DATA/3.html", Counted(0, "")},          // empty
    {"DATA/4.html", Counted(8, "<p></p>")},   // past the end
    {"DATA/5.html", std::string("\x01\0", 2)},  // no room for the count
};
// Static, because the host receives a pointer to these entries and they must outlive the call that
// built them.
std::vector<API_ModuleResourceFile> g_files;

// Gives the host the resources as an array that ends with an entry of nulls, since no length is
// passed along.
const API_ModuleResourceFile* TestResources()
{
    // Called again when a test starts the module a second time; without this the old entries and
    // their terminator would stay in front.
    g_files.clear();
    // The entries point into the strings of the map, so the loop must bind by reference. A copy
    // would be gone after its pass and leave the pointers dangling.
    for (const auto& [name, bytes] : g_resources)
        g_files.push_back({name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    g_files.push_back({nullptr, nullptr, 0});
    return g_files.data();
}

// What the module heard, in order.
std::vector<std::string> g_events;

// The host's messages to the palette arrive here, whether or not a window exists. Each is recorded
// by its number.
GSErrCode TestPaletteCallBack(Int32, API_PaletteMessageID message, Int64 param)
{
    g_events.push_back("message " + std::to_string(message));
    // For this one message the parameter is the address of a bool for the answer. With other
    // messages it must not be used so.
    if (message == APIPalMsg_IsPaletteVisible) *reinterpret_cast<bool*>(param) = true;
    return NoError;
}

API_AddonType TestCheckEnvironment(API_EnvirParams*) { return APIAddon_Normal; }
GSErrCode TestRegisterInterface() { return NoError; }
// The only entry point of the four that does any work: it ties the callback to PaletteGuid,
// without which palette messages have no receiver.
GSErrCode TestInitialize() { return ACAPI_RegisterModelessWindow(7, TestPaletteCallBack, 0x3F7, PaletteGuid); }
GSErrCode TestFreeData() { return NoError; }

// A palette that observes itself and writes what it hears into g_events under its name, so that
// two palettes can be told apart in one list.
class TestPalette : public DG::Palette, public DG::PanelObserver {
public:
    TestPalette(const API_Guid& guid, const std::string& name, bool idle)
        : DG::Palette(ACAPI_GetOwnResModule(), PaletteResId, guid), browser(*this, 1), name_(name)
    {
        // The observer is attached before event processing begins, so no event can pass unheard.
        // The destructor undoes the two steps in reverse.
        Attach(*this);
        BeginEventProcessing();
        // Idle events must be asked for. A palette that does not ask still has its page loads
        // finished.
        if (idle) EnableIdleEvent();
        browser.onLoadingStateChange += [this](const DG::Browser&, const DG::BrowserLoadingStateChangeArg& arg) {
            g_events.push_back(name_ + (arg.isLoading ? " loading" : " loaded"));
        };
    }
    ~TestPalette() override
    {
        EndEventProcessing();
        Detach(*this);
    }

    void PanelIdle(const DG::PanelIdleEvent&) override { g_events.push_back(name_ + " idle"); }
    // The answer goes back through accepted: false keeps the palette open. The tests set
    // acceptClose to choose.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) override
    {
        g_events.push_back(name_ + " close");
        *accepted = acceptClose;
    }
    // The browser fills the palette.
    void PanelResized(const DG::PanelResizeEvent& event) override
    {
        BeginMoveResizeItems();
        // The event tells by how much the size changed, not the new size. When the width goes from
        // 400 to 60 the horizontal change is -340, which takes a browser 400 wide to 60.
        browser.Resize(event.GetHorizontalChange(), event.GetVerticalChange());
        EndMoveResizeItems();
    }

    DG::Browser browser;
    bool acceptClose = true;

private:
    std::string name_;
};

// The page's functions of a test: what kind of argument arrived, the argument back as it came,
// a reply of every kind, and a text read the way the module reads its texts.
GS::Ref<JS::Base> Kind(GS::Ref<JS::Base> argument)
{
    // Stays if no cast below succeeds. That covers a null reference, since dynamic_cast of a null
    // pointer gives null.
    std::string kind = "null";
    if (auto* value = dynamic_cast<JS::Value*>(argument.Get())) {
        switch (value->GetType()) {
            case JS::Value::BOOL: kind = value->GetBool() ? "bool true" : "bool false"; break;
            case JS::Value::INTEGER: kind = "integer " + std::to_string(value->GetInteger()); break;
            // std::to_string writes six decimals, hence "1.500000" for 1.5 in the expected
            // replies.
            case JS::Value::DOUBLE: kind = "double " + std::to_string(value->GetDouble()); break;
            case JS::Value::STRING: kind = "string " + value->GetString().ToUtf8(); break;
            case JS::Value::UNDEFINED: kind = "undefined"; break;
        }
    } else if (auto* object = dynamic_cast<JS::Object*>(argument.Get())) {
        kind = "object";
        // The names are joined in the order the object holds them, so a test can see whether the
        // order of the JSON text was kept.
        for (const JS::Object::Item& item : object->GetItems()) kind += " " + item.first.ToUtf8();
    } else if (auto* array = dynamic_cast<JS::Array*>(argument.Get())) {
        kind = "array " + std::to_string(array->GetItems().size());
    }
    return GS::NewRef<JS::Value>(GS::UniString(kind));
}

GS::Ref<JS::Base> Echo(GS::Ref<JS::Base> argument) { return argument; }

GS::Ref<JS::Base> Reply(GS::Ref<JS::Base>)
{
    auto object = GS::NewRef<JS::Object>();
    // "z" goes in before "a" on purpose: a reply sorted by name would differ from one in the order
    // of insertion.
    object->AddItem("z", GS::NewRef<JS::Value>(Int32(1)));
    // A quote and a line break, both of which must be escaped in JSON.
    object->AddItem("a", GS::NewRef<JS::Value>("t\"\n"));
    // A value made without content is undefined. JSON has no such thing, and the page receives
    // null.
    object->AddItem("u", GS::NewRef<JS::Value>());
    auto array = GS::NewRef<JS::Array>();
    array->AddItem(GS::NewRef<JS::Value>(false));
    array->AddItem(GS::NewRef<JS::Value>(0.25));
    object->AddItem("list", array);
    return object;
}

GS::Ref<JS::Base> Text(GS::Ref<JS::Base> argument)
{
    // The cast throws for an object or an array, and a missing argument throws as a null
    // reference. Nothing is caught here: the host has to turn the exception into an error.
    return GS::NewRef<JS::Value>(GS::DynamicCast<JS::Value>(argument)->GetString());
}

// Builds the object whose functions the page calls. Its name is required, as a browser refuses an
// object without one.
GS::Ref<JS::Object> TestObject()
{
    auto object = GS::NewRef<JS::Object>("ACAPI");
    object->AddItem("Kind", GS::NewRef<JS::Function>("Kind", Kind));
    object->AddItem("Echo", GS::NewRef<JS::Function>("Echo", Echo));
    object->AddItem("Reply", GS::NewRef<JS::Function>("Reply", Reply));
    object->AddItem("Text", GS::NewRef<JS::Function>("Text", Text));
    return object;
}

class HostPalettesTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Emptied before the module starts, as the list is global and still holds the entries of
        // the test before.
        g_events.clear();
        StartModule(TestCheckEnvironment, TestRegisterInterface, TestInitialize, TestFreeData, TestResources);
    }

    // A snapshot by value: it does not follow later changes, so the tests call it again after each
    // step. If the window is missing the test fails and an empty state is returned.
    static Host::PaletteWindowState State(const API_Guid& guid = PaletteGuid)
    {
        Host::PaletteWindowState state;
        EXPECT_TRUE(Host::GetPaletteState(guid, &state));
        return state;
    }
};

TEST_F(HostPalettesTest, MessagesAreNumberedFromOneAndReachTheRegisteredPalette)
{
    // Pins the number of each message. Module code may use the bare numbers, as the calls below
    // do, so the order of the enumeration must not change.
    const std::pair<API_PaletteMessageID, Int32> numbers[] = {
        {APIPalMsg_ClosePalette, 1},       {APIPalMsg_HidePalette_Begin, 2}, {APIPalMsg_HidePalette_End, 3},
        {APIPalMsg_DisableItems_Begin, 4}, {APIPalMsg_DisableItems_End, 5}, {APIPalMsg_OpenPalette, 6},
        {APIPalMsg_IsPaletteVisible, 7},
    };
    for (const auto& [id, number] : numbers) EXPECT_EQ(static_cast<Int32>(id), number);

    GSErrCode result = APIERR_GENERAL;
    bool visible = false;
    // No palette window has been created: the message goes by GUID to the registered callback.
    ASSERT_TRUE(Host::SendPaletteMessage(PaletteGuid, 2, &result, &visible));
    EXPECT_EQ(result, NoError);
    EXPECT_FALSE(visible);  // only message 7 is answered
    ASSERT_TRUE(Host::SendPaletteMessage(PaletteGuid, 7, &result, &visible));
    EXPECT_TRUE(visible);
    EXPECT_EQ(g_events, (std::vector<std::string>{"message 2", "message 7"}));
    // Nothing is registered under this GUID, and the return value says so. The result and the
    // answer are not looked at.
    EXPECT_FALSE(Host::SendPaletteMessage(OtherGuid, 1, &result, &visible));
}

TEST_F(HostPalettesTest, LoadingFinishesAtTheNextIdleBeforeIdleReachesThePalettesThatAskedForIt)
{
    TestPalette idle(PaletteGuid, "A", true);
    TestPalette quiet(OtherGuid, "B", false);
    idle.browser.LoadHTML("<p>a</p>");
    // Counts as pending work too: B reports "loaded" at the next idle although it was only
    // reloaded.
    quiet.browser.ReloadIgnoreCache();
    EXPECT_TRUE(g_events.empty());  // nothing happens before the idle event
    EXPECT_TRUE(State().browsers.at(0).loadPending);

    Host::SendIdle();
    // Both browsers finish before any palette gets its idle event, so a handler of idle can count
    // on pages that were loading. B did not ask for idle events and hears none.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A loaded", "B loaded", "A idle"}));
    g_events.clear();
    Host::SendIdle();
    // The loads are done and not reported again; the idle event goes on coming.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A idle"}));
}

TEST_F(HostPalettesTest, TheBrowserKeepsItsPageScriptsAndObjects)
{
    TestPalette palette(PaletteGuid, "A", true);
    std::vector<std::string> printed;
    Host::SetPageScriptSink([&](const std::string& script) { printed.push_back(script); });
    palette.browser.LoadHTML("<p>страница</p>");
    palette.browser.ReloadIgnoreCache();
    palette.browser.ReloadIgnoreCache();
    palette.browser.ExecuteJS("first();");
    palette.browser.ExecuteJS("second();");
    EXPECT_TRUE(palette.browser.RegisterAsynchJSObject(TestObject()));
    // Refused by return value. The check below finds one object, so it was not kept either.
    EXPECT_FALSE(palette.browser.RegisterAsynchJSObject(GS::NewRef<JS::Object>()));  // no name

    const Host::PaletteWindowState state = State();
    EXPECT_EQ(state.resId, PaletteResId);
    ASSERT_EQ(state.layout.items.size(), 1u);
    EXPECT_EQ(state.layout.items[0].kind, "browser");
    ASSERT_EQ(state.browsers.size(), 1u);
    const Host::BrowserState& browser = state.browsers[0];
    EXPECT_EQ(browser.item, 1);
    EXPECT_EQ(browser.html, "<p>страница</p>");
    // Loading and reloading are counted apart, and a reload leaves the page text as it was.
    EXPECT_EQ(browser.loads, 1);
    EXPECT_EQ(browser.reloads, 2);
    EXPECT_EQ(browser.scripts, (std::vector<std::string>{"first();", "second();"}));
    // The sink has seen the same scripts in the same order as the browser's record.
    EXPECT_EQ(printed, browser.scripts);
    ASSERT_EQ(browser.objects.size(), 1u);
    EXPECT_EQ(browser.objects[0].name, "ACAPI");
    EXPECT_EQ(browser.objects[0].functions, (std::vector<std::string>{"Kind", "Echo", "Reply", "Text"}));
}

TEST_F(HostPalettesTest, WindowStateShowHideItemsAndTheCloseBox)
{
    // Held by pointer so that the test can destroy the window before it ends and look at what
    // remains.
    auto palette = std::make_unique<TestPalette>(PaletteGuid, "A", true);
    EXPECT_FALSE(State().visible);
    palette->Show();
    EXPECT_TRUE(palette->IsVisible());
    // Show was called without an argument, and its default arrives as -32768, the lowest value of
    // a short.
    EXPECT_EQ(State().showArgument, -32768);
    palette->DisableItems();
    // The palette's switch reaches the items themselves, not just the state of the window.
    EXPECT_FALSE(palette->browser.IsEnabled());
    EXPECT_FALSE(State().itemsEnabled);
    palette->EnableItems();
    EXPECT_TRUE(State().itemsEnabled);

    palette->acceptClose = false;
    // Starts as true, so the false below must have been written by the call.
    bool closed = true;
    ASSERT_TRUE(Host::RequestPaletteClose(PaletteGuid, &closed));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(palette->IsVisible());
    palette->acceptClose = true;
    ASSERT_TRUE(Host::RequestPaletteClose(PaletteGuid, &closed));
    EXPECT_TRUE(closed);
    // An accepted close hides the palette. The object and its window state live on until the
    // destructor runs.
    EXPECT_FALSE(palette->IsVisible());

    const Host::PaletteWindowState state = State();
    EXPECT_TRUE(state.idleEnabled);
    EXPECT_TRUE(state.eventProcessing);
    // "idle on" comes from the constructor. Switching the items and the close requests do not
    // appear in this log.
    EXPECT_EQ(state.log, (std::vector<std::string>{"idle on", "show -32768"}));

    // Destroying the palette removes its window, and from then on its GUID finds nothing.
    palette.reset();
    EXPECT_TRUE(Host::GetPaletteWindows().empty());
    Host::PaletteWindowState gone;
    EXPECT_FALSE(Host::GetPaletteState(PaletteGuid, &gone));
}

TEST_F(HostPalettesTest, ASizeKeptFromAnEarlierSessionReplacesTheResourcesOnce)
{
    // Kept sizes are set before any window exists. This one is never used: it is there to show
    // that Reset discards it.
    Host::SetPaletteRestoredSize(OtherGuid, 300, 500);
    Host::SetPaletteRestoredSize(PaletteGuid, 600, 800);
    // The first pass takes the kept 600 by 800 and uses it up. The second creates the same palette
    // again and gets 400 by 150 from the resource. The palette is destroyed at the end of each
    // pass, which frees its GUID for the next.
    for (const Int32 width : {600, 400}) {
        SCOPED_TRACE(width);
        TestPalette palette(PaletteGuid, "A", false);
        const Host::PaletteWindowState state = State();
        EXPECT_EQ(state.layout.title, "Палитра");
        EXPECT_EQ(state.clientWidth, width);
        EXPECT_EQ(state.clientHeight, width == 600 ? 800 : 150);
        // The items stand as the resource has them, and no resize was announced.
        EXPECT_EQ(state.layout.items.at(0).width, 400);
        // Made with idle off, so there is no "idle on" line either, and a resize would be the only
        // thing to see.
        EXPECT_TRUE(state.log.empty());
    }
    // Reset also ends the running module, so it is started again before a palette can use its
    // resources. The width of 400, not 300, shows that the kept size is gone.
    Host::Reset();
    StartModule(TestCheckEnvironment, TestRegisterInterface, TestInitialize, TestFreeData, TestResources);
    TestPalette other(OtherGuid, "B", false);
    EXPECT_EQ(State(OtherGuid).clientWidth, 400);
}

// Palette at 100, 100, 400 wide; the width goes to 60.
TEST_F(HostPalettesTest, AFixPointKeepsItsEdgeWhenTheWidthChanges)
{
    struct Case {
        DG::Dialog::FixPoint fixPoint;
        short left;
    };
    // The frame spans 100 to 500. TopLeft keeps the left edge at 100. TopRight keeps the right
    // edge, 500 - 60 = 440. Center keeps the middle at 300, and 300 - 30 = 270.
    const Case cases[] = {{DG::Dialog::TopLeft, 100}, {DG::Dialog::Center, 270}, {DG::Dialog::TopRight, 440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixPoint);
        TestPalette palette(PaletteGuid, "A", true);
        EXPECT_EQ(palette.GetFrameRect().GetRight(), 500);
        palette.SetClientWidth(60, c.fixPoint);
        const DG::NativeRect frame = palette.GetFrameRect();
        EXPECT_EQ(frame.GetLeft(), c.left);
        EXPECT_EQ(frame.GetWidth(), 60);
        EXPECT_EQ(frame.GetHeight(), 150);
        // The resize reached the observer, which made the browser follow inside one move-resize block.
        EXPECT_EQ(palette.browser.GetWidth(), 60);
        // One change of width means one resize event and one block. A depth of 0 shows that each
        // begin was matched by an end.
        EXPECT_EQ(State().moveResizeBlocks, 1);
        EXPECT_EQ(State().moveResizeDepth, 0);
    }
}

TEST_F(HostPalettesTest, MinimumWidthDockingAndScreens)
{
    TestPalette palette(PaletteGuid, "A", true);
    palette.SetMinClientWidth(100);
    // TopRight is also what "fix 7" stands for in the log below.
    palette.SetClientWidth(14, DG::Dialog::TopRight);
    EXPECT_EQ(palette.GetClientWidth(), 100);  // never below the minimum
    EXPECT_EQ(palette.GetMinClientWidth(), 100);

    EXPECT_FALSE(palette.IsDocked());
    // Acts for the user and leaves no line in the log, unlike the module's own Undock and Dock.
    ASSERT_TRUE(Host::SetPaletteDocked(PaletteGuid, true));  // the user docks it
    EXPECT_TRUE(palette.IsDocked());
    palette.Undock();
    EXPECT_FALSE(State().docked);
    palette.Dock();
    EXPECT_TRUE(State().docked);
    // The log has the width after the minimum was applied, 100, and not the 14 that was asked for.
    EXPECT_EQ(State().log, (std::vector<std::string>{"idle on", "min client width 100", "client width 100 fix 7",
                                                     "undock", "dock"}));

    EXPECT_EQ(DG::VisibleBoundingRectOfScreens().GetWidth(), 1920);
    // The arguments are the edges left, top, right and bottom. A screen to the left of the main
    // one gives a negative left edge, so the width is 1920 + 1280 = 3200.
    Host::SetScreens(-1280, 0, 1920, 1200);
    const DG::NativeRect screens = DG::VisibleBoundingRectOfScreens();
    EXPECT_EQ(screens.GetLeft(), -1280);
    EXPECT_EQ(screens.GetWidth(), 3200);
    EXPECT_EQ(screens.GetBottom(), 1200);

    ASSERT_TRUE(Host::MovePalette(PaletteGuid, 1500, 20));
    EXPECT_EQ(palette.GetFrameRect().GetLeft(), 1500);
    // The two numbers are changes, not sizes: 100 + 30 gives a width of 130, and 150 - 50 a height
    // of 100. The browser follows through PanelResized.
    ASSERT_TRUE(Host::ResizePalette(PaletteGuid, 30, -50));  // the user drags the border
    EXPECT_EQ(palette.GetClientWidth(), 130);
    EXPECT_EQ(palette.browser.GetHeight(), 100);
}

TEST_F(HostPalettesTest, PageCallsHandOverJsonAsTheEngineWould)
{
    TestPalette palette(PaletteGuid, "A", true);
    palette.browser.RegisterAsynchJSObject(TestObject());
    struct Case {
        const char* function;
        const char* argument;
        const char* reply;
    };
    // Arguments and replies are JSON text, so a reply that is a string has its quotes. An empty
    // argument means a call without one and arrives as null. Echo has to give back the order of
    // names, the escapes and the difference between 2.5 and -7 unchanged.
    const Case cases[] = {
        {"Kind", "", R"("null")"},
        {"Kind", "null", R"("null")"},
        {"Kind", R"("abc")", R"("string abc")"},
        {"Kind", "12", R"("integer 12")"},
        {"Kind", "1.5", R"("double 1.500000")"},
        {"Kind", "true", R"("bool true")"},
        {"Kind", R"({"b":1,"a":[1]})", R"("object b a")"},
        {"Kind", R"([1,"x",{}])", R"("array 3")"},
        {"Echo", "", "null"},
        {"Echo", R"("a\"b\n\u0001")", R"("a\"b\n\u0001")"},
        {"Echo", "-7", "-7"},
        {"Echo", "2.5", "2.5"},
        {"Echo", R"({"b":1,"a":[true,"x",{},null]})", R"({"b":1,"a":[true,"x",{},null]})"},
        {"Reply", "", R"({"z":1,"a":"t\"\n","u":null,"list":[false,0.25]})"},
        {"Text", R"("текст")", R"("текст")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.argument);
        std::string reply;
        std::string error;
        // Stops at the first failed call and prints the host's error, as there would be no reply
        // to compare.
        ASSERT_TRUE(Host::CallBridgeFunction(PaletteGuid, c.function, c.argument, &reply, &error)) << error;
        EXPECT_EQ(reply, c.reply);
    }
}

TEST_F(HostPalettesTest, PageCallsThatCannotBeMadeOrThrow)
{
    TestPalette palette(PaletteGuid, "A", true);
    palette.browser.RegisterAsynchJSObject(TestObject());
    struct Case {
        API_Guid palette;
        const char* function;
        const char* argument;
        const char* error;
    };
    // The first three fail inside the function and name what it threw. The others never reach it:
    // an unknown function, an argument that breaks off after its first character, hence column 2,
    // and a palette without a window.
    const Case cases[] = {
        {PaletteGuid, "Text", R"({"a":1})", "Text threw: Bad cast."},
        {PaletteGuid, "Text", "[]", "Text threw: Bad cast."},
        {PaletteGuid, "Text", "", "Text threw: Null reference."},
        {PaletteGuid, "Missing", "", "the page's ACAPI object has no function Missing"},
        {PaletteGuid, "Echo", "{", "the argument: line 1, column 2"},
        {OtherGuid, "Echo", "", "no palette window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A failed call must leave the caller's reply alone, so it starts with a text no function
        // returns.
        std::string reply = "untouched";
        std::string error;
        EXPECT_FALSE(Host::CallBridgeFunction(c.palette, c.function, c.argument, &reply, &error));
        // Position 0 means that the error begins with the expected text; more may follow.
        EXPECT_EQ(error.find(c.error), 0u) << error;
        EXPECT_EQ(reply, "untouched");
    }
}

TEST_F(HostPalettesTest, RefusedCommandsDoNotRunAndTheOthersAreLogged)
{
    int runs = 0;
    const auto body = [&] {
        ++runs;
        return NoError;
    };
    // The next two commands are refused, whichever of the two calls they come through.
    Host::RefuseCommands(2);
    EXPECT_EQ(ACAPI_CallCommand("Read palette selection", body), APIERR_NOTSUBJECT);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Reset property to default", body), APIERR_NOTSUBJECT);
    // The body must not run at all when its command is refused, and the refusal is not logged.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Host::GetCommandLog().empty());

    EXPECT_EQ(ACAPI_CallCommand("Read palette selection", body), NoError);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Reset property to default", body), NoError);
    // The error of the body comes back as the result of the command. This body does not count its
    // runs, so runs stays at 2 while the log has three entries.
    EXPECT_EQ(ACAPI_CallCommand("GetPropertiesList", [] { return APIERR_GENERAL; }), APIERR_GENERAL);
    EXPECT_EQ(runs, 2);
    const std::vector<Host::CommandRun> log = Host::GetCommandLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, "Read palette selection");
    EXPECT_FALSE(log[0].undoable);
    EXPECT_EQ(log[1].name, "Reset property to default");
    EXPECT_TRUE(log[1].undoable);
    EXPECT_EQ(log[2].name, "GetPropertiesList");
}

TEST_F(HostPalettesTest, TheShellRecordsWhatItIsAskedToOpenAndOpensNothing)
{
    std::vector<std::string> printed;
    Host::SetShellSink([&](const Host::ShellOpen& open) { printed.push_back(open.operation + " " + open.file); });
    const GS::UniString address = "https://example.org/страница";
    const HINSTANCE result =
        ShellExecuteW(nullptr, GS::UniString("open").ToUStr(), address.ToUStr(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success by a value above 32, so code that tests for that takes the
    // recorded open as done.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(result), 42);
    const std::vector<Host::ShellOpen> opens = Host::GetShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].operation, "open");
    // Passed as wide characters and recorded as UTF-8, with the Cyrillic letters intact.
    EXPECT_EQ(opens[0].file, "https://example.org/страница");
    // The null pointer for the parameters is recorded as empty text.
    EXPECT_EQ(opens[0].parameters, "");
    EXPECT_EQ(opens[0].showCommand, 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"open https://example.org/страница"}));
}

TEST_F(HostPalettesTest, DataResourcesAreHandedOutByTheirByteCount)
{
    struct Case {
        GSResID id;
        bool found;
        const char* bytes;
    };
    // The count decides: 7 gives the whole text, 3 cuts it to "<p>", and 0 is found but empty. A
    // count of 8 with 7 bytes present is refused, not cut short. Resource 5 is too short to hold a
    // count, and 6 does not exist.
    const Case cases[] = {
        {1, true, "<p></p>"}, {2, true, "<p>"}, {3, true, ""}, {4, false, ""}, {5, false, ""}, {6, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Filled beforehand to show that a load that fails empties the output and does not leave
        // old bytes in it.
        std::string bytes = "stale";
        EXPECT_EQ(RSLoadDataResource("DATA", c.id, ACAPI_GetOwnResModule(), &bytes), c.found);
        EXPECT_EQ(bytes, c.bytes);
    }
}

}  // namespace
