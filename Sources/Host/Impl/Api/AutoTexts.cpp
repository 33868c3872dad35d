#include "API/AutoText.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_AutoText_GetAutoTexts(GS::Array<API_AutoTextEntry>* autotexts, API_AutotextType type)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_AutoText_GetAutoTexts")) return failure;
    if (autotexts == nullptr || type != APIAutoText_All) return APIERR_BADPARS;
    for (const Host::Model::AutoText& text : Host::GetProject().autoTexts)
        autotexts->Push(API_AutoTextEntry{text.name, text.key, text.value});
    return NoError;
}
