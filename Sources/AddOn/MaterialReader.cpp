#include "MaterialReader.hpp"

namespace ParamHelpers {
bool ReadMaterial(const API_Element&, ParamDict&, ParamCompositeTable&, bool&)
{
    return false;
}
}  // namespace ParamHelpers
