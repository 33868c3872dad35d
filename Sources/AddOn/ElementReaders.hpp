#pragma once
// The readers of properties, element IDs, element switches, stories and morph bodies, and
// the choice of a layer's quantity by its unit word.
#include "API/Elements.hpp"
#include "API/ElementRecords.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"

bool ParamDictGetPropertyValues(const API_Guid& elemGuid, ParamDict& dict,
                                const GS::Array<API_PropertyDefinition>& definitions);
// Also puts values whose base key alone is in the dictionary.
bool AddPropertyValuesToParamDict(ParamDict& dict, const GS::Array<API_Property>& properties,
                                  const API_Guid& elemGuid);
// The same, the values taking the properties over.
bool AddPropertyValuesToParamDict(ParamDict& dict, GS::Array<API_Property>&& properties, const API_Guid& elemGuid);
// The element's "Sync_GUID" values; entries already in the dictionary stay.
bool SubGuid_GetParamValue(const API_Guid& elemGuid, const GS::Array<API_PropertyDefinition>& definitions,
                           ParamDict& linkedValues);
bool FilterSyncGuidDefinitions(const GS::Array<API_PropertyDefinition>& definitions,
                               GS::Array<API_PropertyDefinition>& syncGuidDefinitions);
bool ReadID(const API_Elem_Head& elemHead, ParamDict& dict);
bool ReadElementFlags(const API_Element& element, ParamDict& dict);
bool ReadStory(const API_Elem_Head& elemHead, ParamDict& dict);
bool ReadMorphBoundingBox(const API_Guid& elemGuid, ParamDict& dict);
void SelectLayerQuantityByUnit(ParamValueComposite& layer);
