#pragma once
// IFC values and host properties into ParamValue records, and a ParamValue back into a host
// property. The converters follow the conventions of ParamConvert.hpp.
#include "API/IFC.hpp"
#include "API/Properties.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// Key prefix "{@ifc:", name "Set/Name". Only single values are converted.
bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_IFCProperty& property);

// The converters of properties and definitions below name a value that lacks its key or name
// from the context's property groups, and a real takes its measure type's format from the
// context's units formats: both must have been read (GetPropertyValueContext).

// The property's value, or its definition's default when the host did not evaluate it. Reals
// take the format of their measure type from the units preferences.
bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_Property& property);
// The same, taking the property over rather than copying it into the value.
bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, API_Property&& property);
// A value without content that knows its definition; it stays invalid.
bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_PropertyDefinition& definition);

// What a fresh value of a definition looks like before its content: key, name, tags and format.
struct PreparedProperty {
    GS::UniString key;  // the key rules ask for the value by; the description may rename the value
    ParamValue value;   // without definition and content
    bool keyGivesFormat = false;
    bool descriptionGivesFormat = false;  // it wins over the format a rule asks for
};
// Remembered per definition and prepared again when its name, description or group name
// changes. nullptr for a definition without a full name: unnamed, whose key and name must be
// empty, then holds what SetRawNameFromPropertyDefinition gives, and the conversion takes the
// long way, reporting the failure each time. The record lives until the next call.
const PreparedProperty* PrepareProperty(const ValueContext& context, const API_PropertyDefinition& definition,
                                        ParamValue& unnamed);
// Gives pvalue, whose key and name are empty, what prepared holds.
void TakePrepared(ParamValue& pvalue, const PreparedProperty& prepared);
// The rest of ConvertToParamValue(pvalue, property) for a value that already has its key, name
// and tags.
bool ConvertPropertyContent(const ValueContext& context, ParamValue& pvalue, const API_Property& property);
bool ConvertPropertyContent(const ValueContext& context, ParamValue& pvalue, API_Property&& property);
// Marks a property value by its definition's description: classification targets, the
// reserved "sync_name" properties and building-material properties.
void TagPropertyByDescription(const ValueContext& context, ParamValue& pvalue,
                              const API_PropertyDefinition& definition);

// Writes pvalue into property; true when the property now carries a new value. An unchanged
// value is not written. A value asking for its reset marks the property as default.
// Enumerations take the value whose display value matches (several, joined by ";", for a
// multiple choice); lists take the ";"-separated parts.
bool ConvertToProperty(const ParamValue& pvalue, API_Property& property);
