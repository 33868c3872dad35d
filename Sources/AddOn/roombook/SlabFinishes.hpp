#pragma once
// Floor and ceiling pieces of a room from its slabs, its zone and its meshes.
#include "roombook/RoomSurfaceRecords.hpp"
#include "roombook/RoombookTables.hpp"

namespace Roombook {

// Fills the room's slab pieces and adds slab side pieces to its wall pieces.
bool OtdRoom_ProjectSlabFinishes(OtdRoom& room, FloorDomainTrace& trace);

}  // namespace Roombook
