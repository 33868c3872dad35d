#pragma once
// Floor edge strips: beams drawn from the strip Favorite along the straight edges of a room's
// finished floor pieces, each stretch of an edge carrying one strip, within a room and across
// rooms.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Replaces `strips` by the room's strips: one along every straight edge of its enabled floor
// pieces, on their finished surface, less the stretches an earlier strip of the room runs along
// and the edges two of its pieces share. None, and true, for a room that is not collected, has
// no floor to create or a run without the strip Favorite (a beam). False, with no strips, for a
// piece whose finished surface, reference point, arc or edge cannot be measured.
bool FloorEdgeStrips_Prepare(const OtdRoom& room, const FavoriteTable& favorites, GS::Array<OtdBeam>& strips);

// Takes out of every room's strips the stretches a strip of a room met earlier in the table
// already runs along, so that an edge two rooms share carries one strip. Strips that cannot be
// measured stay as they are. `prefilter` off weighs every earlier strip, where on only those
// whose plan box meets the strip's are.
void FloorEdgeStrips_Deduplicate(GS::HashTable<API_Guid, OtdRoom>& rooms, bool prefilter = true);

}  // namespace Roombook
