#pragma once
// Tool commands on a list of elements, and the group suspension they switch.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// Four-character command codes.
enum API_ToolCmdID : UInt32 {
    APITool_Unlock = 0x554C434B,         // 'ULCK': clears the elements' own lock
    APITool_SuspendGroups = 0x53555350,  // 'SUSP': switches group suspension on or off
    APITool_Group = 0x47525550,          // 'GRUP': groups the elements
};

// Runs the command on the elements; param is the command's argument (none for these).
// 'ULCK': APIERR_NEEDSUNDOSCOPE outside an undoable command, APIERR_BADID for an unknown
// element, APIERR_NOTEDITABLE when one of them is in a hotlink; nothing is unlocked then.
// 'SUSP': the element list is ignored; a view setting, so allowed outside an undoable command
// and not undone with a step.
// 'GRUP': as ACAPI_ElementGroup_Create with no parent group.
// An unknown command gives APIERR_BADPARS.
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elements, API_ToolCmdID command, void* param);

// Groups two or more elements; the new group's GUID goes to groupGuid when given. A parent group
// nests the new one in it. APIERR_BADPARS for fewer than two elements or one given twice,
// APIERR_BADID for an unknown element or parent group, APIERR_NEEDSUNDOSCOPE outside an
// undoable command.
GSErrCode ACAPI_ElementGroup_Create(const GS::Array<API_Guid>& elemGuids, API_Guid* groupGuid = nullptr,
                                    const API_Guid* parentGroupGuid = nullptr);

// The outermost group holding the element; null when it is in none. APIERR_BADID for an unknown
// element, APIERR_BADPARS for a null pointer.
GSErrCode ACAPI_ElementGroup_GetRootGroup(const API_Guid& elemGuid, API_Guid* rootGroupGuid);

// Every element of the group, those of the groups nested in it included. APIERR_BADID for an
// unknown group, APIERR_BADPARS for a null list.
GSErrCode ACAPI_ElementGroup_GetAllGroupedElems(const API_Guid& groupGuid, GS::Array<API_Guid>* elemGuids);

// Whether groups are suspended (APIERR_BADPARS for a null pointer).
GSErrCode ACAPI_View_IsSuspendGroupOn(bool* isSuspendGroupOn);
