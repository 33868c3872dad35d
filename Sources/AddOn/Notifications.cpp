#include "Notifications.hpp"

#include "PendingServices.hpp"
#include "PropertyCache.hpp"


GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32)
{
    PendingService_Called("ProjectEventHandlerProc");
    switch (notifID) {
        case APINotify_New:
        case APINotify_NewAndReset:
        case APINotify_Open:
        case APINotify_ChangeProjectDB:
            UpdatePropertyCache();
            break;
        default:
            break;
    }
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig*)
{
    PendingService_Called("SelectionChangeHandler");
    return NoError;
}

void SetElementMonitoring(bool) { PendingService_Called("SetElementMonitoring"); }
