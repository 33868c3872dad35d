#include "palette/FinishFavoritesBridge.hpp"

#include "API/ErrorCodes.hpp"
#include "palette/FinishJson.hpp"

GS::UniString BuildFinishFavoritesCheckReply() { return MakeFinishErrorJson("unavailable", APIERR_GENERAL); }

GS::UniString CreateFinishFavoritesForNames(const GS::UniString&)
{
    return MakeFinishErrorJson("unavailable", APIERR_GENERAL);
}

GS::UniString BuildFinishOptionsReply() { return MakeFinishErrorJson("unavailable", APIERR_GENERAL); }
