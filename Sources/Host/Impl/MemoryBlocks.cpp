/*
 * Keeps the sizes that BMGetPtrSize reports, in a table of the host state keyed by the addresses
 * of a memo's two segment lists. Filling a memo registers both addresses, and ForgetMemoBlocks
 * takes them out again. A size set for an element replaces the computed one the next time a memo
 * is registered for it.
 */
#include "MemoryBlocks.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "GS/MemoryBlocks.hpp"
#include "HostMemory.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

void RegisterMemoBlocks(const API_Guid& element, API_ElemTypeID type, const API_ElementMemo& memo)
{
    HostState& state = State();
    // Only columns and beams hand out segment lists; any other memo read into an address a
    // segment list once had must not keep its size.
    if (type != API_ColumnID && type != API_BeamID) {
        if (!state.memoBlocks.empty()) ForgetMemoBlocks(memo);
        return;
    }
    GSSize columns = static_cast<GSSize>(memo.columnSegments.GetSize() * sizeof(API_ColumnSegmentType));
    GSSize beams = static_cast<GSSize>(memo.beamSegments.GetSize() * sizeof(API_BeamSegmentType));
    if (const GSSize* size = state.memoSegmentBlockSizes.GetPtr(element)) {
        // The set size counts only for the list that matches the element's type; the other keeps
        // its computed size.
        if (type == API_ColumnID) columns = *size;
        if (type == API_BeamID) beams = *size;
    }
    state.memoBlocks[&memo.columnSegments] = columns;
    state.memoBlocks[&memo.beamSegments] = beams;
}

void ForgetMemoBlocks(const API_ElementMemo& memo)
{
    State().memoBlocks.erase(&memo.columnSegments);
    State().memoBlocks.erase(&memo.beamSegments);
}

}  // namespace HostImpl

GSSize BMGetPtrSize(GSConstPtr ptr)
{
    const auto& blocks = HostImpl::State().memoBlocks;
    const auto found = blocks.find(ptr);
    // An address that was never registered, or was forgotten, has size 0.
    return found == blocks.end() ? 0 : found->second;
}

namespace Host {

GSErrCode SetMemoSegmentBlockSize(const API_Guid& element, GSSize bytes)
{
    if (Model::FindElement(std::as_const(GetProject()), element) == nullptr) return APIERR_BADID;
    HostImpl::HostState& state = HostImpl::State();
    // Memos registered earlier keep their size.
    state.memoSegmentBlockSizes.Put(element, bytes);
    return NoError;
}

}  // namespace Host
