#pragma once
// The last collection step of a finishing run: every room's walls and slabs get their bodies,
// profiled walls their sections, zones the surface model cannot describe are dropped, and the
// rest are partitioned. Also the faces of a beam that lie in a zone.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Skipped zones leave `zones` and the room table; false when that leaves no room, or when a
// slab cannot be read.
bool RoomSurfaces_ReadWallsAndProfiles(RoomBookContext& context, GS::Array<API_Guid>& zones);

// The bottom, top and side pieces of the beam source's faces between zoneBottom and zoneTop
// over [partStart, partEnd] along the beam and inside the zone. A problem is appended to
// `diagnostics` and leaves `finish` without pieces.
void RoomSurface_ReadBeamZones(RoomSurfaceBeamFinish& finish, const RoomSurfaceSource& beam, const Vec2& beamStart,
                               const Vec2& beamEnd, double partStart, double partEnd, double zoneBottom,
                               double zoneTop, GS::Array<RoomSurfaceReadError>& diagnostics,
                               const Geometry::Polygon2D& zone);

}  // namespace Roombook
