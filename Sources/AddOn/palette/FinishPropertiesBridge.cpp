#include "palette/FinishPropertiesBridge.hpp"

#include "API/ErrorCodes.hpp"
#include "palette/FinishJson.hpp"

GS::UniString BuildFinishPropertiesReply() { return MakeFinishErrorJson("unavailable", APIERR_GENERAL); }

GS::UniString ApplyFinishDescriptionsToProperties(const GS::UniString&)
{
    return MakeFinishErrorJson("unavailable", APIERR_GENERAL);
}
