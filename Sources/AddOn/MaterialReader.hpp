#pragma once
// The reader of "{@material:" keys: one text per material request, each layer's template
// filled with that layer's values and the texts joined.
#include "API/ElementRecords.hpp"
#include "ParamValue.hpp"

namespace ParamHelpers {
bool ReadMaterial(const API_Element& element, ParamDict& params, ParamCompositeTable& composites, bool& allLayers);
// The text of the first building-material "sync_name" property the material sets itself (its
// default is no override); materialSuffix is the material's key suffix with the closing brace.
bool FindSyncName(const ParamDict& params, const GS::UniString& materialSuffix, GS::UniString& text);
}  // namespace ParamHelpers
