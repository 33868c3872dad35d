// The module's life in the host: start-up order, resources, the menu it registers, release.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostTest.hpp"
#include "TestCommand.hpp"

namespace {

// Files under tests/fixtures/machinery.
std::string MachineryFixture(const std::string& name) { return TestHost::FixturePath("machinery/" + name); }

// What the test module did, and how it is told to behave.
struct ModuleLog {
    // Each entry point appends its own name here, so comparing the whole vector checks the order
    // of the calls and also that no further entry point ran.
    std::vector<std::string> calls;
    // Returned by TestCheckEnvironment. A test sets it before loading, because the host reads the
    // answer during the load.
    API_AddonType addonType = APIAddon_Normal;
    // Returned by TestRegisterInterface once the menu registration itself has succeeded. A failed
    // registration takes precedence over it.
    GSErrCode registerResult = NoError;
    // Copies of the references passed to TestMenuHandler, in call order. A refused menu run must
    // leave this list as it was.
    std::vector<API_MenuItemRef> menuCalls;
    // Set by NoteCommand's destructor, which lets a test tell a destroyed command from one that
    // merely vanished from the host's list.
    bool commandDestroyed = false;
};
// The entry points receive no context argument, so they share their state with the tests through
// this global. It outlives a single test and is therefore replaced in SetUp.
ModuleLog g_log;

// Backs the pointer in g_files[3], so it has to stay alive and unchanged for as long as the host
// may read the resources.
std::string g_strings;
// A data resource: its byte count (12, little-endian), then the page.
const std::string g_page = std::string("\x0c\0\0\0", 4) + "<p>seven</p>";
// Any attempt to parse this as a string list would fail the load, so a successful load proves that
// the files using it were passed over.
const std::string g_notJson = "this is no JSON";
// Four files and a closing entry with a null name. The entries hold raw pointers into the strings
// above and own nothing.
API_ModuleResourceFile g_files[5];

// Hands over the bare array without a count, so the null entry at the end is what marks where the
// table stops.
const API_ModuleResourceFile* TestResources() { return g_files; }

class NoteCommand : public TestHost::PlainCommand {
public:
    ~NoteCommand() override { g_log.commandDestroyed = true; }
    GS::UniString GetName() const override { return "Note"; }
    GS::UniString GetNamespace() const override { return "Test"; }
    GS::ObjectState Execute(const GS::ObjectState&, API_AddOnCommandContext&) const override { return {}; }
};

// Records the item before answering, so a call is logged whatever code it returns. Item 3 answers
// with a cancel code and the others with NoError, which lets a test see that the handler's own
// result reaches the caller.
GSErrCode TestMenuHandler(const API_MenuParams* params)
{
    g_log.menuCalls.push_back(params->menuItemRef);
    return params->menuItemRef.itemIndex == 3 ? APIERR_CANCEL : NoError;
}

// These three handlers do nothing: the tests here check whether the host holds a handler, not what
// it does when called.
GSErrCode TestEventHandler(API_NotifyEventID, Int32) { return NoError; }
GSErrCode TestSelectionHandler(const API_Neig*) { return NoError; }
GSErrCode TestPaletteCallBack(Int32, API_PaletteMessageID, Int64) { return NoError; }

API_AddonType TestCheckEnvironment(API_EnvirParams* envir)
{
    g_log.calls.push_back("CheckEnvironment");
    // Reading a string this early requires the host to have parsed the resources and assigned the
    // module its number before the first entry point runs. Item 1 of list 200 is the name the
    // start-up test expects.
    envir->addOnInfo.name = RSGetIndString(200, 1, ACAPI_GetOwnResModule());
    return g_log.addonType;
}

GSErrCode TestRegisterInterface()
{
    g_log.calls.push_back("RegisterInterface");
    const GSErrCode err = ACAPI_MenuItem_RegisterMenu(100, 101, MenuCode_UserDef, 0);
    // With registerResult set to APIERR_GENERAL the menu is still registered first, and the error
    // is reported afterwards.
    return err != NoError ? err : g_log.registerResult;
}

GSErrCode TestInitialize()
{
    g_log.calls.push_back("Initialize");
    // This works because RegisterInterface has already registered menu 100. Installing a handler
    // for an unregistered menu gives APIERR_BADID, as the flags test shows with 300.
    ACAPI_MenuItem_InstallMenuHandler(100, TestMenuHandler);
    ACAPI_ProjectOperation_CatchProjectEvent(APINotify_Close, TestEventHandler);
    ACAPI_Notification_CatchSelectionChange(TestSelectionHandler);
    // Held through the base class because the install function is given this variable itself, not
    // a temporary. The command lives on in the host after this function returns, until the module
    // is unloaded.
    std::unique_ptr<API_AddOnCommand> note = std::make_unique<NoteCommand>();
    ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(note);
    ACAPI_RegisterModelessWindow(12, TestPaletteCallBack, 0x3F7, APIGuidFromString("{FEE27B6B-3873-5844-88B6-F0083AA4CD49}"));
    return NoError;
}

GSErrCode TestFreeData()
{
    g_log.calls.push_back("FreeData");
    return NoError;
}

// Builds a complete set of entry points on each call, so a test can blank one in its copy without
// touching the others.
Host::ModuleEntryPoints TestModule()
{
    Host::ModuleEntryPoints entryPoints;
    entryPoints.checkEnvironment = TestCheckEnvironment;
    entryPoints.registerInterface = TestRegisterInterface;
    entryPoints.initialize = TestInitialize;
    entryPoints.freeData = TestFreeData;
    entryPoints.resources = TestResources;
    return entryPoints;
}

void SetResources(const std::string& strings)
{
    // The assignment comes before the pointers are taken: it may reallocate the string, and a
    // pointer taken earlier would then dangle.
    g_strings = strings;
    auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    // The size covers the whole resource: 4 bytes of count and 12 bytes of page make 16. The host
    // must strip the first four when it loads the page.
    g_files[0] = {"DATA/7.html", bytes(g_page), g_page.size()};
    // Only JSON files at the root are string lists; these two are not.
    g_files[1] = {"README.txt", bytes(g_notJson), g_notJson.size()};
    // The extension alone would match here. The folder in the path is what keeps this file from
    // being read as a string list.
    g_files[2] = {"pages/Other.json", bytes(g_notJson), g_notJson.size()};
    g_files[3] = {"Strings.json", bytes(g_strings), g_strings.size()};
    g_files[4] = {nullptr, nullptr, 0};
}

class HostMachineryModuleTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Clears the calls and the settings left by the previous test, since the log is a global.
        g_log = ModuleLog();
        SetResources(TestHost::ReadFile(MachineryFixture("Strings.json")));
    }

    // Loads the module and returns what the host reported. It uses EXPECT_TRUE because the ASSERT
    // macros return without a value and cannot be used in a function that returns one. A module
    // that declines to go on still counts as a successful load here.
    Host::StartupResult LoadTestModule()
    {
        Host::StartupResult result;
        std::string error;
        EXPECT_TRUE(Host::LoadModule(TestModule(), &result, &error)) << error;
        return result;
    }
};

TEST_F(HostMachineryModuleTest, StartsInTheHostsOrderAndRegistersTheMenuFromItsStringList)
{
    const Host::StartupResult result = LoadTestModule();
    // The host asks about the environment first, then lets the module register, and initializes it
    // last.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"CheckEnvironment", "RegisterInterface", "Initialize"}));
    EXPECT_TRUE(result.initialized);
    EXPECT_EQ(result.addonType, APIAddon_Normal);
    EXPECT_EQ(result.envir.addOnInfo.name, "один");
    EXPECT_NE(ACAPI_GetOwnResModule(), InvalidResModule);

    const std::vector<Host::Menu> menus = Host::GetMenus();
    ASSERT_EQ(menus.size(), 1u);
    const Host::Menu& menu = menus[0];
    EXPECT_EQ(menu.menuResID, 100);
    EXPECT_EQ(menu.promptResID, 101);
    EXPECT_EQ(menu.title, "Test Menu");
    EXPECT_TRUE(menu.hasHandler);
    ASSERT_EQ(menu.items.size(), 3u);
    struct Case {
        const char* text;
        const char* resourceFlags;
        const char* prompt;
    };
    // Each item of list 100 is split into the visible text and the trailing caret codes, which are
    // kept unparsed in resourceFlags. The prompts come from list 101 and pair with the items by
    // position.
    const Case cases[] = {{"First", "^E3^ES", "First prompt"}, {"Second", "", "Second prompt"},
                          {"Третий", "^T^32603", "Third prompt"}};
    for (USize i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(menu.items[i].text, cases[i].text);
        EXPECT_EQ(menu.items[i].resourceFlags, cases[i].resourceFlags);
        // The caret codes do not set state bits: an item starts with flags 0 even when its
        // resourceFlags are not empty.
        EXPECT_EQ(menu.items[i].flags, 0);
        EXPECT_EQ(menu.prompts[i], cases[i].prompt);
    }
}

TEST_F(HostMachineryModuleTest, StopsWhereTheModuleSaysSo)
{
    // The answer from CheckEnvironment ends the start-up at once, so no menu appears and neither
    // of the later entry points is called.
    g_log.addonType = APIAddon_DontRegister;
    Host::StartupResult result = LoadTestModule();
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"CheckEnvironment"}));
    EXPECT_FALSE(result.initialized);
    EXPECT_TRUE(Host::GetMenus().empty());

    // The first load has to be undone before the second, as the host refuses a module while one is
    // loaded. The log belongs to the test and needs its own reset.
    Host::Reset();
    g_log = ModuleLog();
    g_log.registerResult = APIERR_GENERAL;
    result = LoadTestModule();
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"CheckEnvironment", "RegisterInterface"}));
    EXPECT_EQ(result.registerResult, APIERR_GENERAL);
    EXPECT_FALSE(result.initialized);
}

TEST_F(HostMachineryModuleTest, StringListItemsAndDataResources)
{
    LoadTestModule();
    const GSResModule own = ACAPI_GetOwnResModule();
    struct Case {
        GSResID list;
        Int32 item;
        GSResModule module;
        bool found;
        const char* text;
    };
    // Only an existing item of an existing list in the right module is found. Items 1 and 3 exist
    // and 2 does not, so items keep their numbers across a gap; own + 1 is a module number that is
    // not the loaded one.
    const Case cases[] = {
        {200, 1, own, true, "один"},
        {200, 3, own, true, "three\nlines"},
        {200, 2, own, false, ""},  // a gap in the list
        {200, 4, own, false, ""},
        {999, 1, own, false, ""},
        {200, 1, own + 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.item));
        // The old text must be gone after a failed lookup as well, so a caller cannot mistake it
        // for a result.
        GS::UniString text = "stale";
        EXPECT_EQ(RSGetIndString(&text, c.list, c.item, c.module), c.found);
        EXPECT_EQ(text, c.text);
    }

    std::string bytes;
    // The type and the number together pick the file DATA/7.html. The returned bytes are the page
    // without its 4-byte count.
    EXPECT_TRUE(RSLoadDataResource("DATA", 7, own, &bytes));
    EXPECT_EQ(bytes, "<p>seven</p>");
    // The buffer still holds the page from the call above, so the empty result shows that a failed
    // load clears it.
    EXPECT_FALSE(RSLoadDataResource("DATA", 8, own, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HostMachineryModuleTest, MenuItemFlagsAndTexts)
{
    LoadTestModule();
    API_MenuItemRef second;
    second.menuResID = 100;
    second.itemIndex = 2;

    GSFlags flags = API_MenuItemChecked | API_MenuItemDisabled;
    ASSERT_EQ(ACAPI_MenuItem_SetMenuItemFlags(&second, &flags), NoError);
    // Zeroed so that the comparison below depends on what the getter writes, not on the value just
    // set.
    flags = 0;
    ASSERT_EQ(ACAPI_MenuItem_GetMenuItemFlags(&second, &flags), NoError);
    EXPECT_EQ(flags, API_MenuItemChecked | API_MenuItemDisabled);
    flags &= ~API_MenuItemChecked;
    ACAPI_MenuItem_SetMenuItemFlags(&second, &flags);
    // Item numbers in a reference start at 1 while the vector starts at 0, so item 2 is items[1].
    // Its neighbour must stay untouched.
    EXPECT_EQ(Host::GetMenus()[0].items[1].flags, API_MenuItemDisabled);
    EXPECT_EQ(Host::GetMenus()[0].items[0].flags, 0);

    ASSERT_EQ(ACAPI_MenuItem_SetMenuItemText(&second, "Renamed"), NoError);
    GS::UniString text;
    ACAPI_MenuItem_GetMenuItemText(&second, &text);
    EXPECT_EQ(text, "Renamed");
    // The search ignores case and returns the item's number from 1, leaving 0 to mean not found.
    // The old text no longer matches after the rename.
    EXPECT_EQ(Host::FindMenuItem("rENAMED"), 2);
    EXPECT_EQ(Host::FindMenuItem("Second"), 0);

    API_MenuItemRef title = second;
    // Index 0 addresses the menu's title, which can be read but not changed: the refused rename
    // leaves "Test Menu" in place.
    title.itemIndex = 0;
    EXPECT_EQ(ACAPI_MenuItem_SetMenuItemText(&title, "New title"), APIERR_BADPARS);
    ACAPI_MenuItem_GetMenuItemText(&title, &text);
    EXPECT_EQ(text, "Test Menu");

    API_MenuItemRef pastTheEnd = second;
    // The menu has three items, so 4 is the first index past the end. A bad item in a known menu
    // gives APIERR_BADINDEX, and an unknown menu gives APIERR_BADID.
    pastTheEnd.itemIndex = 4;
    EXPECT_EQ(ACAPI_MenuItem_GetMenuItemFlags(&pastTheEnd, &flags), APIERR_BADINDEX);
    API_MenuItemRef otherMenu = second;
    otherMenu.menuResID = 300;
    EXPECT_EQ(ACAPI_MenuItem_GetMenuItemFlags(&otherMenu, &flags), APIERR_BADID);
    EXPECT_EQ(ACAPI_MenuItem_InstallMenuHandler(300, TestMenuHandler), APIERR_BADID);
    EXPECT_EQ(ACAPI_MenuItem_RegisterMenu(300, 101, MenuCode_UserDef, 0), APIERR_BADID);  // no such list
}

TEST_F(HostMachineryModuleTest, RunsMenuItemsThroughTheInstalledHandler)
{
    LoadTestModule();
    // Starts at a value the handler never returns, so the checks below prove that the host wrote
    // the result.
    GSErrCode result = -1;
    std::string error;
    // The return value says whether the handler was run, and its own code comes back in result.
    // Item 3 therefore succeeds as a run although the handler cancels.
    ASSERT_TRUE(Host::RunMenuItem(3, &result, &error)) << error;
    EXPECT_EQ(result, APIERR_CANCEL);
    ASSERT_TRUE(Host::RunMenuItem(1, &result, &error)) << error;
    EXPECT_EQ(result, NoError);
    ASSERT_EQ(g_log.menuCalls.size(), 2u);
    EXPECT_EQ(g_log.menuCalls[0].menuResID, 100);
    EXPECT_EQ(g_log.menuCalls[0].itemIndex, 3);
    EXPECT_EQ(g_log.menuCalls[1].itemIndex, 1);

    // Both 4 and 0 lie outside the items 1 to 3. The host refuses them before the handler is
    // reached, so the log stays at two calls; 0 names the title and cannot be run.
    EXPECT_FALSE(Host::RunMenuItem(4, &result, &error));
    EXPECT_NE(error.find("4"), std::string::npos);
    EXPECT_FALSE(Host::RunMenuItem(0, &result, &error));
    EXPECT_EQ(g_log.menuCalls.size(), 2u);

    // A null handler removes the installed one, and a valid item can then no longer be run.
    ACAPI_MenuItem_InstallMenuHandler(100, nullptr);
    EXPECT_FALSE(Host::RunMenuItem(1, &result, &error));
}

TEST_F(HostMachineryModuleTest, UnloadingForgetsWhatTheModuleInstalled)
{
    LoadTestModule();
    // These preconditions make the checks after the unloading meaningful: each registration must
    // exist before its disappearance proves anything.
    ASSERT_TRUE(Host::IsProjectEventCaught(APINotify_Close));
    ASSERT_TRUE(Host::IsSelectionChangeCaught());
    ASSERT_EQ(Host::GetAddOnCommands().size(), 1u);
    ASSERT_EQ(Host::GetRegisteredPalettes().size(), 1u);

    Host::UnloadModule();
    EXPECT_EQ(g_log.calls.back(), "FreeData");
    EXPECT_FALSE(Host::IsModuleLoaded());
    EXPECT_EQ(ACAPI_GetOwnResModule(), InvalidResModule);
    // The menu itself remains listed after unloading and loses only its handler, which would point
    // into the module.
    EXPECT_FALSE(Host::GetMenus()[0].hasHandler);
    EXPECT_FALSE(Host::IsProjectEventCaught(APINotify_Close));
    EXPECT_FALSE(Host::IsSelectionChangeCaught());
    EXPECT_TRUE(Host::GetAddOnCommands().empty());
    EXPECT_TRUE(g_log.commandDestroyed);
    EXPECT_TRUE(Host::GetRegisteredPalettes().empty());
    EXPECT_EQ(RSGetIndString(200, 1, 1), "");

    // A second module cannot come while one is loaded; after unloading it can.
    EXPECT_TRUE(Host::LoadModule(TestModule(), nullptr, nullptr));
    std::string error;
    EXPECT_FALSE(Host::LoadModule(TestModule(), nullptr, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(HostMachineryModuleTest, RefusesAMalformedStringListOrAMissingEntryPoint)
{
    SetResources(TestHost::ReadFile(MachineryFixture("Broken.json")));
    std::string error;
    EXPECT_FALSE(Host::LoadModule(TestModule(), nullptr, &error));
    EXPECT_NE(error.find("Strings.json"), std::string::npos) << error;
    // The message must give the place inside the list as well as the file, so that the broken
    // entry can be found.
    EXPECT_NE(error.find("100/2"), std::string::npos) << error;
    EXPECT_FALSE(Host::IsModuleLoaded());
    // The string lists are read before any entry point is called, so a malformed one stops the
    // load while the module has done nothing.
    EXPECT_TRUE(g_log.calls.empty());

    // Valid strings are put back so that the missing entry point is the sole reason for the
    // refusal below.
    SetResources(TestHost::ReadFile(MachineryFixture("Strings.json")));
    Host::ModuleEntryPoints noFreeData = TestModule();
    noFreeData.freeData = nullptr;
    EXPECT_FALSE(Host::LoadModule(noFreeData, nullptr, &error));
    EXPECT_NE(error.find("FreeData"), std::string::npos) << error;
    EXPECT_TRUE(g_log.calls.empty());
}

TEST_F(HostMachineryModuleTest, LoadModuleFileNamesWhatIsMissing)
{
    std::string error;
    const std::string missing = MachineryFixture("no-such-module.so");
    EXPECT_FALSE(Host::LoadModuleFile(missing, nullptr, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // This file exists but is no shared library, so the failure comes from opening it as one and
    // not from a missing path.
    const std::string notAModule = MachineryFixture("Strings.json");
    EXPECT_FALSE(Host::LoadModuleFile(notAModule, nullptr, &error));
    EXPECT_NE(error.find(notAModule), std::string::npos) << error;

    // The host library itself is a shared library without the module's entry points.
    Dl_info info;
    // dladdr finds the library that contains the given function and returns 0 on failure. The
    // ASSERT stops the test in that case, since dli_fname would not be usable.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Host::Reset), &info), 0);
    EXPECT_FALSE(Host::LoadModuleFile(info.dli_fname, nullptr, &error));
    EXPECT_NE(error.find("CheckEnvironment"), std::string::npos) << error;
    EXPECT_FALSE(Host::IsModuleLoaded());
}

}  // namespace
