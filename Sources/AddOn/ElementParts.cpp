/*
 * Collects the GUIDs of the parts that make up a curtain wall, a stair or a railing. Each
 * collector reads the element, then its memo under a mask that selects the part lists, and appends
 * the parts that pass its tests. The output array is not cleared, so a caller can gather several
 * elements into it and then run MakeGuidsUnique. If the element or the memo cannot be read, the
 * host's error is returned and nothing has been appended.
 */
#include "ElementParts.hpp"

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "GS/HashSet.hpp"

namespace {

// The masks limit which lists the host fills. Reading a further list below also means extending
// the mask.
constexpr UInt64 CurtainWallPartsMask = 0x3C000000ULL;
constexpr UInt64 StairRailingPartsMask = 0x7FFFC000000000ULL;

// Releases the memo on every way out.
struct MemoGuard {
    API_ElementMemo memo;
    ~MemoGuard() { ACAPI_DisposeElemMemoHdls(&memo); }
};

void AppendAll(const GS::Array<API_CompoundPartType>& parts, GS::Array<API_Guid>& guids)
{
    for (const API_CompoundPartType& part : parts) guids.Push(part.head.guid);
}

// Risers and treads of a stair built without them stay in the lists.
void AppendBuilt(const GS::Array<API_CompoundPartType>& parts, GS::Array<API_Guid>& guids)
{
    for (const API_CompoundPartType& part : parts)
        if (part.built) guids.Push(part.head.guid);
}

}  // namespace

GSErrCode GetCurtainWallPartGuids(const API_Guid& curtainWallGuid, GS::Array<API_Guid>& partGuids)
{
    API_Element element;
    element.header.guid = curtainWallGuid;
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) return err;
    // A wall without parts is a success that appends nothing, and the memo is not requested.
    if (element.curtainWall.hasNoParts) return NoError;
    MemoGuard guard;
    err = ACAPI_Element_GetMemo(curtainWallGuid, &guard.memo, CurtainWallPartsMask);
    if (err != NoError) return err;
    const API_ElementMemo& memo = guard.memo;
    for (const API_CWPanelType& panel : memo.cWallPanels) {
        // Set before the query, so a panel for which the host gives no answer counts as not
        // degenerate.
        bool degenerate = false;
        ACAPI_Element_IsCWPanelDegenerate(panel.head.guid, &degenerate);
        if (!degenerate && panel.built && !panel.merged) partGuids.Push(panel.head.guid);
    }
    // Frames have one test more than panels' built and merged flags: those of kind 0 are left out.
    for (const API_CWFrameType& frame : memo.cWallFrames)
        if (frame.built && !frame.merged && frame.kind != 0) partGuids.Push(frame.head.guid);
    for (const API_CWJunctionType& junction : memo.cWallJunctions)
        if (junction.built) partGuids.Push(junction.head.guid);
    for (const API_CWAccessoryType& accessory : memo.cWallAccessories)
        if (accessory.built) partGuids.Push(accessory.head.guid);
    return NoError;
}

GSErrCode GetStairRailingPartGuids(const API_Guid& elemGuid, GS::Array<API_Guid>& partGuids)
{
    API_Element element;
    element.header.guid = elemGuid;
    // Only the error code of this read is used; it ends the function before a memo is requested
    // for an element that cannot be read.
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError) return err;
    MemoGuard guard;
    err = ACAPI_Element_GetMemo(elemGuid, &guard.memo, StairRailingPartsMask);
    if (err != NoError) return err;
    const API_ElementMemo& memo = guard.memo;
    // Stairs and railings share this function because the lists an element does not have are empty
    // and add nothing. Only risers and treads are tested for being built.
    AppendBuilt(memo.stairRisers, partGuids);
    AppendBuilt(memo.stairTreads, partGuids);
    AppendAll(memo.stairStructures, partGuids);
    AppendAll(memo.railingNodes, partGuids);
    AppendAll(memo.railingSegments, partGuids);
    AppendAll(memo.railingPosts, partGuids);
    AppendAll(memo.railingInnerPosts, partGuids);
    AppendAll(memo.railingRails, partGuids);
    AppendAll(memo.railingHandrails, partGuids);
    AppendAll(memo.railingToprails, partGuids);
    AppendAll(memo.railingPanels, partGuids);
    AppendAll(memo.railingBalusters, partGuids);
    AppendAll(memo.railingBalusterSets, partGuids);
    AppendAll(memo.railingPatterns, partGuids);
    AppendAll(memo.railingEnds, partGuids);
    AppendAll(memo.railingConnections, partGuids);
    AppendAll(memo.railingEndFinishes, partGuids);
    return NoError;
}

void MakeGuidsUnique(GS::Array<API_Guid>& guids)
{
    if (guids.GetSize() < 2) return;
    GS::HashSet<API_Guid> seen;
    GS::Array<API_Guid> unique;
    // Add returns false for a GUID already in the set, so A, B, A, C becomes A, B, C.
    for (const API_Guid& guid : guids)
        if (seen.Add(guid)) unique.Push(guid);
    guids = unique;
}
