#include "Sync.hpp"

#include "PendingServices.hpp"


void SyncAll(SyncSettings&) { PendingService_Called("SyncAll"); }
void SyncCurrentSelection(SyncSettings&) { PendingService_Called("SyncCurrentSelection"); }
