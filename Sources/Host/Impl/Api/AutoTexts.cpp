/*
 * Lists the project's autotexts and changes the value of an existing one, working directly on the
 * project's table.
 */
#include "API/AutoText.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_AutoText_GetAutoTexts(GS::Array<API_AutoTextEntry>* autotexts, API_AutotextType type)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_AutoText_GetAutoTexts")) return failure;
    // APIAutoText_All is the one type accepted; others are refused rather than answered with an
    // empty list.
    if (autotexts == nullptr || type != APIAutoText_All) return APIERR_BADPARS;
    // Appends to the array without clearing it, so reusing one repeats entries.
    for (const Host::Model::AutoText& text : Host::GetProject().autoTexts)
        autotexts->Push(API_AutoTextEntry{text.name, text.key, text.value});
    return NoError;
}

GSErrCode ACAPI_AutoText_SetAnAutoText(const GS::UniString* dbKey, const GS::UniString* value)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_AutoText_SetAnAutoText")) return failure;
    if (dbKey == nullptr || value == nullptr) return APIERR_BADPARS;
    for (Host::Model::AutoText& text : Host::GetProject().autoTexts) {
        // Matched by key, not by the displayed name. The first match is changed, and an unknown
        // key creates nothing and ends in APIERR_BADNAME.
        if (text.key != *dbKey) continue;
        text.value = *value;
        return NoError;
    }
    return APIERR_BADNAME;
}
