#pragma once
// IFC property values of an element ("{@ifc:" keys).
#include "API/APIGuid.hpp"
#include "ParamValue.hpp"

// Fills the requested keys of kindValues, each at most once: "{@ifc:set/name}" from that set's
// property, "{@ifc:name}" from the first property of that name in the host's order. A filled
// entry is replaced whole by the converted value. True when any entry was replaced.
bool ParamDictGetIFCValues(const API_Guid& elemGuid, ParamDict& kindValues);
