#include "Notifications.hpp"

#include "PendingServices.hpp"


GSErrCode ProjectEventHandlerProc(API_NotifyEventID, Int32)
{
    PendingService_Called("ProjectEventHandlerProc");
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig*)
{
    PendingService_Called("SelectionChangeHandler");
    return NoError;
}

void SetElementMonitoring(bool) { PendingService_Called("SetElementMonitoring"); }
