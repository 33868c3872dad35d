#pragma once
// Format texts ("1mm", ".3m", "2cmp" ...) and the texts of numbers, values and host
// property values.
//
// A format text is a set of marks in any order: a unit (mm, cm, dm, gm, km, m; localised
// letters are read as their Latin ones), "p" decimal point instead of comma, "r" use the
// rounded number, "f" write the unrounded number, "0" keep trailing zeros, digits the number
// of decimals, "." ignored.
#include "API/Properties.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// Parsed once per text (the context's formatStrings); an empty text gives the defaults with
// isEmpty set.
FormatString ParseFormatString(const ValueContext& context, const GS::UniString& formatText);

bool IsFormatString(const ValueContext& context, GS::UniString text);

// Replaces the localised metre, deci and centi letters by "m", "d" and "c".
void NormalizeUnitLetters(const ValueContext& context, GS::UniString& text);

// Cuts a format suffix (".1mm") off a key or name and gives it with its unit letters
// normalised; an empty text when the name carries none.
GS::UniString GetFormatStringFromRawName(const ValueContext& context, GS::UniString& name);

// The format written after the expression holding reference, ".3m" when none is; formatText
// receives the text the format was read from.
FormatString FindFormatStringInText(const ValueContext& context, const GS::UniString& text,
                                    const GS::UniString& reference, GS::UniString& formatText);

GS::UniString NumToString(double value, const FormatString& format);

GS::UniString ParamValueToString(const ParamValue& value);
GS::UniString ParamValueToString(const ParamValue& value, const FormatString& format);

GS::UniString PropertyValueToString(const API_Property& property);
GS::UniString PropertyValueToString(const API_Property& property, const FormatString& format);
GS::UniString VariantToString(const API_Variant& variant);
GS::UniString VariantToString(const API_Variant& variant, const FormatString& format);

// "S" area, "V" volume, "L" length or empty, by the unit words of quantities.
GS::UniString GetUnitClass(const ValueContext& context, const GS::UniString& unitWord);
