#pragma once
// The elements a palette works on: the selection, cut to the palette's element limit.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// In order, the GUIDs whose element header reads with a type, at most limit of them (0: all).
GS::Array<API_Guid> LimitSelectionGuids(const GS::Array<API_Guid>& guids, UInt32 limit);
