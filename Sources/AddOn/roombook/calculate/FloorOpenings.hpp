#pragma once
// The floor area that profiled walls around a room take up at its floor level, outside their
// openings. In a run every profiled wall of a surviving room is among the room's surface walls,
// which this skips, so the region is empty there: those walls reach the floor through
// ProfileFloorSource_Areas.
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Output cleared first; true with the united polygons (possibly none), false when reading or
// cutting a profiled wall failed.
bool OtdRoom_FloorOpeningsFromProfiles(const OtdRoom& room, RoomBookContext& context,
                                       Geometry::MultiPolygon2D& polygons);

}  // namespace Roombook
