#pragma once
// Elements by where they stand on the plan, so that a search by coordinate looks at the few
// elements around the point and not at every element of the type.
#include <vector>

#include "API/Coords.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// The elements of the type whose footprint may hold the point (a wall's within the tolerance),
// in the element table's order; the caller makes the exact test. The index follows every change
// made through the element table, undo and loads included.
std::vector<const Host::Model::Element*> ElementsNear(Host::Model::Project& project, API_ElemTypeID type,
                                                      const API_Coord& point, double wallTolerance);

}  // namespace HostImpl
