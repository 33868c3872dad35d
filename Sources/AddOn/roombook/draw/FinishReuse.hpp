#pragma once
// Hands the finishing elements an earlier run left to the new pieces of the same zone, base
// element and finishing type, where a change can turn them into what the piece needs, so that
// the model keeps their identity.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Finishing element → may be reused; one entry of the existing-finish map.
using FinishCandidates = GS::HashTable<API_Guid, bool>;

// What one preparation keeps between pieces.
struct FinishReuseState {
    GS::HashSet<API_Guid> taken;  // held by a piece
    GS::HashTable<API_Guid, API_Element> elements;  // candidates as read, each once
};

// Where a linear piece lies in plan. A candidate lying there already is preferred, so that a
// rerun hands each piece its own element back whatever order the GUIDs sort in.
struct FinishPlace {
    bool linear = false;
    API_Coord beg;
    API_Coord end;
};

// Gives each drawable piece without an element a fitting existing one, then leaves in the map
// only what no piece holds. The host's code of a failed read, 0x81060068 for a missing default;
// a mesh floor's failure stays its own error code and the other pieces go on.
GSErrCode Roombook_PrepareFinishReuse(GS::HashTable<API_Guid, OtdRoom>& rooms, FinishLinkTable& existing,
                                      const RoomBookContext& context);
// The picked candidate becomes the piece's element, leaving the set and joining the taken ones.
// 0 also when none fits.
GSErrCode FinishReuse_AssignExisting(OtdDrawData& drawing, const API_Element& defaults, FinishCandidates& candidates,
                                     FinishReuseState& state, const FinishPlace& place = FinishPlace());
// The compatible candidate with the smallest GUID text among those lying at the place, else among
// all, taken out of the set; null for none.
API_Guid FinishReuse_PickCandidate(FinishCandidates& candidates, const API_Element& defaults,
                                   const GS::HashTable<API_Guid, API_Element>& elements,
                                   const FinishPlace& place = FinishPlace());

}  // namespace Roombook
