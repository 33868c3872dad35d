#include "ReaderStubs.hpp"

// ---- readers of later work ----

namespace ParamHelpers {
bool ReadMaterial(const API_Element&, ParamDict&, GS::HashTable<GS::UniString, ParamComposite>&, bool&)
{
    return false;
}
}  // namespace ParamHelpers
