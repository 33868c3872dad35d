#pragma once
// The decoded list data of one library element, as far as the reading layer touches it.
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "GS/UniString.hpp"

namespace ListData {

// Entry name and row key.
using RowKey = GS::Pair<GS::UniString, GS::UniString>;

struct LibElement {
    GS::Array<RowKey> rowKeys;
};

}  // namespace ListData
