#pragma once
// The points and vectors of the zone-finishing geometry. They are the host's own records, so
// element coordinates and 3D model vertices pass in and out without copying field by field.
#include "API/Coords.hpp"
#include "Geometry/Polygon2D.hpp"

namespace Roombook {

using Vec3 = API_Coord3D;
using Vec2 = Geometry::Point2D;

}  // namespace Roombook
