#pragma once
// The writers that change an element's own record: GDL parameters, layer and structure,
// coordinates.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

namespace ParamHelpers {
bool WriteGDL(const API_Guid& elemGuid, ParamDict& params);
bool WriteAttribute(const API_Guid& elemGuid, ParamDict& params);
bool WriteCoord(const API_Guid& elemGuid, ParamDict& params);
}  // namespace ParamHelpers

bool GetAttributeIndexFromValue(const ParamValue& value, const GS::UniString& kind, Int32& index);
