#pragma once
// Tool commands on a list of elements.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// Four-character command codes.
enum API_ToolCmdID : UInt32 {
    APITool_Unlock = 0x554C434B,  // 'ULCK': clears the elements' own lock
};

// Runs the command on the elements; param is the command's argument (none for 'ULCK').
// 'ULCK': APIERR_BADID for an unknown element, APIERR_NOTEDITABLE when one of them is in a
// hotlink; nothing is unlocked then. An unknown command gives APIERR_BADPARS.
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elements, API_ToolCmdID command, void* param);
