// The property palette as the host and the page drive it: menu item 18 and the host's palette
// messages, collapsing, the selection refresh cycle, its "ACAPI" object through the guard, and
// reset to default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnModule.hpp"
#include "Definitions.hpp"
#include "HostCalls.hpp"
#include "HostPalettes.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "SyncSettings.hpp"
#include "dialogs/BrowserPalette.hpp"

namespace {

// The palette, the settings and the simulated host are shared by the whole process, so every test
// starts from a known state and takes it down again. The tests look at the host's record of the
// window and its scripts rather than at the page itself.
class PropertyPaletteTest : public TestHost::HostTest {
protected:
    // The settings state and the documents folder are prepared before the add-on starts, so that
    // it starts with defaults and writes into a temporary directory. A fatal failure here keeps
    // the test body from running.
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        ResetSyncSettingsState();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, TestHost::MakeTempDir());
        Load("palette_properties.json");
        std::string error;
        ASSERT_TRUE(TestHost::StartLinkedAddOn(nullptr, &error)) << error;
    }
    void TearDown() override
    {
        BrowserPalette::DestroyInstance();  // the host forgets its windows at reset
        Host::Reset();
        ResetSyncSettingsState();
    }

    // Sends one message through the handler registered for the palette and returns the handler's
    // own result. The expectation fails if no handler takes the message; the visible pointer is
    // needed only for the visibility query.
    static GSErrCode Message(Int32 message, bool* visible = nullptr)
    {
        GSErrCode result = NoError;
        EXPECT_TRUE(Host::SendPaletteMessage(PropertyPaletteGuid(), message, &result, visible));
        return result;
    }

    // Returns a copy taken at the moment of the call, so a test must ask again after each step
    // that changes the palette.
    static Host::PaletteWindowState State()
    {
        Host::PaletteWindowState state;
        EXPECT_TRUE(Host::GetPaletteState(PropertyPaletteGuid(), &state));
        return state;
    }

    // The argument is JSON text, not a plain string: a text argument needs its own quotes, as in
    // "\"x\"", and an empty one means calling without an argument. The reply is JSON as well.
    static std::string Call(const std::string& name, const std::string& argument = "")
    {
        std::string reply;
        std::string error;
        EXPECT_TRUE(Host::CallBridgeFunction(PropertyPaletteGuid(), name, argument, &reply, &error)) << error;
        return reply;
    }

    // Loads a separate settings object, so the answer is what was stored and not what the palette
    // holds in memory.
    static bool StoredShowPalette()
    {
        SyncSettings settings;
        settings.Load(true);
        return settings.GetShowpalette();
    }

    // Replaces the host's selection. Tests that need the add-on to be told of the change send the
    // notification separately.
    static void Select(const std::vector<const char*>& ids)
    {
        std::vector<API_Guid> guids;
        for (const char* id : ids) guids.push_back(Id(id));
        Host::SetSelection(guids);
    }

    // The JSON string a text reply comes back as.
    static std::string Quoted(const std::string& text)
    {
        // Escapes quotes only, which is enough for texts without backslashes or control
        // characters: {"a":1} becomes "{\"a\":1}".
        std::string out = "\"";
        for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
        return out + "\"";
    }

    // The list grows over the palette's life and isn't cleared by reading, so tests compare
    // positions and sizes. Access is checked and throws if the palette has no browser.
    static std::vector<std::string> Scripts() { return State().browsers.at(0).scripts; }
};

// The first toggle creates the palette, shows it and loads its page; the second hides it but
// leaves its window known to the host. Both store the new state, which a new start of the add-on
// can read.
TEST_F(PropertyPaletteTest, MenuItemTogglesThePaletteAndStoresIt)
{
    BrowserPalette::TogglePalette();
    ASSERT_TRUE(BrowserPalette::HasInstance());
    Host::PaletteWindowState state = State();
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.showArgument, -32768);
    EXPECT_TRUE(state.idleEnabled);
    EXPECT_EQ(state.clientWidth, 230);
    ASSERT_EQ(state.browsers.size(), 1u);
    EXPECT_EQ(state.browsers[0].reloads, 1);
    ASSERT_EQ(state.browsers[0].objects.size(), 1u);
    EXPECT_EQ(state.browsers[0].objects[0].name, "ACAPI");
    // Compared as a whole, so the order of registration counts too: a function added to the object
    // has to be added here at the same place.
    const std::vector<std::string> names = {
        "GetFilterPresets", "GetPropertiesList", "GetPropertyValue", "ResetPropertyToDefault", "HighlightElements",
        "GetSelectionInfo", "SetLimit10", "SetLimit50", "SetLimit100", "SetLimit200", "SetLimit1000",
        "EnableCatchSelectionChanges", "DisableCatchSelectionChanges", "RefreshSelectionInfoUI", "OpenWebsite",
        "ParsePropertyDescription", "ParsePropertyForElement", "GetClassification", "SetClassification",
        "SetPaletteCollapsed", "GetSpecRuleProperties", "CheckSpecRuleByPropertyGuid"};
    EXPECT_EQ(state.browsers[0].objects[0].functions, names);
    EXPECT_TRUE(StoredShowPalette());

    BrowserPalette::TogglePalette();
    EXPECT_FALSE(State().visible);
    EXPECT_FALSE(StoredShowPalette());
}

// The title bar names the add-on with the version and build mark of its description.
TEST_F(PropertyPaletteTest, TitledWithTheAddOnsNameVersionAndBuildMark)
{
    // The title is the same in both languages. The palette is destroyed and the cache emptied
    // before each round, so that neither a window nor a language from the round before is used
    // again.
    for (const char* language : {"INT", "RUS"}) {
        SCOPED_TRACE(language);
        BrowserPalette::DestroyInstance();
        Host::SetApplicationLanguage(language);
        PropertyCache::Instance() = PropertyCache();
        BrowserPalette::TogglePalette();
        EXPECT_EQ(State().layout.title, "Quillmark 2.01 2026-12-16 linux");
        BrowserPalette::TogglePalette();
    }
}

TEST_F(PropertyPaletteTest, HostMessages)
{
    bool visible = true;
    Message(APIPalMsg_IsPaletteVisible, &visible);
    EXPECT_FALSE(visible);  // no instance yet
    Message(APIPalMsg_OpenPalette);
    EXPECT_TRUE(State().visible);
    // The reload count before hiding is kept for comparison, since showing the palette again must
    // not load the page a second time and lose its state.
    const Int32 reloads = State().browsers[0].reloads;

    // The host hides and shows it again: no reload, nothing stored, a refresh marked.
    BrowserPalette::GetInstance().refreshPending = false;
    Message(APIPalMsg_HidePalette_Begin);
    EXPECT_FALSE(State().visible);
    Message(APIPalMsg_HidePalette_End);
    EXPECT_TRUE(State().visible);
    EXPECT_EQ(State().browsers[0].reloads, reloads);
    EXPECT_TRUE(BrowserPalette::GetInstance().refreshPending);
    EXPECT_TRUE(StoredShowPalette());

    // Disabling nests; an extra end enables too.
    Message(APIPalMsg_DisableItems_Begin);
    Message(APIPalMsg_DisableItems_Begin);
    Message(APIPalMsg_DisableItems_End);
    // Two begins and one end leave one level open, so the items stay disabled and the palette
    // counts as not usable until the second end.
    EXPECT_FALSE(State().itemsEnabled);
    EXPECT_FALSE(BrowserPalette::IsUsable(BrowserPalette::GetInstance()));
    Message(APIPalMsg_DisableItems_End);
    EXPECT_TRUE(State().itemsEnabled);
    Message(APIPalMsg_DisableItems_End);
    EXPECT_TRUE(State().itemsEnabled);

    // Closing differs from the host's temporary hiding: it stores that the palette is not shown,
    // while the hide messages above left the stored value true.
    Message(APIPalMsg_ClosePalette);
    EXPECT_FALSE(State().visible);
    EXPECT_FALSE(StoredShowPalette());
    Message(APIPalMsg_HidePalette_Begin);  // hidden already: nothing to remember
    Message(APIPalMsg_HidePalette_End);
    EXPECT_FALSE(State().visible);
}

// A request is "flag|share", with the share in thousandths of the saved width: "1|150" of 400
// gives 60. A flag of 0 restores the saved width, and the bar between the two parts is required.
TEST_F(PropertyPaletteTest, CollapseAndRestore)
{
    BrowserPalette::TogglePalette();
    BrowserPalette& palette = BrowserPalette::GetInstance();
    palette.SetMinClientWidth(100);
    palette.SetClientWidth(400);
    struct Case {
        const char* request;
        const char* reply;
        Int32 width;
        Int32 minWidth;
    };
    // The rows run in order on one palette, so each starts from the width the row before left.
    // "1|20" would give 8 and is raised to 14. The minimum width follows the collapsed width,
    // because the old minimum of 100 would forbid 60, and it comes back on restoring. Shares of 0
    // and 1000 are refused, as are texts that don't parse.
    const Case cases[] = {
        {"1|150", "true", 60, 60},
        {"1|20", "true", 14, 14},  // a second collapse keeps the first saved width: 20 of 400
        {"0|0", "true", 400, 100},
        {"0|0", "true", 400, 100},  // not collapsed: nothing changes
        {"1|0", "false", 400, 100},
        {"1|1000", "false", 400, 100},
        {"1|abc", "false", 400, 100},
        {"no bar", "false", 400, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("SetPaletteCollapsed", "\"" + std::string(c.request) + "\""), c.reply) << c.request;
        EXPECT_EQ(State().clientWidth, c.width) << c.request;
        EXPECT_EQ(State().minClientWidth, c.minWidth) << c.request;
    }
    // A docked palette undocks to change its width and docks again; right of the screens'
    // centre it keeps its right edge.
    Host::SetPaletteDocked(PropertyPaletteGuid(), true);
    Host::MovePalette(PropertyPaletteGuid(), 1500, 100);
    // Half of 400 is 200, which is the width expected in the log below.
    EXPECT_EQ(Call("SetPaletteCollapsed", "\"1|500\""), "true");
    const std::vector<std::string> log = State().log;
    // Only the last six steps belong to this request; the earlier collapses logged theirs too. The
    // minimum goes down before the width, and both are set again once the palette is docked.
    const std::vector<std::string> tail(log.end() - 6, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"min client width 200", "undock", "client width 200 fix 7", "dock",
                                              "min client width 200", "client width 200 fix 7"}));
    // Closed while collapsed and opened again: the width comes back before the page reloads.
    BrowserPalette::TogglePalette();
    BrowserPalette::TogglePalette();
    // Without the restore on reopening, the palette would come back at 200, and that would be
    // taken for its normal width.
    EXPECT_EQ(State().clientWidth, 400);
}

TEST_F(PropertyPaletteTest, SelectionIsPushedAtTheNextIdleOnce)
{
    BrowserPalette::TogglePalette();
    Host::SendIdle();  // the page finished loading: one push of the empty selection
    EXPECT_EQ(Scripts(), std::vector<std::string>{"if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(0);"});

    // Catching selection changes is off by default, so it is switched on through stored settings.
    // Until then a selection change would not lead to a push.
    SyncSettings settings;
    settings.Load(true);
    settings.SetCatchSelectionChanges(true);
    settings.Save();
    // A selection change only marks a refresh, so five of them before one idle have to lead to a
    // single read.
    for (int i = 0; i < 5; ++i) {
        Select({"W-1", "W-2"});
        Host::SendSelectionChange();
    }
    // Counted before the idle, so that exactly one more command shows the five changes merged into
    // one.
    const size_t reads = Host::GetCommandLog().size();
    Host::SendIdle();
    EXPECT_EQ(Host::GetCommandLog().size(), reads + 1);
    EXPECT_EQ(Host::GetCommandLog().back().name, "Read palette selection");
    const std::vector<std::string> scripts = Scripts();
    // One script from the first idle and three from this one: the count, the property list and the
    // classification block.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[1], "if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(2);");
    // A rfind from position 0 that returns 0 means that the text starts this way. The rest of the
    // script is left out of the comparison.
    EXPECT_EQ(scripts[2].rfind("if (typeof renderPropertyList === 'function') renderPropertyList(document.getElementById('monitor-list-block'), document.querySelector(", 0), 0u);
    EXPECT_EQ(scripts[3], "if (typeof renderClassificationBlock === 'function') renderClassificationBlock(document.getElementById('monitor-classification-block'));");

    // A refused read waits for a later idle; nothing is read while hidden.
    Call("RefreshSelectionInfoUI");
    // Refuses just the next command, so the read of this idle fails. The refresh must stay pending
    // and no script may reach the page, or the page would show a selection that was never read.
    Host::RefuseCommands(1);
    Host::SendIdle();
    EXPECT_TRUE(BrowserPalette::GetInstance().refreshPending);
    EXPECT_EQ(Scripts().size(), 4u);
    BrowserPalette::HidePalette(BrowserPalette::GetInstance());
    Host::SendIdle();
    EXPECT_EQ(Scripts().size(), 4u);
    BrowserPalette::ShowPalette(BrowserPalette::GetInstance(), false);
    Host::SendIdle();
    // The refresh left pending by the refusal and by the hidden state runs once the palette is
    // visible again, and adds its three scripts to the four.
    EXPECT_EQ(Scripts().size(), 7u);
}

TEST_F(PropertyPaletteTest, GuardedCallsAnswerBusyAndMarkARefresh)
{
    // One text serves every guarded function: besides the busy status it carries empty values for
    // the fields of lists, values and counts, so the page can read its usual fields without
    // checking first.
    const std::string busy = R"({"status":"busy","message":"Archicad is busy; retry the request","ok":false,"success":false,)"
                             R"("checked":0,"totalSelected":0,"truncated":false,"common":null,"elements":[],"count":0,)"
                             R"("values":[],"source":"none","selectionCount":0,"properties":[]})";
    BrowserPalette::TogglePalette();
    BrowserPalette& palette = BrowserPalette::GetInstance();
    Select({"W-1"});
    // The reply is a JSON string that itself holds JSON, which is why the inner quotes are
    // escaped. Only its beginning is compared.
    EXPECT_EQ(Call("GetPropertiesList").rfind("\"{\\\"elements\\\": [{\\\"guid\\\"", 0), 0u);
    EXPECT_EQ(Host::GetCommandLog().back().name, "GetPropertiesList");

    // Cleared before each call, so that the flag tells whether this very call marked a refresh.
    palette.refreshPending = false;
    BrowserPalette::HidePalette(palette);
    EXPECT_EQ(Call("GetPropertiesList"), Quoted(busy));
    EXPECT_TRUE(palette.refreshPending);
    palette.refreshPending = false;
    Call("GetSpecRuleProperties");
    EXPECT_FALSE(palette.refreshPending);  // only the list and the value mark one
    BrowserPalette::ShowPalette(palette, false);

    palette.refreshPending = false;
    // The palette is visible this time and it is the host that refuses the command. The page gets
    // the same message as for a hidden palette, and a refresh is marked so that the value is asked
    // for later.
    Host::RefuseCommands(1);
    const std::string refused = Call("GetPropertyValue", "\"x\"");
    EXPECT_NE(refused.find("Archicad is busy; retry the request"), std::string::npos) << refused;
    EXPECT_TRUE(palette.refreshPending);
    // The guard must release its busy flag on a refusal as well as on success.
    EXPECT_FALSE(palette.busy);
}

TEST_F(PropertyPaletteTest, SmallFunctions)
{
    BrowserPalette::TogglePalette();
    Select({"W-1", "W-2", "W-3"});
    // This reply is a JSON object, not a string holding JSON, so it is compared without Quoted().
    EXPECT_EQ(Call("GetSelectionInfo"), R"({"count":3,"catchSelectionChanges":false})");
    EXPECT_EQ(Call("SetLimit50"), "true");
    EXPECT_EQ(BrowserPalette::GetInstance().elementLimit, 50u);
    // An empty text, a local path, a file address and a script are refused before anything reaches
    // the shell. The path is escaped twice, once for C++ and once for JSON, and arrives as C:\x.
    for (const char* url : {"\"\"", "\"C:\\\\x\"", "\"file:///x\"", "\"javascript:x\""})
        EXPECT_EQ(Call("OpenWebsite", url), "false") << url;
    EXPECT_TRUE(Host::GetShellOpens().empty());
    EXPECT_EQ(Call("OpenWebsite", "\"https://quillmark.example\""), "true");
    ASSERT_EQ(Host::GetShellOpens().size(), 1u);
    EXPECT_EQ(Host::GetShellOpens()[0].file, "https://quillmark.example");
    EXPECT_EQ(Host::GetShellOpens()[0].showCommand, 1);
}

// Each function that reads a text answers its own refusal without one, and its exception reply
// for an object or an array.
TEST_F(PropertyPaletteTest, TextFunctionsWithoutAnArgumentOrWithAnObject)
{
    BrowserPalette::TogglePalette();
    struct Case {
        const char* name;
        const char* none;
        const char* object;
    };
    // The forms of reply differ and the page depends on them. Refusals without an argument are
    // plain objects, but the exception replies of GetPropertyValue and the two Parse functions are
    // strings holding JSON. Changing one form to the other would break the reading side.
    const Case cases[] = {
        {"GetPropertyValue", R"({"status":"error","message":"Expected propertyId as string argument"})",
         R"("{\"status\":\"error\",\"message\":\"unknown exception\"}")"},
        {"ResetPropertyToDefault", R"({"success":false,"message":"Expected propertyId as string argument"})",
         R"({"success":false,"message":"Unknown error"})"},
        {"HighlightElements", "false", "false"},
        {"OpenWebsite", "false", "false"},
        {"ParsePropertyDescription", R"({"ok":false,"error":"Expected description as string argument"})",
         R"("{\"ok\":false,\"error\":\"unknown exception\"}")"},
        {"ParsePropertyForElement", R"({"ok":false,"error":"Expected string argument with JSON payload"})",
         R"("{\"ok\":false,\"error\":\"unknown exception\"}")"},
        {"SetClassification", R"({"success":false,"message":"Expected classificationValue as string argument"})",
         R"({"success":false,"message":"Unknown error"})"},
        {"SetPaletteCollapsed", "false", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name), c.none) << c.name;
        EXPECT_EQ(Call(c.name, R"({"a":1})"), c.object) << c.name;
        // An array has to give the same reply as an object, since neither can be read as a text.
        EXPECT_EQ(Call(c.name, "[1]"), c.object) << c.name;
    }
}

TEST_F(PropertyPaletteTest, NullGuidsAreNotCounted)
{
    BrowserPalette::TogglePalette();
    // Three entries with one null GUID must be shown as 2. The function is called directly and no
    // idle is sent, so its script is the first one in the list.
    UpdateSelectionInfoInUI(BrowserPalette::GetInstance(), {Id("W-1"), APINULLGuid, Id("W-2")});
    EXPECT_EQ(Scripts().front(), "if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(2);");
}

TEST_F(PropertyPaletteTest, ResetToDefaultInOneUndoStep)
{
    BrowserPalette::TogglePalette();
    // Looks the property up by its name in the loaded project to get the GUID text the function
    // expects. If the name is missing the result is an empty text, and the calls below fail on it.
    const std::string name = [] {
        for (const auto& entry : Host::GetProject().propertyDefinitions)
            if (entry.value.name == GS::UniString("Имя")) return APIGuidToString(entry.value.guid).ToUtf8();
        return std::string();
    }();
    Select({"W-1", "W-2", "W-4"});  // W-4 holds the default already
    // The counts add up to the three selected walls: two are written and one is left alone because
    // it already holds the default.
    EXPECT_EQ(Call("ResetPropertyToDefault", "\"" + name + "\""),
              R"({"success":true,"successCount":2,"alreadyDefaultCount":1,"errorCount":0,"status":"ok"})");
    // Both writes share one undo step, so a single undo gives the walls their old values back.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Reset property to default"});
    EXPECT_EQ(Call("ResetPropertyToDefault", "\"" + name + "\""),
              R"({"success":true,"successCount":0,"alreadyDefaultCount":3,"errorCount":0,"status":"ok"})");
    // When nothing has to be written, no undo step may appear, or the user would undo a change
    // that never happened.
    EXPECT_EQ(Host::GetUndoSteps().size(), 1u);
    // Restores the old values, so that later parts of the test again have walls that differ from
    // the default.
    ASSERT_TRUE(Host::UndoLastStep());

    EXPECT_EQ(Call("ResetPropertyToDefault"), R"({"success":false,"message":"Expected propertyId as string argument"})");
    Select({"L-1"});  // locked: not editable
    EXPECT_EQ(Call("ResetPropertyToDefault", "\"" + name + "\""), R"({"success":false,"message":"No elements selected"})");
    // Eleven editable walls with the default limit: ten are looked at.
    std::vector<const char*> eleven = {"W-1", "W-2", "W-3", "W-4", "W-5", "W-6", "W-7", "W-8", "W-9", "W-10", "W-11"};
    Select(eleven);
    const std::string counts = Call("ResetPropertyToDefault", "\"" + name + "\"");
    EXPECT_NE(counts.find(R"("alreadyDefaultCount":)"), std::string::npos) << counts;
    // The split between the counts depends on the walls' values, so only their sum is checked:
    // every wall looked at falls under one of the three.
    Int32 looked = 0;
    for (const char* key : {"\"successCount\":", "\"alreadyDefaultCount\":", "\"errorCount\":"})
        looked += std::stoi(counts.substr(counts.find(key) + std::string(key).size()));
    EXPECT_EQ(looked, 10) << counts;

    // One write failing: the others are written.
    ASSERT_TRUE(Host::UndoLastStep());
    Select({"W-1", "W-2", "W-4"});
    // Lets the first write through and fails the next one. W-1 and W-2 need writing and W-4
    // doesn't, which gives one success, one error and one already at the default, reported as
    // "partial".
    Host::FailHostCall("ACAPI_Element_SetProperties", APIERR_GENERAL, 1);
    EXPECT_EQ(Call("ResetPropertyToDefault", "\"" + name + "\""),
              R"({"success":false,"successCount":1,"alreadyDefaultCount":1,"errorCount":1,"status":"partial"})");
    EXPECT_EQ(Call("ResetPropertyToDefault", "\"nothing\""), R"({"success":false,"message":"Invalid property GUID"})");
}

}  // namespace
