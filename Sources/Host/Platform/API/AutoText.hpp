#pragma once
// The project-information autotexts.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum API_AutotextType : Int32 {
    APIAutoText_All = 2,
};

// One autotext: its name as the user sees it, its database key and its value, in this order.
using API_AutoTextEntry = GS::Array<GS::UniString>;

// Appends the project's autotexts of the kind, in the host's order. Only APIAutoText_All is
// offered; any other kind gives APIERR_BADPARS.
GSErrCode ACAPI_AutoText_GetAutoTexts(GS::Array<API_AutoTextEntry>* autotexts, API_AutotextType type);
// Sets the value of the autotext with that database key. APIERR_BADNAME for a key the project
// has not.
GSErrCode ACAPI_AutoText_SetAnAutoText(const GS::UniString* dbKey, const GS::UniString* value);
