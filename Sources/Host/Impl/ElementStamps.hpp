#pragma once
// Element modification stamps: the add-on skips an element whose stamp has not moved since it
// last looked, so every path that changes an element's stored data ends in StampElement.
#include "ProjectModel.hpp"

namespace HostImpl {

// Gives the element the next value of the process's one counter. The counter only grows:
// loads, resets, undo and rollbacks never take it back, so no value is handed out twice.
void StampElement(Host::Model::Element& element);

// Stamps every element of the project, as a load does.
void StampAllElements(Host::Model::Project& project);

}  // namespace HostImpl
