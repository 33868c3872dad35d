#pragma once
// A wall's footprint and height range as the host's record describes them: what the search by
// position finds a wall by, and the record values the file may leave out.
#include "API/Coords.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// The first face from the reference line: as given, else from the reference-line location.
double WallOffsetOf(const Host::Model::Element& wall);
// Whether the wall owns an opening of the type (windows, doors).
bool WallHolds(const Host::Model::Project& project, const Host::Model::Element& wall, API_ElemTypeID type);
// The point lies on or within the footprint, tolerance metres either way.
bool WallFootprintContains(const Host::Model::Element& wall, const API_Coord& point, double tolerance);
// z lies between the wall's absolute bottom and top, tolerance metres either way.
bool WallSpansHeight(const Host::Model::Project& project, const Host::Model::Element& wall, double z,
                     double tolerance);

}  // namespace HostImpl
