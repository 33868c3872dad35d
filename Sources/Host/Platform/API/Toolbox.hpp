#pragma once
// The host's toolbox: the element tools it offers, in their order.
#include "API/Elements.hpp"
#include "API/Notifications.hpp"  // API_ToolBoxItem
#include "GS/Array.hpp"
#include "GS/Types.hpp"

struct API_ToolBoxInfo {
    Int32 nItems = 0;
    GS::Array<API_ToolBoxItem> data;  // nItems entries
};

// The toolbox's tools; when withHidden, then the tools it does not show (curtain wall, stair and
// railing parts, segments). Fills info afresh.
GSErrCode ACAPI_Toolbox_GetToolBoxInfo(API_ToolBoxInfo& info, bool withHidden);
