#include "Summ.hpp"

#include "PendingServices.hpp"


GSErrCode SumSelected(SyncSettings&)
{
    PendingService_Called("SumSelected");
    return NoError;
}
