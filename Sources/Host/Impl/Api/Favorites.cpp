#include "API/Favorites.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Favorite_GetNum(const API_ElemType& type, short* count, GS::Array<GS::UniString>* names)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Favorite_GetNum")) return failure;
    if (count == nullptr) return APIERR_BADPARS;
    *count = 0;
    for (const Host::Model::Favorite& favorite : Host::GetProject().favorites) {
        if (favorite.type != type.typeID) continue;
        ++*count;
        if (names != nullptr) names->Push(favorite.name);
    }
    return NoError;
}
