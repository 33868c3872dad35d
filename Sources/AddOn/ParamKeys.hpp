#pragma once
// Parameter keys and their source kinds.
//
// A key is "{@" + kind word + ":" + name + "}", lower case: {@gdl:a}, {@property:group/name}.
// Inside the braces the name may carry an array slice "@arr_" + up to five numbers joined by
// "_" (first row, last row, first column, last column, collapse mode), a format suffix
// "." + format text, and a sub-part: the character 3 followed by a text. A value that exists
// once per building material is kept under its key with character 3 and the material's index
// before the closing "}".
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// The source kind of a key, kept in ParamValue::fromType; 0 not yet known.
using ParamType = Int16;

namespace ParamKind {
constexpr ParamType Unknown = 0;
constexpr ParamType Id = 1;
constexpr ParamType Property = 2;
constexpr ParamType Coord = 3;
constexpr ParamType Gdl = 4;
constexpr ParamType Description = 5;
constexpr ParamType Info = 6;
constexpr ParamType Ifc = 7;
constexpr ParamType Morph = 8;
constexpr ParamType Attrib = 9;
constexpr ParamType Listdata = 10;
constexpr ParamType Material = 11;
constexpr ParamType Glob = 12;
constexpr ParamType Class = 13;
constexpr ParamType Formula = 14;
constexpr ParamType Element = 15;
constexpr ParamType Mep = 16;
constexpr ParamType File = 17;
constexpr ParamType Flag = 18;
constexpr ParamType Story = 19;
}  // namespace ParamKind

// Marks a value that exists once per building material inside a key.
constexpr GS::UniChar SubKeyMark = 3;
// SubKeyMark and the building-material index: put before the closing "}" of a key, it names
// the value of that one material.
GS::UniString MaterialKeySuffix(Int32 materialIndex);
// The key of one material's value: the raw key with the suffix before its closing "}".
GS::UniString PerMaterialKey(const GS::UniString& rawKey, const GS::UniString& materialSuffix);

// The kind whose prefix the key begins with (case-sensitive); 0 when none.
ParamType GetParamTypeByPrefix(const GS::UniString& key);
// The key prefix of a kind 1-19; empty for any other code.
GS::UniString GetPrefixByParamType(ParamType type);

// Sets fromType and the source flag of the value's key, unless the value already carries a
// source flag; GDL and list-data values also get their array slice.
void SetParamValueSourceFromKey(ParamValue& value);
// Reads the "@arr_" suffix of the key into the slice fields.
void SetArraySliceFromKey(ParamValue& value);

// Normalises a reference written by a user into a key; its format suffix goes to format.
// Property:Name, {Property:Name} and property:name give {@property:name}; length.1mm gives
// {@gdl:length} with the format 1mm; id gives {@id:id}.
GS::UniString GetRawParamName(const ValueContext& context, const GS::UniString& text, FormatString& format);

// Maps short material and building-material names onto their keys (lower-case input).
GS::UniString ApplyMaterialAliases(const ValueContext& context, const GS::UniString& reference);

// Adds every reference between "{" and "}" to dict and rewrites it as its key (with its
// format). False when the text is empty or holds no "{".
bool AddParamsFromText(const ValueContext& context, GS::UniString& text, ParamDict& dict);
// %name% becomes {@property:name} (plain names are properties) or {name}.
void ReplacePercentNames(GS::UniString& text, bool plainNamesAreProperties);
bool AddParamsFromRuleText(const ValueContext& context, GS::UniString& text, ParamDict& dict,
                           bool plainNamesAreProperties);

// Replaces every reference of the text by its value's text; a reference without a valid
// value disappears. True when at least one reference got a value. Values that hold references
// are replaced again, up to ten passes, while the text stays within MaxExpandedLength.
constexpr USize MaxExpandedLength = 65536;
bool ReplaceParamInExpression(const ValueContext& context, const ParamDict& dict, GS::UniString& text);

bool IsListDataKey(const GS::UniString& text);
