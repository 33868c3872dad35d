#include "RecordWriters.hpp"

namespace ParamHelpers {
bool WriteGDL(const API_Guid&, ParamDict&) { return false; }
bool WriteAttribute(const API_Guid&, ParamDict&) { return false; }
bool WriteCoord(const API_Guid&, ParamDict&) { return false; }
}  // namespace ParamHelpers

bool GetAttributeIndexFromValue(const ParamValue&, const GS::UniString&, Int32&) { return false; }
