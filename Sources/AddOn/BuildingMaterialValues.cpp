#include "BuildingMaterialValues.hpp"

// Placeholder bodies, replaced by the real ones.
namespace ParamHelpers {
bool GetAttributeValues(API_AttributeIndex, ParamDict&, ParamDict&) { return false; }
void ReadBuildingMaterialValues(ParamDict&, ParamCompositeTable&, ParamDict&, bool) {}
}  // namespace ParamHelpers
