#pragma once
// Turning what the host gives (numbers, texts, attributes, GDL parameters, IFC values,
// properties) into ParamValue records, and a ParamValue back into a host property.
//
// Each converter fills the target in place: every typed field as far as the value allows and
// always the text. An empty name of the target becomes the given name, an empty rawName the
// converter's key prefix + the lower-cased name + "}"; a caller that has set both passes an
// empty name.
#include "API/Attributes.hpp"
#include "API/ElementMemo.hpp"
#include "API/IFC.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// ---- simple values (key prefix "{@gdl:") ----

// Texts are the localised TRUE and FALSE; an empty format becomes "0m".
bool ConvertBoolToParamValue(ParamValue& pvalue, const GS::UniString& name, bool value);
bool ConvertIntToParamValue(ParamValue& pvalue, const GS::UniString& name, Int32 value);
// Keeps the exact number in both number fields; the text has three decimals.
bool ConvertDoubleToParamValue(ParamValue& pvalue, const GS::UniString& name, double value);
// A text that reads as a number ("," as decimal point) is numeric; another non-empty text
// counts as 1.
bool ConvertStringToParamValue(ParamValue& pvalue, const GS::UniString& name, const GS::UniString& value);
// A text value carrying the attribute's name, with its index as the number (key prefix
// "{@attrib:").
bool ConvertAttributeToParamValue(ParamValue& pvalue, const GS::UniString& name, const API_Attr_Head& attribute);

// Re-applies an integer's or real's own format: the text, and the rounded number it stands for.
void ConvertByFormatString(ParamValue& pvalue);

// ---- GDL parameters ----

// A scalar, or an array slice collapsed by the value's arrayMode. Key prefix "{@gdl:"; the
// value becomes a valid GDL value. False (value unchanged) when the parameter cannot be read.
bool ConvertToParamValue(ParamValue& pvalue, const API_AddParType& param);
// As above, but a format the value already had survives. False for a missing value.
bool ConvertToParamValueKeepFormat(ParamValue* pvalue, const API_AddParType& param);
// One GDL value of a type: text for APIParT_CString, number for the others. Attribute types
// read the attribute's name from the host.
bool ConvertToParamValue(ParamValueData& data, API_AddParID typeID, const GS::UniString& text, double number);
// The cells of a rows x columns array (texts for APIParT_CString, else numbers, row by row)
// within the slice bounds of data, collapsed by data.arrayMode. False when no cell is in the
// slice.
bool ConvertArrayParamToParamValue(ParamValueData& data, API_AddParID typeID, const GS::Array<GS::UniString>& texts,
                                   const GS::Array<double>& numbers, Int32 rows, Int32 columns);
// Mode 1 sums numbers and joins the distinct texts sorted naturally, 2 sums and joins in cell
// order, 3 takes the maximum, 4 the minimum; any other mode blanks the value. The slice
// bounds of data survive.
void CollapseArrayValues(const GS::Array<ParamValueData>& cells, ParamValueData& data);

// ---- IFC values, host properties ----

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

// 2 core, 32 finish, 0 other, from a composite skin's flag bits.
Int16 GetLayerStructureType(Int32 flags);
