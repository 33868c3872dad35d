#pragma once
// Tool commands on a list of elements, and the group suspension they switch.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// Four-character command codes.
enum API_ToolCmdID : UInt32 {
    APITool_Unlock = 0x554C434B,         // 'ULCK': clears the elements' own lock
    APITool_SuspendGroups = 0x53555350,  // 'SUSP': switches group suspension on or off
};

// Runs the command on the elements; param is the command's argument (none for these).
// 'ULCK': APIERR_NEEDSUNDOSCOPE outside an undoable command, APIERR_BADID for an unknown
// element, APIERR_NOTEDITABLE when one of them is in a hotlink; nothing is unlocked then.
// 'SUSP': the element list is ignored; a view setting, so allowed outside an undoable command
// and not undone with a step. An unknown command gives APIERR_BADPARS.
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elements, API_ToolCmdID command, void* param);

// Whether groups are suspended (APIERR_BADPARS for a null pointer).
GSErrCode ACAPI_View_IsSuspendGroupOn(bool* isSuspendGroupOn);
