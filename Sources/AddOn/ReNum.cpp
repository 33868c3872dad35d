#include "ReNum.hpp"

#include <algorithm>
#include <cmath>

#include "API/ErrorCodes.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PendingServices.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const char* const FunctionName = "ReNumSelected";

void ReportRuleError(const GS::UniString& message) { report_error(FunctionName, message, APIERR_GENERAL, APINULLGuid); }

bool CheckBrackets(const API_PropertyDefinition& definition)
{
    if (!definition.description.Contains("{")) {
        ReportRuleError(definition.name + " Renum_flag: check the opening bracket, there should be {");
        return false;
    }
    if (!definition.description.Contains("}")) {
        ReportRuleError(definition.name + " Renum_flag: check the closing bracket, there should be }");
        return false;
    }
    return true;
}

// Steps of the position property: the criteria and delimiter of the rule; false when it is not
// complete or its description is wrong.
bool ReadPositionRule(RenumRule& rule, RenumMissingKeys& missing, const ParamValue& position,
                      const API_PropertyDefinition& flag)
{
    PropertyCache& cache = PropertyCache::Instance();
    GS::UniString description = position.definition.description;
    description.ReplaceAll("\\/", "/");
    if (!description.Contains("Renum")) {
        ReportRuleError("Renum_flag must refer to a property with the description Renum, check property description " +
                        flag.name);
        return false;
    }
    const GS::UniString where = ", in property description " + position.definition.name;
    const bool hasOpen = description.Contains("{");
    const bool hasClose = description.Contains("}");
    if (!hasOpen) ReportRuleError("Renum: check the opening bracket, there should be {" + where);
    if (!hasClose) ReportRuleError("Renum: check the closing bracket, there should be }" + where);
    if (!hasOpen || !hasClose) return false;

    const GS::UniString content = GetRenumRuleContent(description);
    GS::Array<GS::UniString> raw;
    content.Split(";", &raw);
    rule.criteriaText = raw.GetSize() > 0 ? GetQuotedText(raw[0]) : GS::UniString();
    rule.delimiterText = raw.GetSize() > 1 ? GetQuotedText(raw[1]) : GS::UniString();
    const GS::Array<GS::UniString> fields = SplitRenumFields(content.ToLowerCase());
    GS::UniString criteriaKey;
    GS::UniString delimiterKey;
    if (content.Contains(";")) {
        if (rule.criteriaText.IsEmpty() && fields.GetSize() > 0) criteriaKey = MakeRenumKey(fields[0]);
        if (rule.delimiterText.IsEmpty() && fields.GetSize() > 1) delimiterKey = MakeRenumKey(fields[1]);
    } else if (rule.criteriaText.IsEmpty()) {
        GS::UniString whole = content.ToLowerCase();
        whole.Trim();
        criteriaKey = MakeRenumKey(whole);
    }
    const bool complete = (!rule.criteriaText.IsEmpty() || cache.HasParam(criteriaKey)) &&
                          (!rule.delimiterText.IsEmpty() || delimiterKey.IsEmpty() || cache.HasParam(delimiterKey));
    if (!complete) {
        AddMissingRenumKey(missing, rule.name, criteriaKey, rule.criteriaText);
        AddMissingRenumKey(missing, rule.name, delimiterKey, rule.delimiterText);
        return false;
    }
    rule.criteriaKey =
        rule.criteriaText.IsEmpty() ? criteriaKey : MakeRenumFormulaKey(GetRenumFieldName(0), rule.criteriaText);
    rule.delimiterKey =
        rule.delimiterText.IsEmpty() ? delimiterKey : MakeRenumFormulaKey(GetRenumFieldName(1), rule.delimiterText);
    return true;
}

RenumRule BuildRule(const API_PropertyDefinition& flag, RenumMissingKeys& missing)
{
    RenumRule rule;
    rule.name = GetRenumRuleName(flag.description);
    const GS::Array<GS::UniString> fields = SplitRenumFields(GetRenumRuleContent(flag.description).ToLowerCase());
    const GS::UniString positionKey = MakeRenumKey(fields.IsEmpty() ? GS::UniString() : fields[0]);
    if (fields.GetSize() > 1) ParseRenumMode(fields[1], rule.mode, rule.width);
    ParamValue position;
    if (!PropertyCache::Instance().GetParamValue(positionKey, position)) {
        AddMissingRenumKey(missing, rule.name, positionKey, GS::UniString());
        return rule;
    }
    if (!ReadPositionRule(rule, missing, position, flag)) return rule;
    rule.active = true;
    rule.unbuilt = false;
    rule.positionKey = positionKey;
    GS::UniString fullName;
    GetPropertyFullName(flag, fullName);
    rule.flagKey = "{@property:" + fullName.ToLowerCase() + "}";
    rule.flagDefinition = flag.guid;
    return rule;
}

void QueueRuleValues(const API_Guid& elemGuid, const RenumRule& rule, ParamDictByElement& read)
{
    for (const GS::UniString* key : {&rule.positionKey, &rule.flagKey, &rule.criteriaKey, &rule.delimiterKey}) {
        ParamValue value;
        if (key->IsEmpty() || !PropertyCache::Instance().GetParamValue(*key, value)) continue;
        value.fromGuid = elemGuid;
        AddParamValue2ParamDictByElement(elemGuid, value, read);
    }
    if (!rule.criteriaText.IsEmpty()) AddRenumFormulaParam(elemGuid, GetRenumFieldName(0), rule.criteriaText, read);
    if (!rule.delimiterText.IsEmpty()) AddRenumFormulaParam(elemGuid, GetRenumFieldName(1), rule.delimiterText, read);
}

}  // namespace

UIndex RenumReport::RuleRow(const GS::UniString& ruleName)
{
    for (UIndex i = 0; i < ruleNames.GetSize(); ++i)
        if (ruleNames[i] == ruleName) return i;
    ruleNames.Push(ruleName);
    stats.Push(RenumRuleStats());
    return ruleNames.GetSize() - 1;
}

void RenumReport::AddMessage(const GS::UniString& text) { messages.Push(RenumMessage{GS::UniString(), text}); }

GS::UniString GetRenumRuleContent(const GS::UniString& description)
{
    const UIndex open = description.FindFirst(GS::UniString("{"));
    if (open == GS::MaxUIndex) return GS::UniString();
    const UIndex close = description.FindFirst(GS::UniString("}"), open + 1);
    if (close == GS::MaxUIndex) return GS::UniString();
    GS::UniString content = description.GetSubstring(open + 1, close - open - 1);
    content.ReplaceAll("\\/", "/");
    return content;
}

GS::Array<GS::UniString> SplitRenumFields(const GS::UniString& content)
{
    GS::Array<GS::UniString> parts;
    content.Split(";", &parts);
    GS::Array<GS::UniString> fields;
    for (GS::UniString part : parts) {
        part.Trim();
        if (!part.IsEmpty()) fields.Push(part);
    }
    return fields;
}

GS::UniString GetRenumRuleName(const GS::UniString& description)
{
    GS::UniString content = GetRenumRuleContent(description);
    content.ReplaceAll("Property:", " ");
    const GS::Array<GS::UniString> fields = SplitRenumFields(content);
    return fields.IsEmpty() ? GS::UniString() : fields[0];
}

GS::UniString GetRenumFieldName(Int32 field) { return field == 0 ? "renum_criteria" : "renum_delimetr"; }

GS::UniString MakeRenumFormulaKey(const GS::UniString& name, const GS::UniString& text)
{
    return "{@formula:" + name + ";" + text + "}";
}

GS::UniString GetQuotedText(const GS::UniString& text)
{
    const UIndex first = text.FindFirst(GS::UniString("\""));
    if (first == GS::MaxUIndex) return GS::UniString();
    const UIndex second = text.FindFirst(GS::UniString("\""), first + 1);
    if (second == GS::MaxUIndex) return GS::UniString();
    GS::UniString quoted = text.GetSubstring(first + 1, second - first - 1);
    quoted.Trim();
    return quoted;
}

GS::UniString GetKeyBareName(const GS::UniString& key)
{
    for (const char* prefix : {"{@property:", "{@material:", "{@formula:", "{@gdl:"}) {
        if (!key.BeginsWith(prefix)) continue;
        GS::UniString bare = key.GetSubstring(GS::UniString(prefix).GetLength(), GS::MaxUSize);
        if (bare.EndsWith("}")) bare.SetLength(bare.GetLength() - 1);
        return bare;
    }
    GS::UniString bare = key;
    if (bare.BeginsWith("{@")) bare.Delete(0, 2);
    if (bare.EndsWith("}")) bare.SetLength(bare.GetLength() - 1);
    return bare;
}

bool HasRenumFlag(const GS::Array<API_PropertyDefinition>& definitions)
{
    for (const API_PropertyDefinition& definition : definitions)
        if (definition.description.Contains("Renum_flag")) return true;
    return false;
}

GS::UniString MakeRenumKey(const GS::UniString& field)
{
    if (!field.Contains("property")) return "{@gdl:" + field + "}";
    return "{@" + field + "}";
}

void ParseRenumMode(const GS::UniString& field, Int32& mode, Int32& width)
{
    mode = 0;
    width = 0;
    // The last test that holds wins, so "allnull" beats "null".
    if (field.Contains("null")) mode = 1;
    if (field.Contains("allnull")) mode = 2;
    if (field.Contains("space")) mode = 3;
    if (field.Contains("allspace")) mode = 4;
    if (mode == 0 || !field.Contains("_")) return;
    GS::Array<GS::UniString> parts;
    field.Split("_", &parts);
    for (const GS::UniString& part : parts) {
        if (part.IsEmpty()) continue;
        double number = 0.0;
        // Out-of-range numbers would make the conversion undefined; a width is never negative.
        if (UniStringToDouble(part, number))
            width = number >= 0.0 ? static_cast<Int32>(std::trunc(std::min(number, 2147483647.0))) : 0;
        return;
    }
}

void AddMissingRenumKey(RenumMissingKeys& missing, const GS::UniString& ruleName, const GS::UniString& key,
                        const GS::UniString& literalText)
{
    if (!literalText.IsEmpty() || key.IsEmpty() || PropertyCache::Instance().HasParam(key)) return;
    if (!missing.ContainsKey(ruleName)) missing.Add(ruleName, GS::Array<GS::UniString>());
    GS::Array<GS::UniString>& keys = missing.Get(ruleName);
    for (const GS::UniString& known : keys)
        if (known == key) return;
    keys.Push(key);
}

void AddRenumFormulaParam(const API_Guid& elemGuid, const GS::UniString& name, const GS::UniString& text,
                          ParamDictByElement& read)
{
    GS::UniString formula = text;
    ParamDict dict;
    AddParamsFromRuleText(formula, dict, true);
    ParamValue value;
    value.rawName = MakeRenumFormulaKey(name, text);
    value.name = name;
    value.fromType = ParamKind::Formula;
    value.val.hasFormula = true;
    value.val.uniStringValue = formula;
    AddParamValue2ParamDict(elemGuid, value, dict);
    AddParamDict2ParamDictByElement(elemGuid, dict, read);
}

bool ParseRenumRules(const API_Guid& elemGuid, ParamDictByElement& read, RenumRules& rules,
                     RenumMissingKeys& missing, const GS::Array<API_PropertyDefinition>& definitions)
{
    if (!PropertyCache::Instance().EnsurePropertyDefinitions()) return false;
    bool built = false;
    for (const API_PropertyDefinition& definition : definitions) {
        if (!definition.description.Contains("Renum_flag") || !CheckBrackets(definition)) continue;
        if (!rules.ContainsKey(definition.guid)) rules.Add(definition.guid, BuildRule(definition, missing));
        RenumRule& rule = rules.Get(definition.guid);
        if (rule.flagDefinition != APINULLGuid) built = true;
        rule.elements.Push(elemGuid);
        QueueRuleValues(elemGuid, rule, read);
    }
    return built;
}

// The command itself is still pending: the positions and rule texts above are its parts.
GSErrCode ReNumSelected(SyncSettings&)
{
    PendingService_Called("ReNumSelected");
    return NoError;
}
