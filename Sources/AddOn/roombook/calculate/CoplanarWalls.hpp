#pragma once
// The surface pieces of one wall face that lie in one plane united into as few pieces as their
// union allows, so that a face gives one wall finish per connected region.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"

namespace Roombook {

// Appends to `united`, after what it holds, the pieces that take no part (horizontal, of another
// element kind, without source faces, invalid, or of a non-zero owner kind) in input order, then
// one piece per united region. All or nothing: false appends nothing. `story` is not used.
bool RoomSurfacePieces_UniteCoplanarWalls(const GS::Array<RoomSurfacePiece>& pieces, Int16 story,
                                          GS::Array<RoomSurfacePiece>& united);

}  // namespace Roombook
