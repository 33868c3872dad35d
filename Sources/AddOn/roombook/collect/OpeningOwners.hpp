#pragma once
// The openings of a wall piece built from a wall's face given the model's openings they stand
// for: each is cut into cells along the edges of the openings of parallel pieces of the same
// wall, and each cell is owned by the openings covering its centre.
#include "GS/Array.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// True with nothing changed for a piece not built from a face or without openings. False, the
// openings unchanged, for a piece of no length, a cell under two openings without
// `allowSeveral`, or cells that do not add up to the openings. `roomWalls` may hold the piece.
bool OtdWall_AssignOpeningOwners(OtdWall& piece, const GS::Array<OtdWall>& roomWalls, bool allowSeveral);

}  // namespace Roombook
