#pragma once
// The add-on's face towards the host: entry points, the menu and its check marks.
#include "API/Environment.hpp"
#include "API/Menus.hpp"
#include "GS/Types.hpp"

class SyncSettings;

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams);
void UpdateMenuChecks(const SyncSettings& syncSettings);
void UpdateMenuItemText(Int32 item);
void SetMenuItemCheck(Int32 item, bool checked);
// Flips the check mark and returns the new state.
bool ToggleMenuItemCheck(GSResID menuResId, Int32 item);
