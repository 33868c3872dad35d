#pragma once
// The surface pieces a zone's faces are cut into.
#include "roombook/RoomSurfaceRecords.hpp"

namespace Roombook {

// A finite unit normal and offset, an area above 1e-6, and every contour of three or more
// finite points on the plane.
bool RoomSurfacePiece_IsValid(const RoomSurfacePiece& piece);

}  // namespace Roombook
