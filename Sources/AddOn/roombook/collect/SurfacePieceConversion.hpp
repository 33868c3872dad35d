#pragma once
// Surface pieces of a room turned into its finishing pieces: horizontal ones into floor and
// ceiling pieces, upright or inclined ones into wall pieces, gaps in them into openings.
// Pure geometry; a refusal produces nothing and reports nothing.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// One floor (normal down) or ceiling piece per polygon of the outline. Appends only on success.
bool RoomSurfacePiece_ToOtdSlab(const RoomSurfacePiece& piece, Int16 story, GS::Array<OtdSlab>& slabs);
// A four-cornered piece with a horizontal bottom and top edge; `wall` is written only on success.
bool RoomSurfacePiece_ToOtdWall(const RoomSurfacePiece& piece, Int16 story, OtdWall& wall);
// A piece whose edges run only level or up the slope: one wall piece over its bounding
// rectangle with an opening for every rectangular gap. Appends one piece on success.
bool RoomSurfacePiece_ToOtdWallWithOpenings(const RoomSurfacePiece& piece, Int16 story, GS::Array<OtdWall>& walls);

}  // namespace Roombook
