/*
 * Answers toolbox queries from a constant table, copying its entries in table order into the
 * caller's info. The hidden flag of an entry decides whether it is listed by default or only on
 * request. No project data is read, so the answer depends on withHidden and on whether the host
 * call is let through.
 */
#include "API/Toolbox.hpp"

#include "HostCallState.hpp"

namespace {

// One row of the table; hidden marks the types left out unless the caller asks for them.
struct ToolEntry {
    API_ElemTypeID type;
    bool hidden;
};

// A fixed toolbox: the host's tools are not a project's data.
constexpr ToolEntry kTools[] = {
    {API_WallID, false},          {API_ColumnID, false},       {API_BeamID, false},
    {API_SlabID, false},          {API_StairID, false},        {API_RailingID, false},
    {API_RoofID, false},          {API_ShellID, false},        {API_SkylightID, false},
    {API_CurtainWallID, false},   {API_MorphID, false},        {API_DoorID, false},
    {API_WindowID, false},        {API_ObjectID, false},       {API_LampID, false},
    {API_ZoneID, false},          {API_MeshID, false},         {API_OpeningID, false},
    {API_DimensionID, false},     {API_LevelDimensionID, false}, {API_TextID, false},
    {API_LabelID, false},         {API_HatchID, false},        {API_LineID, false},
    {API_PolyLineID, false},      {API_ArcID, false},          {API_SplineID, false},
    {API_HotspotID, false},       {API_CurtainWallSegmentID, true}, {API_CurtainWallFrameID, true},
    {API_CurtainWallPanelID, true}, {API_CurtainWallJunctionID, true}, {API_CurtainWallAccessoryID, true},
    {API_RiserID, true},          {API_TreadID, true},         {API_StairStructureID, true},
    {API_RailingPostID, true},    {API_RailingPanelID, true},  {API_BeamSegmentID, true},
    {API_ColumnSegmentID, true},
};

}  // namespace

GSErrCode ACAPI_Toolbox_GetToolBoxInfo(API_ToolBoxInfo& info, bool withHidden)
{
    // Cleared before the call is entered, so a refused call leaves an empty toolbox and not the
    // caller's old items.
    info = API_ToolBoxInfo();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Toolbox_GetToolBoxInfo")) return failure;
    for (const ToolEntry& tool : kTools) {
        if (tool.hidden && !withHidden) continue;
        API_ToolBoxItem item;
        item.type = API_ElemType(tool.type);
        info.data.Push(item);
    }
    // Taken from the finished list, so the count matches the items: 28 without the hidden tools,
    // 40 with them.
    info.nItems = static_cast<Int32>(info.data.GetSize());
    return NoError;
}
