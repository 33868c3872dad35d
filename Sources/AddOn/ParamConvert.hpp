#pragma once
// Turning what the host gives (numbers, texts, attributes, GDL parameters) into ParamValue
// records; IFC values and properties are in ParamConvertHost.hpp.
//
// Each converter fills the target in place: every typed field as far as the value allows and
// always the text. An empty name of the target becomes the given name, an empty rawName the
// converter's key prefix + the lower-cased name + "}"; a caller that has set both passes an
// empty name.
#include "API/Attributes.hpp"
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// The localised TRUE or FALSE.
GS::UniString BoolText(const ValueContext& context, bool value);

// ---- simple values (key prefix "{@gdl:") ----

// Texts are the localised TRUE and FALSE; an empty format becomes "0m".
bool ConvertBoolToParamValue(const ValueContext& context, ParamValue& pvalue, const GS::UniString& name, bool value);
bool ConvertIntToParamValue(const ValueContext& context, ParamValue& pvalue, const GS::UniString& name, Int32 value);
// Keeps the exact number in both number fields; the text has three decimals.
bool ConvertDoubleToParamValue(ParamValue& pvalue, const GS::UniString& name, double value);
// A text that reads as a number ("," as decimal point) is numeric; another non-empty text
// counts as 1.
bool ConvertStringToParamValue(ParamValue& pvalue, const GS::UniString& name, const GS::UniString& value);
// The content ConvertStringToParamValue gives a text, type included, for a caller that keeps
// nothing else of the value.
void SetStringContent(ParamValueData& data, const GS::UniString& text);
// A text value carrying the attribute's name, with its index as the number (key prefix
// "{@attrib:").
bool ConvertAttributeToParamValue(ParamValue& pvalue, const GS::UniString& name, const API_Attr_Head& attribute);

// Re-applies an integer's or real's own format: the text, and the rounded number it stands for.
void ConvertByFormatString(ParamValue& pvalue);

// ---- GDL parameters ----

// A scalar, or an array slice collapsed by the value's arrayMode. Key prefix "{@gdl:"; the
// value becomes a valid GDL value. False (value unchanged) when the parameter cannot be read.
bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_AddParType& param);
// As above, but a format the value already had survives. False for a missing value.
bool ConvertToParamValueKeepFormat(const ValueContext& context, ParamValue* pvalue, const API_AddParType& param);
// One GDL value of a type: text for APIParT_CString, number for the others. Attribute types
// read the attribute's name from the host.
bool ConvertToParamValue(const ValueContext& context, ParamValueData& data, API_AddParID typeID,
                         const GS::UniString& text, double number);
// The cells of a rows x columns array (texts for APIParT_CString, else numbers, row by row)
// within the slice bounds of data, collapsed by data.arrayMode. False when no cell is in the
// slice.
bool ConvertArrayParamToParamValue(const ValueContext& context, ParamValueData& data, API_AddParID typeID,
                                   const GS::Array<GS::UniString>& texts, const GS::Array<double>& numbers,
                                   Int32 rows, Int32 columns);
// Mode 1 sums numbers and joins the distinct texts sorted naturally, 2 sums and joins in cell
// order, 3 takes the maximum, 4 the minimum; any other mode blanks the value. The slice
// bounds of data survive.
void CollapseArrayValues(const GS::Array<ParamValueData>& cells, ParamValueData& data);

// 2 core, 32 finish, 0 other, from a composite skin's flag bits.
Int16 GetLayerStructureType(Int32 flags);
// The host attribute type a GDL attribute parameter refers to; 0 for other parameter types.
API_AttrTypeID GdlParamAttributeType(API_AddParID typeID);
