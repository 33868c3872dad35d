#pragma once
// Per-layer quantities of "all" and "unic" material requests: the model's volumes and areas
// per skin, reconciled with the structure's layers and the building materials' unit words,
// reserve factors and thicknesses.
#include "API/Elements.hpp"
#include "ParamValue.hpp"

void ReadQuantities(const API_Elem_Head& elemHead, ParamDict& params, ParamCompositeTable& composites);
