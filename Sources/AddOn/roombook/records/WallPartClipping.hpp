#pragma once
// A wall piece built from a wall's face cut to the stretches of that wall the zone's wall parts
// assign to the zone. Pure geometry; nothing is reported.
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// One piece per merged stretch, openings moved and clipped to it. Empty: the contact cannot be
// represented. A one-element copy of the piece: its wall has no wall part in the zone.
// `refStart`, `refEnd` are the base wall's reference line; `zoneEdges` item k − 1 is zone edge
// k; `roomWalls` are the room's wall pieces, looked at for collinear neighbours of the piece.
// With `allowParallel`, zone edges parallel to the piece at one distance count when none lies
// on its line.
GS::Array<OtdWall> OtdWall_ClipToWallParts(const OtdWall& piece, const Geometry::Point2D& refStart,
                                           const Geometry::Point2D& refEnd,
                                           const GS::Array<RoomWallPart>& wallParts,
                                           const GS::Array<Geometry::Sector>& zoneEdges, double roomLevel,
                                           const GS::Array<OtdWall>& roomWalls, bool allowParallel);

}  // namespace Roombook
