#include "DimRound.hpp"

#include "PendingServices.hpp"


void DimRoundAll(const SyncSettings&, bool) { PendingService_Called("DimRoundAll"); }
