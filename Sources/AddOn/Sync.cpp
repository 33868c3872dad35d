#include "Sync.hpp"

#include "PendingServices.hpp"
#include "SyncSettings.hpp"

void SyncAll(SyncSettings&) { PendingService_Called("SyncAll"); }
GS::Array<API_Guid> SyncSelected(const SyncSettings&, const GS::Array<API_Guid>&, bool)
{
    PendingService_Called("SyncSelected");
    return {};
}
void SyncCurrentSelection(SyncSettings&) { PendingService_Called("SyncCurrentSelection"); }
bool SyncElementFromEvent(const API_Guid&, const SyncSettings&, ParamDictByElement&, short) { return false; }
