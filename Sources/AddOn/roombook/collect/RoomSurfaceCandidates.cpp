/*
 * Gathers, for one zone, the sources its finished surfaces can be read from: walls and slabs as
 * whole elements, columns and beams segment by segment. RoomSurfaceCandidates_Collect turns the
 * zone's relations into a list of elements, AddElement filters and reads each one, and AddSource
 * joins identity and geometry into one record. They share a single RoomSurfaceCandidates, to which
 * both sources and diagnostics are added. A problem with one element or segment is recorded there
 * and the work goes on with the next, while a bad zone header or unreadable relations end the
 * collection at once.
 */
#include "roombook/collect/RoomSurfaceCandidates.hpp"

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "GS/HashTable.hpp"
#include "GS/MemoryBlocks.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaces.hpp"

namespace Roombook {

// A const at namespace scope is private to its source file by default; the extern declarations in
// the header make these visible to others, so the header has to be included before them.
const char* const CandidateZoneHeader = "candidateZoneHeader";
const char* const CandidateRoomRelations = "candidateRoomRelations";
const char* const CandidateNullGuid = "candidateNullGuid";
const char* const CandidateElement = "candidateElement";
const char* const CandidateClassification = "candidateClassification";
const char* const CandidateSegmentMemo = "candidateSegmentMemo";
const char* const CandidateSegmentCount = "candidateSegmentCount";
const char* const CandidateSegmentHeader = "candidateSegmentHeader";
const char* const CandidateAnalyticColumn = "candidateAnalyticColumn";
const char* const CandidateSurfaceSnapshot = "candidateSurfaceSnapshot";

namespace {

// Guards against a segment list that belongs to another element or holds another kind of segment:
// the head needs a guid and the expected type, and the owner must be the element being read.
bool IsSegmentOf(const API_Elem_Head& head, const API_Guid& owner, const API_Guid& elementGuid,
                 API_ElemTypeID segmentType)
{
    return head.guid != APINULLGuid && owner == elementGuid && head.type.typeID == segmentType;
}

// An excluded part, or one whose classification cannot be read, is left out.
bool IsLeftOut(const API_Guid& guid, const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
               ReadCache* cache)
{
    bool readable = false;
    // The call also sets `readable` and records the diagnostic of a failed read. So an excluded
    // part drops out silently, while an unreadable one drops out and clears the ok flag.
    const bool isExcluded = Candidate_IsExcludedByClassification(guid, excluded, candidates, readable, cache);
    return isExcluded || !readable;
}

// Shared by column and beam segments, whose records both have `head` and `owner`. A wrong block
// size gives up the whole list; a wrong segment costs only itself.
template <class Segment>
void AddSegments(const API_Element& element, const GS::Array<Segment>& block, UInt32 count,
                 API_ElemTypeID segmentType, const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                 ReadCache* cache, const RoomSurfaceSource* analytic)
{
    const GSSize size = BMGetPtrSize(&block);
    const GSSize record = static_cast<GSSize>(sizeof(Segment));
    // The block must divide into whole records and hold exactly `count` of them: a count of 3 over
    // a block of 2 records is refused before any segment is read. A count of 0 is an error too,
    // not an empty result.
    if (count == 0 || size <= 0 || size % record != 0 || static_cast<UInt32>(size / record) != count) {
        RoomSurfaceCandidates_AddError(candidates, CandidateSegmentCount, APIERR_BADPARS);
        return;
    }
    GS::HashTable<API_Guid, bool> met;
    for (UIndex i = 0; i < count && i < block.GetSize(); ++i) {
        const Segment& segment = block[i];
        // A guid met twice in one list is reported like a foreign segment, and the first
        // occurrence stays.
        if (!IsSegmentOf(segment.head, segment.owner, element.header.guid, segmentType) ||
            met.ContainsKey(segment.head.guid)) {
            RoomSurfaceCandidates_AddError(candidates, CandidateSegmentHeader, APIERR_BADPARS);
            continue;
        }
        met.Add(segment.head.guid, true);
        RoomSurfaceCandidates_AddSource(element, segment.head, excluded, candidates, cache, analytic);
    }
}

// Linear search by story index; `level` keeps its old value when the story is not listed, so the
// result has to be tested first.
bool StoryLevel(const StoryLevels& storyLevels, short story, double& level)
{
    for (const GS::Pair<short, double>& entry : storyLevels) {
        if (entry.first != story) continue;
        level = entry.second;
        return true;
    }
    return false;
}

// A one-segment column: a plain rectangular upright one gets its box computed, any other its
// 3D snapshot.
void AddOneSegmentColumn(const API_Element& column, const API_ElementMemo& memo,
                         const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                         const StoryLevels& storyLevels, ReadCache* cache)
{
    // Entry 0 is read without a test here; AddElement calls this only for a list that is not
    // empty.
    const API_ColumnSegmentType& segment = memo.columnSegments[0];
    const bool general = BMGetPtrSize(&memo.columnSegments) != static_cast<GSSize>(sizeof(API_ColumnSegmentType)) ||
                         !AssemblySegment_IsPlainRectangle(segment.assemblySegmentData) || column.column.isSlanted;
    // Passing no analytic source makes AddSource fetch the 3D snapshot, and the shared loop
    // reports a block of the wrong size.
    if (general) {
        RoomSurfaceCandidates_AddColumnSegments(column, memo.columnSegments, column.column.nSegments,
                                                API_ColumnSegmentID, excluded, candidates, cache, nullptr);
        return;
    }
    if (!IsSegmentOf(segment.head, segment.owner, column.header.guid, API_ColumnSegmentID)) {
        RoomSurfaceCandidates_AddError(candidates, CandidateSegmentHeader, APIERR_BADPARS);
        return;
    }
    // Tested before the box is computed, so that an excluded segment with odd dimensions does not
    // leave a diagnostic that would block the zone.
    if (IsLeftOut(segment.head.guid, excluded, candidates, cache)) return;
    API_Element segmentElement;
    // The box reading takes the segment as an element of its own and checks its header's type and
    // guid, so the header is filled from the segment's head.
    segmentElement.header = segment.head;
    segmentElement.columnSegment = segment;
    double level = 0.0;
    RoomSurfaceSource box;
    // There is no fall back to the snapshot: a plain column with an unlisted story or unusable
    // dimensions is recorded as an error and yields no source.
    if (!StoryLevel(storyLevels, column.header.floorInd, level) ||
        !ColumnSource_AnalyticBox(column, segmentElement, level, box)) {
        RoomSurfaceCandidates_AddError(candidates, CandidateAnalyticColumn, APIERR_BADPARS);
        return;
    }
    // The box goes through the same loop as other segments, so the size, owner and duplicate
    // checks apply to it as well.
    RoomSurfaceCandidates_AddColumnSegments(column, memo.columnSegments, column.column.nSegments,
                                            API_ColumnSegmentID, excluded, candidates, cache, &box);
}

}  // namespace

void RoomSurfaceCandidates_AddError(RoomSurfaceCandidates& candidates, const GS::UniString& code,
                                    GSErrCode errorCode)
{
    candidates.diagnostics.Push(RoomSurfaceCandidateError{code, errorCode});
    candidates.ok = false;
}

bool Candidate_IsExcludedByClassification(const API_Guid& guid, const GS::Array<API_Guid>& excluded,
                                          RoomSurfaceCandidates& candidates, bool& readable, ReadCache* cache)
{
    // Reads through the cache, so the error code is part of the returned record and has to be
    // looked at before the items.
    const ClassificationRead read = ReadCache_GetClassification(guid, cache);
    if (read.errorCode != NoError) {
        RoomSurfaceCandidates_AddError(candidates, CandidateClassification, read.errorCode);
        readable = false;
        return false;
    }
    readable = true;
    // Only the second guid of each pair is compared with the excluded items, and one match is
    // enough.
    for (const GS::Pair<API_Guid, API_Guid>& pair : read.items)
        if (excluded.Contains(pair.second)) return true;
    return false;
}

void RoomSurfaceCandidates_AddSource(const API_Element& element, const API_Elem_Head& part,
                                     const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                     ReadCache* cache, const RoomSurfaceSource* analytic)
{
    const API_Guid& elementGuid = element.header.guid;
    // A part that is the element itself is not tested here; whoever passes one must have tested
    // the element already, as AddElement does before it reads segments.
    if (part.guid != elementGuid && IsLeftOut(part.guid, excluded, candidates, cache)) return;
    // The pair of element and part identifies a source, so adding the same part again changes
    // nothing and records no error.
    for (const RoomSurfaceSource& listed : candidates.sources)
        if (listed.elementGuid == elementGuid && listed.sourceGuid == part.guid) return;
    RoomSurfaceSource source;
    // Only the geometry fields are taken from the analytic source. The identity is set below from
    // `element` and `part`, the same way for both branches.
    if (analytic != nullptr) {
        source.snapshotGuid = analytic->snapshotGuid;
        source.snapshotStatus = analytic->snapshotStatus;
        source.bodies = analytic->bodies;
        source.readErrors = analytic->readErrors;
        source.preparationMode = analytic->preparationMode;
    } else {
        const RoomSurfaceSnapshot snapshot = ReadCache_GetSurfaceSnapshot(part, cache);
        source.snapshotGuid = snapshot.elementGuid;
        source.snapshotStatus = snapshot.status;
        source.bodies = snapshot.bodies;
        source.readErrors = snapshot.readErrors;
        source.preparationMode = 0;
    }
    source.elementGuid = elementGuid;
    source.elementType = element.header.type.typeID;
    source.sourceGuid = part.guid;
    // Status 1 means bodies were read and 2 that there were none, without errors. Anything else is
    // recorded as an error, yet the source is still added so that its read errors stay available.
    if (source.snapshotStatus != 1 && source.snapshotStatus != 2)
        RoomSurfaceCandidates_AddError(candidates, CandidateSurfaceSnapshot, APIERR_GENERAL);
    candidates.sources.Push(std::move(source));
}

void RoomSurfaceCandidates_AddColumnSegments(const API_Element& element,
                                             const GS::Array<API_ColumnSegmentType>& block, UInt32 count,
                                             API_ElemTypeID segmentType, const GS::Array<API_Guid>& excluded,
                                             RoomSurfaceCandidates& candidates, ReadCache* cache,
                                             const RoomSurfaceSource* analytic)
{
    AddSegments(element, block, count, segmentType, excluded, candidates, cache, analytic);
}

void RoomSurfaceCandidates_AddBeamSegments(const API_Element& element, const GS::Array<API_BeamSegmentType>& block,
                                           UInt32 count, API_ElemTypeID segmentType,
                                           const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                           ReadCache* cache, const RoomSurfaceSource* analytic)
{
    AddSegments(element, block, count, segmentType, excluded, candidates, cache, analytic);
}

void RoomSurfaceCandidates_AddElement(const API_Guid& guid, API_ElemTypeID typeId,
                                      const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                      const StoryLevels& storyLevels, ReadCache* cache)
{
    const ElementRead read = ReadCache_GetElement(guid, cache);
    if (read.errorCode != NoError) {
        RoomSurfaceCandidates_AddError(candidates, CandidateElement, read.errorCode);
        return;
    }
    // The relations list elements by type; one that turns out to be of another type is an error,
    // since the branches below read type-specific fields.
    if (read.element.header.type.typeID != typeId) {
        RoomSurfaceCandidates_AddError(candidates, CandidateElement, APIERR_BADID);
        return;
    }
    // An element the filter rejects is skipped without a diagnostic, so it does not hold up the
    // zone.
    if (!Element_PassesFilter(guid)) return;
    if (IsLeftOut(guid, excluded, candidates, cache)) return;
    if (typeId == API_WallID || typeId == API_SlabID) {
        // Bodies come later, from the wall, profile and slab reading.
        RoomSurfaceSource source;
        source.elementGuid = guid;
        source.elementType = typeId;
        source.sourceGuid = guid;
        candidates.sources.Push(std::move(source));
        return;
    }
    // Other types add nothing and are no error.
    if (typeId != API_ColumnID && typeId != API_BeamID) return;
    API_ElementMemo memo;
    const UInt64 mask = typeId == API_ColumnID ? APIMemoMask_ColumnSegment : APIMemoMask_BeamSegment;
    if (const GSErrCode err = ACAPI_Element_GetMemo(guid, &memo, mask); err != NoError) {
        RoomSurfaceCandidates_AddError(candidates, CandidateSegmentMemo, err);
        // The memo is released on this path as well as at the end.
        ACAPI_DisposeElemMemoHdls(&memo);
        return;
    }
    const API_Element& element = read.element;
    // The single-segment branch reads the first list entry, so a column with an empty list takes
    // the general branch instead.
    if (typeId == API_BeamID)
        RoomSurfaceCandidates_AddBeamSegments(element, memo.beamSegments, element.beam.nSegments, API_BeamSegmentID,
                                              excluded, candidates, cache, nullptr);
    else if (element.column.nSegments == 1 && !memo.columnSegments.IsEmpty())
        AddOneSegmentColumn(element, memo, excluded, candidates, storyLevels, cache);
    else
        RoomSurfaceCandidates_AddColumnSegments(element, memo.columnSegments, element.column.nSegments,
                                                API_ColumnSegmentID, excluded, candidates, cache, nullptr);
    // Released only here, because the segment functions work on the memo's own lists by reference.
    ACAPI_DisposeElemMemoHdls(&memo);
}

RoomSurfaceCandidates RoomSurfaceCandidates_Collect(const API_Elem_Head& zone, const GS::Array<API_Guid>& excluded,
                                                    const StoryLevels& storyLevels, ReadCache* cache)
{
    RoomSurfaceCandidates candidates;
    candidates.zoneGuid = zone.guid;
    if (zone.guid == APINULLGuid || zone.type.typeID != API_ZoneID) {
        RoomSurfaceCandidates_AddError(candidates, CandidateZoneHeader, APIERR_BADID);
        return candidates;
    }
    RoomRelationValues relations;
    if (const GSErrCode err = ReadCache_GetRoomRelations(zone.guid, cache, relations); err != NoError) {
        RoomSurfaceCandidates_AddError(candidates, CandidateRoomRelations, err);
        return candidates;
    }
    candidates.beamParts = relations.beamParts;
    GS::HashTable<API_Guid, bool> handled;
    // The fixed order decides the order of the sources, and also which type handles a guid that is
    // listed under two of them.
    for (const API_ElemTypeID type : {API_WallID, API_ColumnID, API_SlabID, API_BeamID}) {
        GS::Array<API_Guid> guids;
        // A copy, so that beams can be appended below without changing the relations.
        if (const GS::Array<API_Guid>* listed = relations.elementsByType.GetPtr(type)) guids = *listed;
        // A beam may be named only by a beam part; it is added to the list here unless it is there
        // already.
        if (type == API_BeamID)
            for (const RoomBeamPart& part : relations.beamParts)
                if (!guids.Contains(part.guid)) guids.Push(part.guid);
        for (const API_Guid& guid : guids) {
            if (guid == APINULLGuid) {
                RoomSurfaceCandidates_AddError(candidates, CandidateNullGuid, APIERR_BADPARS);
                continue;
            }
            // Add gives false for a guid already handled, under this type or an earlier one, so
            // each element is read at most once.
            if (!handled.Add(guid, true)) continue;
            RoomSurfaceCandidates_AddElement(guid, type, excluded, candidates, storyLevels, cache);
        }
    }
    // The flag is settled from the diagnostics: one entry from any element is enough to make the
    // whole zone not ok.
    candidates.ok = candidates.diagnostics.IsEmpty();
    return candidates;
}

}  // namespace Roombook
