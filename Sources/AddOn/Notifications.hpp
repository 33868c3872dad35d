#pragma once
// The add-on's answers to the host's notifications: project events, element events of
// monitored elements, selection changes and Teamwork reservation changes.
#include "API/APIGuid.hpp"
#include "API/Notifications.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"

GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32 param);
GSErrCode SelectionChangeHandler(const API_Neig* selElemNeig);
GSErrCode ElementEventHandler(const API_NotifyElementType* elemType);
GSErrCode ReservationChangeHandler(const GS::HashTable<API_Guid, short>& reserved,
                                   const GS::HashSet<API_Guid>& released, const GS::HashSet<API_Guid>& deleted);
// Installs or removes the element handlers of monitoring ("Track").
void SetElementMonitoring(bool on);
// Empties the add-on's preferences stored in the project; the host's error code.
GSErrCode ClearLegacyProjectPreferences();
