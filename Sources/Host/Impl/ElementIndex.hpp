#pragma once
// Elements by their owner, so that asking for a wall's openings does not scan the project.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// Every write, load, reset and undo calls this; the index is built again on its next use.
void NoteProjectChange();

// The elements whose owner is the element, in the element table's order.
const GS::Array<API_Guid>& OwnedElements(const Host::Model::Project& project, const API_Guid& owner);

}  // namespace HostImpl
