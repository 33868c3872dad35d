#pragma once
// The elements and element segments around a zone whose faces may carry a finish, each with its
// 3D snapshot, and the diagnostics that keep the zone from being finished. Diagnostics are
// recorded here and reported by the surface reading.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

extern const char* const CandidateZoneHeader;       // "candidateZoneHeader"
extern const char* const CandidateRoomRelations;    // "candidateRoomRelations"
extern const char* const CandidateNullGuid;         // "candidateNullGuid"
extern const char* const CandidateElement;          // "candidateElement"
extern const char* const CandidateClassification;   // "candidateClassification"
extern const char* const CandidateSegmentMemo;      // "candidateSegmentMemo"
extern const char* const CandidateSegmentCount;     // "candidateSegmentCount"
extern const char* const CandidateSegmentHeader;    // "candidateSegmentHeader"
extern const char* const CandidateAnalyticColumn;   // "candidateAnalyticColumn"
extern const char* const CandidateSurfaceSnapshot;  // "candidateSurfaceSnapshot"

// Story index → absolute level.
using StoryLevels = GS::Array<GS::Pair<short, double>>;

// The zone's walls, columns, slabs and beams (with the beams of its beam parts), each once.
// `excluded` are the items that mark finishing elements: those are never sources.
RoomSurfaceCandidates RoomSurfaceCandidates_Collect(const API_Elem_Head& zone, const GS::Array<API_Guid>& excluded,
                                                    const StoryLevels& storyLevels, ReadCache* cache);

void RoomSurfaceCandidates_AddElement(const API_Guid& guid, API_ElemTypeID typeId,
                                      const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                      const StoryLevels& storyLevels, ReadCache* cache);

// `block` is the memo's segment list as the host handed it out: its size is asked of the host's
// memory manager and must hold exactly `count` segment records.
void RoomSurfaceCandidates_AddColumnSegments(const API_Element& element,
                                             const GS::Array<API_ColumnSegmentType>& block, UInt32 count,
                                             API_ElemTypeID segmentType, const GS::Array<API_Guid>& excluded,
                                             RoomSurfaceCandidates& candidates, ReadCache* cache,
                                             const RoomSurfaceSource* analytic);
void RoomSurfaceCandidates_AddBeamSegments(const API_Element& element, const GS::Array<API_BeamSegmentType>& block,
                                           UInt32 count, API_ElemTypeID segmentType,
                                           const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                           ReadCache* cache, const RoomSurfaceSource* analytic);

// One source for the element's part (a segment, or the element itself) with the analytic body
// when given, else with the part's 3D snapshot.
void RoomSurfaceCandidates_AddSource(const API_Element& element, const API_Elem_Head& part,
                                     const GS::Array<API_Guid>& excluded, RoomSurfaceCandidates& candidates,
                                     ReadCache* cache, const RoomSurfaceSource* analytic);

// True when the element carries an excluded item. An unreadable classification adds
// "candidateClassification" and gives false with `readable` false.
bool Candidate_IsExcludedByClassification(const API_Guid& guid, const GS::Array<API_Guid>& excluded,
                                          RoomSurfaceCandidates& candidates, bool& readable, ReadCache* cache);

// Clears the ok flag.
void RoomSurfaceCandidates_AddError(RoomSurfaceCandidates& candidates, const GS::UniString& code,
                                    GSErrCode errorCode);

}  // namespace Roombook
