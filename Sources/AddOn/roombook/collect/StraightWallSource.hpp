#pragma once
// The faces of a plain straight wall worked out from its record, so that the 3D model is never
// asked for the commonest wall there is.
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// The wall as a box of six faces with its windows and doors cut out, and one strip per
// vertical face appended to `pieces` (its two long faces with the openings). `baseZ` is the
// absolute height of the wall's base. False, `pieces` untouched, for anything but an upright,
// straight, non-profiled wall whose openings were all collected; `source` is reset either way.
bool WallSurfaceSource_FromStraightWall(const API_Element& wall, double baseZ, const GS::Array<OtdOpening>& openings,
                                        GS::Array<OtdWall>& pieces, RoomSurfaceSource& source);

}  // namespace Roombook
