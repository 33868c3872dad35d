/*
 * Turns single values read from an element into ParamValue records and files them in dictionaries,
 * either one flat dictionary or one per element. The typed adders share one path: build the
 * lower-cased key, make a fresh value with key and name, let a converter fill in the content, then
 * store it by the updateOnly rule. The other functions take finished records, and each has its own
 * answer to a key that is already present. An entry is filed under its rawName, so that field must
 * be set before a value is handed in.
 */
#include "ParamDict.hpp"

#include <utility>

#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "ValueContext.hpp"

namespace {

// A fresh value keyed and marked; the converters keep key and name once they are set.
ParamValue NewReadValue(const GS::UniString& key, const GS::UniString& name)
{
    ParamValue value;
    value.rawName = key;
    value.name = name;
    // The source marks are derived from the key, so rawName has to be filled in first.
    SetParamValueSourceFromKey(value);
    return value;
}

// The value comes by non-const reference because an update writes the entry's own settings into it
// before copying it over; the caller's record changes as well.
void StoreReadValue(ParamDict& dict, ParamValue& value, bool updateOnly)
{
    ParamValue* existing = dict.GetPtr(value.rawName);
    if (existing == nullptr) {
        if (!updateOnly) dict.Add(value.rawName, value);
        return;
    }
    if (!updateOnly) return;
    // What the rule asked for and the element it reads belong to the entry, not to the read.
    value.fromGuid = existing->fromGuid;
    value.toQRCode = existing->toQRCode;
    value.ruleNumber = existing->ruleNumber;
    value.hasRuleNumber = existing->hasRuleNumber;
    *existing = value;
}

GS::UniString ReadKey(const GS::UniString& prefix, const GS::UniString& name)
{
    // Lower-casing covers prefix and name together, so "{@a:" with "Width" gives "{@a:width}", and
    // names differing only in case share one entry.
    return (prefix + name + Text::CloseBrace).ToLowerCase();
}

}  // namespace

void AddValueToParamDict(const ValueContext& context, ParamDict& dict, const API_Guid&, const GS::UniString& prefix,
                         const GS::UniString& name, bool value, bool updateOnly)
{
    ParamValue pvalue = NewReadValue(ReadKey(prefix, name), name);
    ConvertBoolToParamValue(context, pvalue, {}, value);
    StoreReadValue(dict, pvalue, updateOnly);
}

void AddValueToParamDict(ParamDict& dict, const API_Guid&, const GS::UniString& prefix, const GS::UniString& name,
                         double value, bool updateOnly)
{
    ParamValue pvalue = NewReadValue(ReadKey(prefix, name), name);
    ConvertDoubleToParamValue(pvalue, {}, value);
    StoreReadValue(dict, pvalue, updateOnly);
}

void AddValueToParamDict(ParamDict& dict, const API_Guid&, const GS::UniString& prefix, const GS::UniString& name,
                         const GS::UniString& value, bool updateOnly)
{
    ParamValue pvalue = NewReadValue(ReadKey(prefix, name), name);
    ConvertStringToParamValue(pvalue, {}, value);
    StoreReadValue(dict, pvalue, updateOnly);
}

void AddLengthValueToParamDict(const ValueContext& context, ParamDict& dict, const API_Guid&,
                               const GS::UniString& prefix, const GS::UniString& name, double value, bool updateOnly)
{
    ParamValue pvalue = NewReadValue(ReadKey(prefix, name), name);
    // The format goes in ahead of the number, so the converter receives a value that already
    // carries it.
    pvalue.val.formatstring = ParseFormatString(context, FormatText::OneDecimalMm);
    ConvertDoubleToParamValue(pvalue, {}, value);
    StoreReadValue(dict, pvalue, updateOnly);
}

void AddParamValue2ParamDict(const API_Guid& elemGuid, ParamValue& value, ParamDict& dict)
{
    // Leaving here also leaves the caller's value unstamped; its fromGuid is filled in only when
    // the value is really added.
    if (dict.ContainsKey(value.rawName)) return;
    if (value.fromGuid == APINULLGuid) value.fromGuid = elemGuid;
    dict.Put(value.rawName, value);
}

void AddParamValue2ParamDictByElement(const API_Guid& elemGuid, const ParamValue& value,
                                      ParamDictByElement& byElement)
{
    // The explicit copy is a temporary, which selects the rvalue overload; passing value itself
    // would call this same function without end.
    AddParamValue2ParamDictByElement(elemGuid, ParamValue(value), byElement);
}

void AddParamValue2ParamDictByElement(const API_Guid& elemGuid, ParamValue&& value, ParamDictByElement& byElement)
{
    // Copied before the move, since moving the value may empty its rawName while the key is still
    // needed.
    const GS::UniString key = value.rawName;
    if (ParamDict* dict = byElement.GetPtr(elemGuid)) {
        dict->Put(key, std::move(value));
        return;
    }
    ParamDict dict;
    dict.Add(key, std::move(value));
    byElement.Add(elemGuid, std::move(dict));
}

void AddParamValue2ParamDictByElement(const ParamValue& value, ParamDictByElement& byElement)
{
    // A value with a null fromGuid is filed under the null GUID, as nothing here checks for it.
    AddParamValue2ParamDictByElement(value.fromGuid, value, byElement);
}

void AddParamDict2ParamDictByElement(const API_Guid& elemGuid, const ParamDict& dict, ParamDictByElement& byElement)
{
    ParamDict* target = byElement.GetPtr(elemGuid);
    if (target == nullptr) {
        byElement.Add(elemGuid, dict);
        return;
    }
    for (const auto& entry : dict) {
        if (target->ContainsKey(entry.key)) continue;
        // The source dictionary is const, so the stamp goes on a copy.
        ParamValue value = entry.value;
        if (value.fromGuid == APINULLGuid) value.fromGuid = elemGuid;
        target->Add(entry.key, value);
    }
}

void AddEmptyParamToParamDict(const ValueContext& context, ParamDict& dict, const GS::UniString& reference)
{
    if (reference.IsEmpty()) return;
    FormatString format;
    const GS::UniString key = GetRawParamName(context, reference, format);
    if (dict.ContainsKey(key)) return;
    ParamValue value;
    value.rawName = key;
    // The name keeps the reference as written apart from case, while the key is what
    // GetRawParamName returned.
    value.name = reference.ToLowerCase();
    value.val.formatstring = format;
    SetParamValueSourceFromKey(value);
    dict.Add(key, value);
}

bool ParamDictHasBaseKey(const ParamDict& dict, const GS::UniString& key)
{
    const UIndex mark = key.FindFirst(SubKeyMark);
    if (mark == GS::MaxUIndex) return false;
    // The prefix stops before the mark, so "{@a:b", the mark and "2}" look up "{@a:b}".
    return dict.ContainsKey(key.GetPrefix(mark) + Text::CloseBrace);
}
