#pragma once
// Floor pieces extended into door openings and under wall finishes up to the wall cores.
#include "roombook/RoombookTables.hpp"

namespace Roombook {

// Extends the room's floor pieces into the opening of the wall piece; false when a piece that
// should have grown could not, that piece unchanged.
bool FloorOpening_ExtendFloor(OtdRoom& room, const OtdWall& wall, const OtdOpening& opening);

}  // namespace Roombook
