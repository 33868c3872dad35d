#include "palette/ZoneFinishFields.hpp"

#include "API/ErrorCodes.hpp"
#include "palette/FinishJson.hpp"

GS::UniString BuildFinishZoneInventoryReply() { return MakeFinishErrorJson("unavailable", APIERR_GENERAL); }
