/*
 * Ties the add-on's menus to the host: a menu is registered and given its handler by string
 * resource id, and its items are then read or changed by that id plus an index.
 */
#pragma once
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

using APIMenuCodeID = Int32;
constexpr APIMenuCodeID MenuCode_UserDef = 5;  // the add-on's own menu under the host's extras

// Separate bits, so they combine: 0x0001 | 0x0002 = 0x0003 is both disabled and checked.
constexpr GSFlags API_MenuItemDisabled = 0x0001;
constexpr GSFlags API_MenuItemChecked = 0x0002;

struct API_MenuItemRef {
    GSResID menuResID = 0;
    Int32 itemIndex = 0;  // 1-based; 0 is the menu title
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

using APIMenuCommandProc = GSErrCode(const API_MenuParams* menuParams);

GSErrCode ACAPI_MenuItem_RegisterMenu(GSResID menuStrResID, GSResID promptStrResID, APIMenuCodeID menuPosCode,
                                      GSFlags menuFlags);
// One handler is given per menu, so it tells items apart by menuItemRef.itemIndex.
GSErrCode ACAPI_MenuItem_InstallMenuHandler(GSResID menuStrResID, APIMenuCommandProc* handlerProc);
GSErrCode ACAPI_MenuItem_GetMenuItemFlags(const API_MenuItemRef* itemRef, GSFlags* itemFlags);
GSErrCode ACAPI_MenuItem_SetMenuItemFlags(const API_MenuItemRef* itemRef, GSFlags* itemFlags);
GSErrCode ACAPI_MenuItem_GetMenuItemText(const API_MenuItemRef* itemRef, GS::UniString* text);
GSErrCode ACAPI_MenuItem_SetMenuItemText(const API_MenuItemRef* itemRef, const GS::UniString& text);
