#include "spec/Spec.hpp"

#include "PendingServices.hpp"


GSErrCode Spec_Run(const SyncSettings&, const GS::Array<GS::UniString>*, const API_Coord*, SpecRunResult*)
{
    PendingService_Called("Spec_Run");
    return NoError;
}
