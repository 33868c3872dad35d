#include "ReNum.hpp"

#include "PendingServices.hpp"


GSErrCode ReNumSelected(SyncSettings&)
{
    PendingService_Called("ReNumSelected");
    return NoError;
}
