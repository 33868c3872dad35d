#include "Monitoring.hpp"

#include "PendingServices.hpp"


void MonAll(SyncSettings&) { PendingService_Called("MonAll"); }
void RunParamSelected(SyncSettings&) { PendingService_Called("RunParamSelected"); }
