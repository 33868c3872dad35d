#pragma once
// The add-on's face towards the host: entry points, the menu and its check marks.
#include "API/Environment.hpp"
#include "API/Menus.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

class SyncSettings;

// Items of the add-on's menu, numbered as the host numbers them.
enum MenuItem : Int32 {
    Item_Track = 1,
    Item_SyncAll = 2,
    Item_SyncSelected = 3,
    Item_Walls = 4,
    Item_WindowsDoors = 5,
    Item_ObjectsZones = 6,
    Item_CurtainWalls = 7,
    Item_ReNum = 8,
    Item_Sum = 9,
    Item_RunParams = 10,
    Item_Spec = 11,
    Item_ShowLinked = 12,
    Item_Revision = 13,
    Item_SetLink = 14,
    Item_RoomBook = 15,
    Item_ProfileByLine = 16,
    Item_AlignDrawings = 17,
    Item_Palette = 18,
};

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams);
void UpdateMenuChecks(const SyncSettings& syncSettings);
// The item's text in the host's language, as the menu shows it.
GS::UniString GetMenuItemText(Int32 item);
void UpdateMenuItemText(Int32 item);
void SetMenuItemCheck(Int32 item, bool checked);
// Flips the check mark and returns the new state.
bool ToggleMenuItemCheck(GSResID menuResId, Int32 item);
