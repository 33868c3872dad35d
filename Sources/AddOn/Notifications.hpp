#pragma once
#include "API/Notifications.hpp"
#include "GS/Types.hpp"

GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32 param);
GSErrCode SelectionChangeHandler(const API_Neig* selElemNeig);
// Installs or removes the element handlers of monitoring ("Track").
void SetElementMonitoring(bool on);
