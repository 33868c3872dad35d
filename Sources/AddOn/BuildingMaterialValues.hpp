#pragma once
// Values of a layer's building material (indexes, cut fill, classification, properties),
// stored under per-material keys: the requested key with U+0003 and the material index
// before its closing "}".
#include "API/Attributes.hpp"
#include "ParamValue.hpp"

namespace ParamHelpers {
// Reads what params asks of material `index` into params; references found inside property
// values are registered in paramsAdd. true when anything was added.
bool GetAttributeValues(API_AttributeIndex index, ParamDict& params, ParamDict& paramsAdd);
// The values of every layer of every material request, in two passes so that references
// found in the first are read too; withQuantities adds the properties the quantities use.
void ReadBuildingMaterialValues(ParamDict& paramsAdd, ParamCompositeTable& composites, ParamDict& params,
                                bool withQuantities);
}  // namespace ParamHelpers
