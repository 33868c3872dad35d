#pragma once
// What a zone's finishing parameters make of its room.
#include "roombook/RoombookTables.hpp"

namespace Roombook {

// The wall bands from the zone's height, main height and down height: [0, down], [down,
// mainTop], [mainTop, height], none negative, all rounded to 0.001. A room lower than 0.1 mm
// is not collected.
void OtdRoom_NormalizeHeights(OtdRoom& room);

}  // namespace Roombook
