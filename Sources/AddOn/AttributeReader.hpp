#pragma once
// An element's layer and, for walls, slabs, roofs and shells, its composite or building
// material and structure kind ("{@attrib:" keys).
#include "API/ElementRecords.hpp"
#include "ParamValue.hpp"

namespace ParamHelpers {

// Names and indexes come from the cache's attribute values; a layer missing there is read from
// the host. True when any value was set.
bool ReadAttributeValues(const API_Element& element, ParamDict& params);

}  // namespace ParamHelpers
