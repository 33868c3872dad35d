#include "LayerQuantities.hpp"

// Placeholder body, replaced by the real one.
void ReadQuantities(const API_Elem_Head&, ParamDict&, ParamCompositeTable&) {}
