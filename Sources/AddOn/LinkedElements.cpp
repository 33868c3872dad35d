#include "LinkedElements.hpp"

#include "PendingServices.hpp"


void SetSubelement(SyncSettings&) { PendingService_Called("SetSubelement"); }
void ShowSubelement(const SyncSettings&, bool) { PendingService_Called("ShowSubelement"); }
