// The add-on's start-up and menu, driven as the host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/BrowserPalette.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "AddOnModule.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "Host.hpp"
#include "HostDialogs.hpp"
#include "HostEditing.hpp"
#include "HostMonitoring.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"


namespace {

// Expected frame texts are compared character for character through Line(), so the number of
// equals signs and the spaces around the word count.
const char* const StartLine = "============== START ==============";
const char* const EndLine = "=============== END ===============";

// SetUp leaves an empty host and an add-on that has not been started yet. A test can therefore
// choose the language, load a project or plant a failure first, and only then call Start.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        // The module stays linked into this process, so what a fresh load would empty is emptied here.
        ResetSyncSettingsState();
        PropertyCache::Instance() = PropertyCache();
        // The add-on keeps its settings file under the user documents folder. A new temporary
        // folder for each test means no test starts from flags saved by another.
        folder = TestHost::MakeTempDir();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    }

    // The language is set before the start because the texts and the menu prompt resource depend
    // on it. The checks here are EXPECT, since a fatal gtest assertion cannot be used in a
    // function that returns a value.
    Host::StartupResult Start(const char* language = "INT")
    {
        Host::SetApplicationLanguage(language);
        Host::StartupResult result;
        std::string error;
        EXPECT_TRUE(TestHost::StartLinkedAddOn(&result, &error)) << error;
        return result;
    }

    // Runs one item with a clean report.
    void Run(Int32 item)
    {
        // Clearing first means that a later GetReportText holds only what this item wrote.
        Host::ClearReport();
        // Begins at -1 so that a run which never sets the result cannot pass as NoError.
        GSErrCode result = -1;
        std::string error;
        // A fatal failure here leaves only Run; the calling test goes on to its next statement.
        ASSERT_TRUE(Host::RunMenuItem(item, &result, &error)) << error;
        EXPECT_EQ(result, NoError);
    }

    // Whether the item rounded the dimensions of dim_rounding.json; every step is undone so
    // that the next item finds them as the file has them.
    static bool RoundedDimensions()
    {
        // The step names are copied before the undo loop empties the list. The call changes the
        // project, so a second call after the same item would find no step and answer false.
        const auto steps = Host::GetUndoSteps();
        const bool rounded = std::find(steps.begin(), steps.end(), "Change dimension text") != steps.end();
        while (Host::UndoLastStep()) {
        }
        return rounded;
    }

    static void LoadDimensions()
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(TestHost::FixturePath("dim_rounding.json"), &error)) << error;
    }

    // The report without the cache's timing line, which a refreshing item writes first.
    static std::string ReportAfterRefresh(bool* refreshed)
    {
        // With an empty report both searches give npos, and npos < npos is false, so the report
        // counts as not refreshed and comes back whole.
        const std::string report = Host::GetReportText();
        // The timing text has to be found before the first line break. The same text further down
        // the report does not count as a refresh that came first.
        const size_t end = report.find('\n');
        *refreshed = report.find("=PropertyCache=: Property Cache updated in ") < end;
        // Skips the timing line and its line break. If that line had no break, end + 1 would wrap
        // to 0 and the whole report would be returned.
        return *refreshed ? report.substr(end + 1) : report;
    }

    std::string SettingsPath() const { return folder + "/QuillmarkAddonConfig.json"; }

    // Gives a copy of the menu as it is now. A check mark moved by a later command shows only in a
    // menu fetched again.
    Host::Menu AddOnMenu() const
    {
        for (const Host::Menu& m : Host::GetMenus())
            if (m.menuResID == 32500) return m;
        ADD_FAILURE() << "menu 32500 not registered";
        return Host::Menu();
    }

    std::string folder;
};

// Builds one whole report line. Line("SyncAll", StartLine) gives "Quillmark addon 2.01: SyncAll:
// ", the frame text, then a space and a line break, and that last space is part of the comparison.
std::string Line(const std::string& function, const std::string& message)
{
    return "Quillmark addon 2.01: " + function + ": " + message + " \n";
}

TEST_F(MainMenuTest, StartsInEnglishWithEnglishItemsAndDefaultChecks)
{
    const Host::StartupResult result = Start("INT");
    EXPECT_EQ(result.addonType, APIAddon_Normal);
    EXPECT_EQ(result.envir.addOnInfo.name, "Quillmark");
    EXPECT_TRUE(result.envir.addOnInfo.description.BeginsWith("Sync of GDL properties and parameters"));
    EXPECT_EQ(result.registerResult, NoError);
    EXPECT_EQ(result.initializeResult, NoError);
    EXPECT_TRUE(Host::IsKeptInMemory());

    const Host::Menu menu = AddOnMenu();
    // The menu resource is 32500 in both languages, but the prompt resource differs: 33502 here
    // and 32502 in the Russian start.
    EXPECT_EQ(menu.promptResID, 33502);
    EXPECT_TRUE(menu.hasHandler);
    EXPECT_EQ(menu.title, "Quillmark Addon (Sync of properties and parameters)");
    ASSERT_EQ(menu.items.size(), 18u);
    EXPECT_EQ(menu.items[0].text, "Track");
    EXPECT_EQ(menu.items[1].text, "Sync all");
    EXPECT_EQ(menu.items[12].text, "Process changes on layouts (RU_GOST)");
    EXPECT_EQ(menu.items[17].text, "Show Quillmark Palette");
    // Indexed from 0 while items are numbered from 1, so the true values stand for items 1, 4, 5,
    // 6 and 7.
    const bool expectChecked[18] = {true, false, false, true, true, true, true, false, false,
                                    false, false, false, false, false, false, false, false, false};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ((menu.items[i].flags & API_MenuItemChecked) != 0, expectChecked[i]) << "item " << i + 1;
}

TEST_F(MainMenuTest, StartsInRussianWithTheMenuResourceTexts)
{
    const Host::StartupResult result = Start("RUS");
    EXPECT_TRUE(result.envir.addOnInfo.description.BeginsWith("Синхронизация свойств и параметров GDL элементов"));
    const Host::Menu menu = AddOnMenu();
    EXPECT_EQ(menu.promptResID, 32502);
    ASSERT_EQ(menu.items.size(), 18u);
    EXPECT_EQ(menu.items[0].text, "Отслеживать");
    EXPECT_EQ(menu.items[14].text, "Ведомость отделки");
    // The last item keeps its English text in the Russian menu too.
    EXPECT_EQ(menu.items[17].text, "Show Quillmark Palette");
    EXPECT_NE(menu.items[0].flags & API_MenuItemChecked, 0);
}

TEST_F(MainMenuTest, StartUpRegistersEventsPalettesAndTheSelectionHandler)
{
    Start();
    // Events are asked for by bit. The uncaught 0x8 shows that the add-on subscribes to chosen
    // events and not to everything.
    EXPECT_TRUE(Host::IsProjectEventCaught(0x40));
    EXPECT_TRUE(Host::IsProjectEventCaught(0x400000));
    EXPECT_FALSE(Host::IsProjectEventCaught(0x8));
    EXPECT_TRUE(Host::IsSelectionChangeCaught());
    const auto palettes = Host::GetRegisteredPalettes();
    ASSERT_EQ(palettes.size(), 2u);
    // In the 16-byte form the first three groups are stored low byte first and the rest as
    // written. So 3873-5844 reads as the word 0x58443873, and 88B6-F008 as 0x08F0B688, in the sum
    // below.
    EXPECT_EQ(APIGuidToString(palettes[0].guid), "FEE27B6B-3873-5844-88B6-F0083AA4CD49");
    EXPECT_EQ(palettes[0].flags, 0x3F7);
    // The four little-endian words of the GUID's 16-byte form, summed modulo 2^32.
    EXPECT_EQ(static_cast<UInt32>(palettes[0].referenceID), 0xFEE27B6Bu + 0x58443873u + 0x08F0B688u + 0x49CDA43Au);
    EXPECT_EQ(APIGuidToString(palettes[1].guid), "7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904");
}

TEST_F(MainMenuTest, FailedFinishPaletteRegistrationLeavesNoMenuOrSelectionHandler)
{
    // The failure is planted before Start because the palettes are registered while the add-on
    // initializes.
    Host::FailPaletteRegistration(APIGuidFromString("7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904"), APIERR_GENERAL);
    const Host::StartupResult result = Start();
    EXPECT_EQ(result.initializeResult, APIERR_GENERAL);
    // The menu itself is still found, since a failed initialization takes away only its handler.
    EXPECT_FALSE(AddOnMenu().hasHandler);
    EXPECT_FALSE(Host::IsSelectionChangeCaught());
    // The project events and the property palette stay registered.
    EXPECT_TRUE(Host::IsProjectEventCaught(0x1));
    ASSERT_EQ(Host::GetRegisteredPalettes().size(), 1u);
    GSErrCode result2 = NoError;
    std::string error;
    // Item 2 runs in a normal start, so the refusal here comes from the missing handler.
    EXPECT_FALSE(Host::RunMenuItem(2, &result2, &error));
}

TEST_F(MainMenuTest, FreeDataUnregistersBothPalettes)
{
    Start();
    Host::UnloadModule();
    EXPECT_TRUE(Host::GetRegisteredPalettes().empty());
}

// One menu item and what running it must leave behind. With no command the report must be empty
// after the timing line. A case that sets inside must also set command, because the frame lines
// are built from it.
struct MenuCase {
    Int32 item;
    const char* command;        // START/END function text, or nullptr
    bool refreshesCache;
    bool roundsDimensions;
    const char* inside = nullptr;  // a line the command itself writes between START and END
};

TEST_F(MainMenuTest, EachItemRunsItsCommandWithTheRightFrame)
{
    // The add-on is started once for all cases, so flags flipped by the toggling items stay
    // flipped for the items after them. Item 15 asks a dialog first and has its own tests below.
    const MenuCase cases[] = {
        {1, nullptr, true, false},
        {2, "SyncAll", true, true, "SyncAll - read: "},
        {3, nullptr, true, true},  // nothing selected: nothing to say
        {4, nullptr, false, false},
        {5, nullptr, false, false},
        {6, nullptr, false, false},
        {7, nullptr, false, false},
        {8, "ReNumSelected", true, true},
        {9, "SumSelected", true, true},
        {11, "Spec", true, true, "Spec: Parameters for read not found"},
        {12, nullptr, true, true},
        {13, "Revision", true, true, "SetRevision: Check layout property - quillmark property not found"},
        {14, nullptr, true, true},
        {16, nullptr, true, false},  // nothing selected: the alert alone
        {17, nullptr, true, false},
        {18, nullptr, true, false},  // the palette's own tests follow it further
    };
    LoadDimensions();
    Start();
    for (const MenuCase& c : cases) {
        if (c.item == 18) {
            // Checked just before item 18 so that the visible palette found after the loop can
            // only come from that item.
            EXPECT_FALSE(BrowserPalette::HasInstance());
        }
        SCOPED_TRACE("item " + std::to_string(c.item));
        Run(c.item);
        bool refreshed = false;
        const std::string report = ReportAfterRefresh(&refreshed);
        EXPECT_EQ(refreshed, c.refreshesCache);
        EXPECT_EQ(RoundedDimensions(), c.roundsDimensions);
        if (c.inside != nullptr) {
            // These commands write more than the frame, so only the first line, the last line and
            // one text between them are compared.
            const std::string start = Line(c.command, StartLine);
            const std::string end = Line(c.command, EndLine);
            EXPECT_EQ(report.substr(0, start.size()), start);
            EXPECT_NE(report.find(c.inside), std::string::npos);
            // Stops before the subtraction below, which would wrap around if the report were
            // shorter than the END line.
            ASSERT_GE(report.size(), end.size());
            EXPECT_EQ(report.substr(report.size() - end.size()), end);
            continue;
        }
        const std::string expected =
            c.command == nullptr ? std::string() : Line(c.command, StartLine) + Line(c.command, EndLine);
        EXPECT_EQ(report, expected);
    }
    // The table has 16 cases, so this asks for at least one clearing of the highlight per item on
    // average.
    EXPECT_GE(Host::GetHighlightClearCount(), 16);
    EXPECT_TRUE(BrowserPalette::HasInstance() && BrowserPalette::GetInstance().IsVisible());
    // The palette is a single shared instance that would outlive this test and make HasInstance
    // true in the next one.
    BrowserPalette::DestroyInstance();
}

TEST_F(MainMenuTest, FinishingItemFollowsTheStartDialogsAnswer)
{
    LoadDimensions();
    Start();
    struct Case {
        Int32 answer;
        bool opens;
        bool runs;
    };
    // Answer 0 does nothing, 1 opens the settings palette without running, and 2 runs the command
    // without opening it.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("answer " + std::to_string(c.answer));
        // The dialog is answered inside the command, so the answer must be waiting before Run.
        Host::QueueDialogAnswer(c.answer);
        Run(15);
        EXPECT_EQ(RoundedDimensions(), c.runs);
        EXPECT_EQ(RoomBookDG::HasInstance() && RoomBookDG::GetInstance().IsVisible(), c.opens);
        // Without this the palette opened by answer 1 would still be visible when answer 2 is
        // checked.
        RoomBookDG::DestroyInstance();
        bool refreshed = false;
        // The project has no zone: the run says so between the frame's lines.
        EXPECT_EQ(ReportAfterRefresh(&refreshed),
                  c.runs ? Line("RoomBook", StartLine) + Line("RoomBook err", "Zones not found or all not editable") +
                               Line("RoomBook", EndLine)
                         : std::string());
        EXPECT_FALSE(Host::IsProcessWindowOpen());
    }
    // Three runs leave three dialog records; the first one is enough to check the layout.
    const auto dialogs = Host::GetDialogRecords();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].resId, 32582);
    const Host::DialogLayout& shown = dialogs[0].opened;
    EXPECT_EQ(shown.title, "Zone finishes");
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[0].text, "Configure");
    EXPECT_EQ(shown.items[1].text, "Create finishes");
}

TEST_F(MainMenuTest, FinishingStartDialogAnswersByItsButtonsInTheUsersLanguage)
{
    LoadDimensions();
    Start("RUS");
    struct Case {
        std::vector<Host::DialogStep> steps;
        bool runs;
    };
    // Clicks are scripted here instead of handing over a ready answer, so the link from button to
    // action is tested as well. Button 1 comes last because the palette it opens is checked after
    // the loop.
    const Case cases[] = {
        {{Host::ClickStep(2)}, true},
        {{Host::CloseStep()}, false},  // the close box: nothing runs
        {{Host::ClickStep(1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps[0].kind);
        Host::QueueDialogScript(c.steps);
        Run(15);
        EXPECT_EQ(RoundedDimensions(), c.runs);
        // Only a run writes the START line, so its presence must match the case.
        EXPECT_EQ(Host::GetReportText().find(StartLine) != std::string::npos, c.runs);
    }
    EXPECT_TRUE(RoomBookDG::HasInstance() && RoomBookDG::GetInstance().IsVisible());
    RoomBookDG::DestroyInstance();
    const auto dialogs = Host::GetDialogRecords();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_TRUE(dialogs[0].accepted);
    EXPECT_FALSE(dialogs[1].accepted);
    EXPECT_EQ(dialogs[0].opened.title, "Отделка зон");
    EXPECT_EQ(dialogs[0].opened.items[0].text, "Настроить");
    EXPECT_EQ(dialogs[0].opened.items[1].text, "Создать отделку");
}

TEST_F(MainMenuTest, TogglesFlipOnlyTheirFlagSaveItAndMoveTheCheckMark)
{
    Start();
    Run(4);
    const std::string saved = TestHost::ReadFile(SettingsPath());
    // Item 4 flips wallS, which starts on, while its neighbour widoS must be saved unchanged.
    EXPECT_NE(saved.find("\"wallS\": false"), std::string::npos);
    EXPECT_NE(saved.find("\"widoS\": true"), std::string::npos);
    EXPECT_EQ(AddOnMenu().items[3].flags & API_MenuItemChecked, 0);

    // A second run brings the flag and the check mark back.
    Run(4);
    EXPECT_NE(TestHost::ReadFile(SettingsPath()).find("\"wallS\": true"), std::string::npos);
    EXPECT_NE(AddOnMenu().items[3].flags & API_MenuItemChecked, 0);

    Run(1);
    EXPECT_NE(TestHost::ReadFile(SettingsPath()).find("\"syncMon\": false"), std::string::npos);
    EXPECT_EQ(AddOnMenu().items[0].flags & API_MenuItemChecked, 0);
    // Turning tracking off must also remove the element observer, not just clear the flag.
    EXPECT_FALSE(Host::IsElementObserverInstalled());
}

TEST_F(MainMenuTest, EveryCommandStartsFromTheSettingsFileOnDisk)
{
    Start();
    Run(5);  // writes the file with widoS off
    std::string text = TestHost::ReadFile(SettingsPath());
    const auto at = text.find("\"objS\": true");
    ASSERT_NE(at, std::string::npos);
    // The 12 characters replaced are exactly those of "objS": true, quotes, colon and space
    // included.
    text.replace(at, 12, "\"objS\": false");
    TestHost::WriteFile(SettingsPath(), text);

    // The file was changed behind the add-on's back, so the new value can reach the menu only if
    // this command reads the file again.
    Run(2);
    const Host::Menu menu = AddOnMenu();
    EXPECT_EQ(menu.items[5].flags & API_MenuItemChecked, 0);  // objS edited outside
    EXPECT_EQ(menu.items[4].flags & API_MenuItemChecked, 0);  // widoS from the first command
    // The full sync must not leave its own syncAll flag switched on in the file.
    EXPECT_NE(TestHost::ReadFile(SettingsPath()).find("\"syncAll\": false"), std::string::npos);
}

}  // namespace
