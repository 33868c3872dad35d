#pragma once
// IFC values and host properties into ParamValue records, and a ParamValue back into a host
// property. The converters follow the conventions of ParamConvert.hpp.
#include "API/IFC.hpp"
#include "API/Properties.hpp"
#include "ParamValue.hpp"

// Key prefix "{@ifc:", name "Set/Name". Only single values are converted.
bool ConvertToParamValue(ParamValue& pvalue, const API_IFCProperty& property);
// The property's value, or its definition's default when the host did not evaluate it. Reals
// take the format of their measure type from the units preferences.
bool ConvertToParamValue(ParamValue& pvalue, const API_Property& property);
// A value without content that knows its definition; it stays invalid.
bool ConvertToParamValue(ParamValue& pvalue, const API_PropertyDefinition& definition);
// Marks a property value by its definition's description: classification targets, the
// reserved "sync_name" properties and building-material properties.
void TagPropertyByDescription(ParamValue& pvalue, const API_PropertyDefinition& definition);

// Writes pvalue into property; true when the property now carries a new value. An unchanged
// value is not written. A value asking for its reset marks the property as default.
// Enumerations take the value whose display value matches (several, joined by ";", for a
// multiple choice); lists take the ";"-separated parts.
bool ConvertToProperty(const ParamValue& pvalue, API_Property& property);
