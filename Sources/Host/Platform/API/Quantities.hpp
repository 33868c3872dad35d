#pragma once
// Quantities the host computes from an element's model.
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

struct API_QuantityPar {
    double minOpeningSize = 0.0;  // openings smaller than this (m²) are not cut out
};

// Which parts of API_Quantities to compute.
constexpr UInt32 APIQuantMask_Composites = 0x0001;

// The model of one skin (or of the one building material of a basic element).
struct API_CompositeQuantity {
    API_AttributeIndex buildMatIndices = 0;
    Int16 flags = 0;              // the skin's flags (APICWallComp_*)
    double volumes = 0.0;         // m³
    double projectedArea = 0.0;   // m²
};

struct API_Quantities {
    GS::Array<API_CompositeQuantity> composites;  // in the element's skin order
};

// Computes the parts of quantities that mask asks for; the others are left empty.
// APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_GetMoreQuantities(const API_Guid& elemGuid, const API_QuantityPar& params, UInt32 mask,
                                          API_Quantities* quantities);
