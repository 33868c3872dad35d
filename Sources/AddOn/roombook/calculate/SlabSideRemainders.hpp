#pragma once
// The sides of slabs facing into a room, less the parts that other pieces of the same side
// finish with their own Favorite: each remainder rebuilt as wall pieces, gaps as openings.
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Rebuilds the room's wall-type pieces. False when a slab side piece could not be split; that
// piece stays as it was and the others are still handled.
bool OtdRoom_SplitSlabSideRemainders(OtdRoom& room);

}  // namespace Roombook
