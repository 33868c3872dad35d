/*
 * Connects the add-on to its host: it registers and removes the menu, palettes and event handlers,
 * and carries out menu commands. The entry points and the menu handler run their work through
 * RunAtBoundary, which hands back an error code when the work breaks off. A menu command loads the
 * settings, refreshes the property cache where needed, runs the chosen item, rounds dimension
 * texts if the item asks for it, then saves the settings and redraws the check marks from them.
 * The settings object is local to each command and is passed down to the functions that need it.
 */
#include "Quillmark_Main.hpp"

#include "API/Notifications.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Resources.hpp"
#include "DimRound.hpp"
#include "LinkedElements.hpp"
#include "Monitoring.hpp"
#include "Notifications.hpp"
#include "PropertyCache.hpp"
#include "ReNum.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "Summ.hpp"
#include "Sync.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"
#include "dialogs/BrowserPalette.hpp"
#include "dialogs/RoomBookDG.hpp"
#include "json_commands/AddOnCommands.hpp"
#include "roombook/RoomBook.hpp"
#include "spec/Spec.hpp"
#include "tq/AlignDrawings.hpp"
#include "tq/DocView.hpp"
#include "tq/ProfileByLine.hpp"
#include "tq/Revision.hpp"

namespace {

// The project events that Initialize subscribes ProjectEventHandlerProc to; an event missing here
// does not reach the handler through that subscription.
constexpr GSFlags ProjectEventMask = APINotify_New | APINotify_NewAndReset | APINotify_Open | APINotify_Close |
                                     APINotify_Quit | APINotify_ChangeProjectDB | APINotify_ChangeFloor |
                                     APINotify_ChangeLibrary | APINotify_AllInputFinished |
                                     APINotify_SideviewCreated;
// Pins the combined value, so adding or dropping an event stops the build until this number is
// changed with it.
static_assert(ProjectEventMask == 0x5D0067);
// Has to equal the highest item number, Item_Palette, because UpdateMenuChecks renames items 1 up
// to this count.
constexpr Int32 MenuItemCount = 18;


void ReportStart(const char* command)
{
    report_error(command, "============== START ==============", NoError, APINULLGuid);
}

void ReportEnd(const char* command)
{
    report_error(command, "=============== END ===============", NoError, APINULLGuid);
}

// These items just flip a stored setting, so RunMenuCommand spares them the cache refresh.
bool IsToggleItem(Int32 item)
{
    return item == Item_Walls || item == Item_WindowsDoors || item == Item_ObjectsZones || item == Item_CurtainWalls;
}

// Runs the command of one item; true when dimension texts are to be rounded afterwards.
bool RunMenuItem(Int32 item, SyncSettings& syncSettings)
{
    switch (item) {
        case Item_Track:
            syncSettings.SetSyncAll(false);
            // The setting is flipped before it is read again for SetElementMonitoring, so the
            // stored state and the running monitor agree.
            syncSettings.SetSyncMon(!syncSettings.GetSyncMon());
            SetElementMonitoring(syncSettings.GetSyncMon());
            MonAll(syncSettings);
            return false;
        case Item_SyncAll:
            ReportStart("SyncAll");
            // The flag is on just while SyncAll runs. It is cleared before RunMenuCommand saves
            // the settings, so a completed run is stored with the flag off.
            syncSettings.SetSyncAll(true);
            SyncAll(syncSettings);
            syncSettings.SetSyncAll(false);
            ReportEnd("SyncAll");
            return true;
        case Item_SyncSelected:
            SyncCurrentSelection(syncSettings);
            return true;
        case Item_Walls:
            syncSettings.SetWallS(!syncSettings.GetWallS());
            return false;
        case Item_WindowsDoors:
            syncSettings.SetWidoS(!syncSettings.GetWidoS());
            return false;
        case Item_ObjectsZones:
            syncSettings.SetObjS(!syncSettings.GetObjS());
            return false;
        case Item_CurtainWalls:
            syncSettings.SetCwallS(!syncSettings.GetCwallS());
            return false;
        case Item_ReNum:
            ReportStart("ReNumSelected");
            ReNumSelected(syncSettings);
            ReportEnd("ReNumSelected");
            return true;
        case Item_Sum:
            ReportStart("SumSelected");
            SumSelected(syncSettings);
            ReportEnd("SumSelected");
            return true;
        case Item_RunParams:
            RunParamSelected(syncSettings);
            return true;
        case Item_Spec:
            ReportStart("Spec");
            Spec_Run(syncSettings);
            ReportEnd("Spec");
            return true;
        case Item_ShowLinked:
            ShowSubelement(syncSettings, true);
            return true;
        case Item_Revision:
            ReportStart("Revision");
            // Ends its report even when the host breaks it off.
            DocView_RunThen([] { SetRevision(); }, [] { ReportEnd("Revision"); });
            return true;
        case Item_SetLink:
            SetSubelement(syncSettings);
            return true;
        case Item_RoomBook: {
            // Answer 1 opens the palette and ends without rounding, 2 runs the room book and asks
            // for rounding, and other answers do nothing.
            const int answer = RunRoomBookStartDialog();
            if (answer == 1) ShowRoomBookPalette();
            if (answer != 2) return false;
            ReportStart("RoomBook");
            RoomBook_FromMenu();
            ReportEnd("RoomBook");
            return true;
        }
        case Item_ProfileByLine:
            ProfileByLine();
            return false;
        case Item_AlignDrawings:
            AlignDrawingsByPoints();
            return false;
        case Item_Palette:
            // The toggle stores the new visibility in the settings file itself; re-reading
            // carries it into this command's settings, which are saved below.
            BrowserPalette::TogglePalette();
            syncSettings.Load(true);
            return false;
        default:
            return false;
    }
}

void RunMenuCommand(const API_MenuParams& menuParams)
{
    SyncSettings syncSettings;
    // Settings are read afresh for every command, because other code, such as the palette toggle,
    // writes the same file.
    syncSettings.Load(true);
    ACAPI_UserInput_ClearElementHighlight();
    const GSResID menuResId = menuParams.menuItemRef.menuResID;
    const Int32 item = menuParams.menuItemRef.itemIndex;
    if (!(menuResId == ResId::Menu && IsToggleItem(item))) UpdatePropertyCache();
    bool roundDimensions = false;
    // An item from another menu resource runs no command here, but its cache refresh, settings
    // save and mark update still take place.
    if (menuResId == ResId::Menu) roundDimensions = RunMenuItem(item, syncSettings);
    // Rounding comes after the command so that it works on the dimension texts as the command left
    // them.
    if (roundDimensions) DimRoundAll(syncSettings, false);
    syncSettings.Save();
    // Done last, from the same object that was just saved, so the menu shows the state after the
    // command.
    UpdateMenuChecks(syncSettings);
}

// The host takes back the undo step an exception broke off; what the command kept open on the
// add-on's side is closed here, so the next one starts clean: a "Sync all" run ends as
// cancelled and learns nothing, the process window shuts.
void EndBrokenCommand()
{
    SyncMemo::EndRun(SyncMemo::QueuedElements(), GS::HashSet<API_Guid>(), GS::Array<API_Guid>(), true);
    ACAPI_ProcessWindow_CloseProcessWindow();
}

}  // namespace

extern "C" API_AddonType CheckEnvironment(API_EnvirParams* envir)
{
    // Starts as a refusal and becomes normal on the last step of the body, so a start that breaks
    // off halfway leaves the add-on unregistered.
    API_AddonType type = APIAddon_DontRegister;
    RunAtBoundary("CheckEnvironment", [&] {
        // The text lists of the languages lie at an offset from a base id; offset 0 selects the
        // base list itself.
        const GSResID infoResId = static_cast<GSResID>(ResId::AddOnInfo + GetLanguageResourceOffset());
        RSGetIndString(&envir->addOnInfo.name, infoResId, AddOnInfoItem::Name, ACAPI_GetOwnResModule());
        RSGetIndString(&envir->addOnInfo.description, infoResId, AddOnInfoItem::Description,
                       ACAPI_GetOwnResModule());
        ACAPI_KeepInMemory(true);
        type = APIAddon_Normal;
    });
    return type;
}

extern "C" GSErrCode RegisterInterface()
{
    // Declared outside the lambda to carry the host's own result out of it. A broken-off body
    // takes precedence over this value when the function returns.
    GSErrCode err = NoError;
    const GSErrCode caught = RunAtBoundary("RegisterInterface", [&] {
        const GSResID promptResId = static_cast<GSResID>(ResId::Prompts + GetLanguageResourceOffset());
        err = ACAPI_MenuItem_RegisterMenu(ResId::Menu, promptResId, MenuCode_UserDef, 0);
        ACAPI_KeepInMemory(true);
    });
    return caught != NoError ? caught : err;
}

extern "C" GSErrCode Initialize()
{
    GSErrCode err = NoError;
    const GSErrCode caught = RunAtBoundary("Initialize", [&] {
        // The stored settings come first because the check marks and the monitoring state are both
        // set from them.
        SyncSettings syncSettings;
        syncSettings.Load(true);
        UpdateMenuChecks(syncSettings);
        SetElementMonitoring(syncSettings.GetSyncMon());
        MonAll(syncSettings);
        ACAPI_ProjectOperation_CatchProjectEvent(ProjectEventMask, ProjectEventHandlerProc);
        RegisterAddOnCommands();
        BrowserPalette::RegisterPaletteControlCallBack();
        err = RoomBookDG::RegisterPaletteControlCallBack();
        // Leaves the lambda, not the function: the selection and menu handlers stay uninstalled
        // and the palette's error is returned to the host.
        if (err != NoError) return;
        ACAPI_Notification_CatchSelectionChange(SelectionChangeHandler);
        ACAPI_KeepInMemory(true);
        err = ACAPI_MenuItem_InstallMenuHandler(ResId::Menu, MenuCommandHandler);
    });
    return caught != NoError ? caught : err;
}

extern "C" GSErrCode FreeData()
{
    RunAtBoundary("FreeData", [] {
        // The room book palette is destroyed before its callback is unregistered; the browser
        // palette below follows the same order.
        RoomBookDG::DestroyInstance();
        RoomBookDG::UnregisterPaletteControlCallBack();
        // A palette left registered after the module is gone would let the host call into
        // unloaded code.
        BrowserPalette::DestroyInstance();
        BrowserPalette::UnregisterPaletteControlCallBack();
    });
    return NoError;
}

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams)
{
    // No rounding, settings save or mark refresh after a broken-off command: the project is as
    // it was before it, and so are the settings.
    if (RunAtBoundary("MenuCommandHandler", [&] { RunMenuCommand(*menuParams); }) != NoError) EndBrokenCommand();
    // Reached after a broken-off command too, and the host gets NoError in both cases, since the
    // failure has been dealt with on this side.
    ACAPI_KeepInMemory(true);
    return NoError;
}

// Works from the settings passed in and never reads the file, so callers must hand over the
// current ones.
void UpdateMenuChecks(const SyncSettings& syncSettings)
{
    SetMenuItemCheck(Item_Track, syncSettings.GetSyncMon());
    SetMenuItemCheck(Item_Walls, syncSettings.GetWallS());
    SetMenuItemCheck(Item_WindowsDoors, syncSettings.GetWidoS());
    SetMenuItemCheck(Item_ObjectsZones, syncSettings.GetObjS());
    SetMenuItemCheck(Item_CurtainWalls, syncSettings.GetCwallS());
    SetMenuItemCheck(Item_Palette, syncSettings.GetShowpalette());
    // With offset 0 the item texts are left alone; for another language they are set one by one
    // from its string list.
    if (GetLanguageResourceOffset() == 0) return;
    // Host item numbers start at 1, so the loop includes the count itself.
    for (Int32 item = 1; item <= MenuItemCount; ++item) UpdateMenuItemText(item);
}

GS::UniString GetMenuItemText(Int32 item)
{
    const GSResID promptResId = static_cast<GSResID>(ResId::Prompts + GetLanguageResourceOffset());
    GS::UniString text;
    // The position in the string list is not the item number itself but comes from
    // PromptItemOfMenuItem.
    RSGetIndString(&text, promptResId, PromptItemOfMenuItem(item), ACAPI_GetOwnResModule());
    return text;
}

void UpdateMenuItemText(Int32 item)
{
    API_MenuItemRef itemRef;
    itemRef.menuResID = ResId::Menu;
    itemRef.itemIndex = item;
    ACAPI_MenuItem_SetMenuItemText(&itemRef, GetMenuItemText(item));
}

void SetMenuItemCheck(Int32 item, bool checked)
{
    API_MenuItemRef itemRef;
    itemRef.menuResID = ResId::Menu;
    itemRef.itemIndex = item;
    GSFlags flags = 0;
    // The present flags are read first so that changing the check bit leaves the item's other
    // flags, such as disabled, as they were.
    ACAPI_MenuItem_GetMenuItemFlags(&itemRef, &flags);
    if (checked)
        flags |= API_MenuItemChecked;
    else
        flags &= ~API_MenuItemChecked;
    ACAPI_MenuItem_SetMenuItemFlags(&itemRef, &flags);
}

bool ToggleMenuItemCheck(GSResID menuResId, Int32 item)
{
    API_MenuItemRef itemRef;
    itemRef.menuResID = menuResId;
    itemRef.itemIndex = item;
    GSFlags flags = 0;
    ACAPI_MenuItem_GetMenuItemFlags(&itemRef, &flags);
    // Exclusive-or flips the check bit and no other: a checked item becomes unchecked and the
    // reverse.
    flags ^= API_MenuItemChecked;
    ACAPI_MenuItem_SetMenuItemFlags(&itemRef, &flags);
    // The answer comes from the flags just sent, without asking the host again.
    return (flags & API_MenuItemChecked) != 0;
}
