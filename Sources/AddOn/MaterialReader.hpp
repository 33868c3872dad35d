#pragma once
// The reader of "{@material:" keys: one text per material request, each layer's template
// filled with that layer's values and the texts joined.
#include "API/ElementRecords.hpp"
#include "ParamValue.hpp"

namespace ParamHelpers {
bool ReadMaterial(const API_Element& element, ParamDict& params, ParamCompositeTable& composites, bool& allLayers);
}  // namespace ParamHelpers
