#pragma once
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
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

// ---- element notifications ----

// What happened to an element, as a number. The host sends 1 to the new-element catcher and
// the other ids to the observer handler, for observed elements only.
using API_ElementDBEventID = Int32;
constexpr API_ElementDBEventID APINotifyElement_New = 1;
constexpr API_ElementDBEventID APINotifyElement_Copy = 2;
constexpr API_ElementDBEventID APINotifyElement_Change = 3;
constexpr API_ElementDBEventID APINotifyElement_Edit = 4;
constexpr API_ElementDBEventID APINotifyElement_Delete = 5;

struct API_NotifyElementType {
    API_ElementDBEventID notifID = APINotifyElement_Change;
    API_Elem_Head elemHead;  // a deleted element's header carries its GUID only
};

using APIElementEventHandlerProc = GSErrCode(const API_NotifyElementType* elemType);

// Observes one element: its later events reach the handler of ACAPI_Element_InstallElementObserver.
// APIERR_BADID for an unknown element, APIERR_LINKEXIST when it is observed already.
GSErrCode ACAPI_Element_AttachObserver(const API_Guid& elemGuid, GSFlags notifyFlags = 0);
// APIERR_BADID when the element is not observed.
GSErrCode ACAPI_Element_DetachObserver(const API_Guid& elemGuid);
// The handler of every observed element's events; null removes it (the observers stay).
GSErrCode ACAPI_Element_InstallElementObserver(APIElementEventHandlerProc* handlerProc);

// Which elements the new-element catcher hears of; API_ZombieElemID: every type.
struct API_ToolBoxItem {
    API_ElemType type;
};
// The handler of new elements of the type (null elemType: every type); a null handler removes it.
GSErrCode ACAPI_Element_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handlerProc);

// ---- Teamwork reservations ----

// Reserved: element -> the member who holds it now; released and deleted: element GUIDs.
using APIReservationChangeHandlerProc = GSErrCode(const GS::HashTable<API_Guid, short>& reserved,
                                                  const GS::HashSet<API_Guid>& released,
                                                  const GS::HashSet<API_Guid>& deleted);
// A null handler removes it. With filterElementsInterestedOnly only changes of those elements
// are passed on.
GSErrCode ACAPI_Notification_CatchElementReservationChange(
    APIReservationChangeHandlerProc* handlerProc, const GS::HashSet<API_Guid>* filterElementsInterestedOnly = nullptr);
