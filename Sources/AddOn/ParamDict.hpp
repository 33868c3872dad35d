#pragma once
// Putting values into parameter dictionaries. Which value wins when a key is already present
// differs from operation to operation: the readers' adders keep the first value unless asked
// to update, the per-element put replaces, the merges never replace.
#include "API/APIGuid.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

struct ValueContext;

// Store one read value under prefix + name + "}" (lower-cased; the display name keeps its
// case). With updateOnly an existing entry is replaced, keeping its element and QR settings,
// and a missing key is not added; without it an existing entry is left alone. The element
// GUID is not used. A boolean's text is the localised TRUE or FALSE.
void AddValueToParamDict(const ValueContext& context, ParamDict& dict, const API_Guid& elemGuid,
                         const GS::UniString& prefix, const GS::UniString& name, bool value, bool updateOnly = false);
// A boolean without the context would otherwise be stored as a number.
void AddValueToParamDict(ParamDict& dict, const API_Guid& elemGuid, const GS::UniString& prefix,
                         const GS::UniString& name, bool value, bool updateOnly = false) = delete;
void AddValueToParamDict(ParamDict& dict, const API_Guid& elemGuid, const GS::UniString& prefix,
                         const GS::UniString& name, double value, bool updateOnly = false);
void AddValueToParamDict(ParamDict& dict, const API_Guid& elemGuid, const GS::UniString& prefix,
                         const GS::UniString& name, const GS::UniString& value, bool updateOnly = false);
// A text literal would otherwise be stored as the boolean true.
void AddValueToParamDict(ParamDict& dict, const API_Guid& elemGuid, const GS::UniString& prefix,
                         const GS::UniString& name, const char* value, bool updateOnly = false) = delete;
// A length in metres, shown as "1mm".
void AddLengthValueToParamDict(const ValueContext& context, ParamDict& dict, const API_Guid& elemGuid,
                               const GS::UniString& prefix, const GS::UniString& name, double value,
                               bool updateOnly = false);

// Adds the value under its rawName unless the key is present. A value without an element
// gets elemGuid written into the caller's record too.
void AddParamValue2ParamDict(const API_Guid& elemGuid, ParamValue& value, ParamDict& dict);

// Puts the value into the element's dictionary, replacing what is stored under its rawName.
void AddParamValue2ParamDictByElement(const API_Guid& elemGuid, const ParamValue& value,
                                      ParamDictByElement& byElement);
void AddParamValue2ParamDictByElement(const API_Guid& elemGuid, ParamValue&& value, ParamDictByElement& byElement);
// The element is the value's fromGuid.
void AddParamValue2ParamDictByElement(const ParamValue& value, ParamDictByElement& byElement);

// A new element takes a copy of the whole dictionary as it is; into an existing element only
// the missing keys are added, their values stamped with the element when they have none.
void AddParamDict2ParamDictByElement(const API_Guid& elemGuid, const ParamDict& dict,
                                     ParamDictByElement& byElement);

// Registers an empty value for a reference a user wrote, so the readers know what to read.
// An existing entry is never touched.
void AddEmptyParamToParamDict(const ValueContext& context, ParamDict& dict, const GS::UniString& reference);

// Whether the dictionary holds the base of a sub-part key: the text before the first
// character 3, closed by "}". False for a key without that character.
bool ParamDictHasBaseKey(const ParamDict& dict, const GS::UniString& key);
