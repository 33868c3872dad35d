#pragma once
// An element's layers as one list, whatever its structure: a basic structure (one building
// material, a column's veneer), a composite's skins or the fills of a drawn profile. The list
// is filed under every material request of the element.
#include "API/Attributes.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"
#include "VectorImage/ProfileVectorImage.hpp"

struct CachedLayer;

namespace ParamHelpers {
// Reads the element's structure, files the material requests of params in composites and
// fills their layer lists. paramsAdd collects what building-material values refer to. false
// for element types without layers and for every failed read.
bool Components(const API_Element& element, ParamDict& params, ParamDict& paramsAdd, ParamCompositeTable& composites,
                bool& allLayers);
}  // namespace ParamHelpers

bool ComponentsBasicStructure(API_AttributeIndex material, double thickness, API_AttributeIndex veneerMaterial,
                              double veneerThickness, double minValue, ParamDict& params,
                              ParamCompositeTable& composites, ParamDict& paramsAdd, Int16 veneerStructureType,
                              double width, double length);
// The skins of a composite from the property cache, read from the host on a miss (failures
// reported under the element); null when they cannot be read.
const GS::Array<CachedLayer>* CompositeSkins(const API_Guid& elemGuid, API_AttributeIndex compositeIndex);
// The composite's skins come from the property cache, read from the host on a miss.
bool ComponentsCompositeStructure(const API_Guid& elemGuid, API_AttributeIndex compositeIndex, ParamDict& params,
                                  ParamCompositeTable& composites, ParamDict& paramsAdd, double width,
                                  double length);
bool ComponentsProfileStructure(const ProfileVectorImage& profile, ParamDict& params,
                                ParamCompositeTable& composites, ParamDict& paramsAdd, double width, double length,
                                bool& allLayers);
// Keeps one layer per building material and thickness, adding the quantities of the others.
void MergeEqualLayers(GS::Array<ParamValueComposite>& layers);
