#pragma once
// Grouping shared by ACAPI_ElementGroup_Create and the tool command 'GRUP'.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace HostImpl {

// A new top-level group of the elements, checked as ACAPI_ElementGroup_Create checks them.
GSErrCode GroupByTool(const GS::Array<API_Guid>& elements);

}  // namespace HostImpl
