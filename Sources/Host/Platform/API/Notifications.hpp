#pragma once
#include "GS/Types.hpp"

// Project event codes, as numbers.
using API_NotifyEventID = Int32;
constexpr API_NotifyEventID APINotify_New = 0x00000001;
constexpr API_NotifyEventID APINotify_NewAndReset = 0x00000002;
constexpr API_NotifyEventID APINotify_Open = 0x00000004;
constexpr API_NotifyEventID APINotify_PreSave = 0x00000008;
constexpr API_NotifyEventID APINotify_Save = 0x00000010;
constexpr API_NotifyEventID APINotify_Close = 0x00000020;
constexpr API_NotifyEventID APINotify_Quit = 0x00000040;
constexpr API_NotifyEventID APINotify_TempSave = 0x00000080;
constexpr API_NotifyEventID APINotify_ChangeProjectDB = 0x00010000;
constexpr API_NotifyEventID APINotify_ChangeWindow = 0x00020000;
constexpr API_NotifyEventID APINotify_ChangeFloor = 0x00040000;
constexpr API_NotifyEventID APINotify_ChangeLibrary = 0x00080000;
constexpr API_NotifyEventID APINotify_AllInputFinished = 0x00100000;
constexpr API_NotifyEventID APINotify_UnitChanged = 0x00200000;
constexpr API_NotifyEventID APINotify_SideviewCreated = 0x00400000;

using APIProjectEventHandlerProc = GSErrCode(API_NotifyEventID notifID, Int32 param);

struct API_Neig;
using APISelectionChangeHandlerProc = GSErrCode(const API_Neig* selElemNeig);

GSErrCode ACAPI_ProjectOperation_CatchProjectEvent(GSFlags eventTypes, APIProjectEventHandlerProc* handlerProc);
GSErrCode ACAPI_Notification_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc);
