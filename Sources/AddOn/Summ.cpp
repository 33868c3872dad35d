/*
 * Sums, joins or takes the extreme of property values over the selected elements, following rules
 * written in property descriptions, and writes the results back. SumSelected drives it:
 * CollectSumValues finds and parses the rules, lets the user choose among them, reads the values
 * and computes the results, which are then written in one undoable command. Two dictionaries keyed
 * by element carry the data: readDict is first filled with requests and then with their values,
 * and writeDict receives only results that differ from what is there. The requests must be
 * complete before the read, and the read must precede Sum_OneRule.
 */
#include "Summ.hpp"

#include <map>
#include <string>
#include <vector>

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Environment.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Resources.hpp"
#include "API/Undo.hpp"
#include "ElementParts.hpp"
#include "ElementsReadWrite.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "RuleSelectDialog.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

constexpr API_ElemFilterFlags EditableFilter = 0x211;
constexpr Int32 MessageSumUndo = 32;
const char* const FlagKeyword = "Sum_flag";
const Gfx::Color AllCarriersColour(0, 0, 255);

void Report(const GS::UniString& function, const GS::UniString& message, const API_Guid& elemGuid = APINULLGuid,
            bool showAlert = false)
{
    // NoError keeps the error mark out of the line, so this is for notices; real failures call
    // report_error with their code.
    report_error(function, message, NoError, elemGuid, showAlert);
}

// The format must hold exactly one %d, since n is passed as an int. The same n becomes the maximum
// of the phase.
void ShowPhase(const char* format, UInt32 n)
{
    const GS::UniString subtitle = GS::UniString::Printf(format, static_cast<int>(n));
    const Int32 maxValue = static_cast<Int32>(n);
    const bool showPercent = false;
    ACAPI_ProcessWindow_SetNextProcessPhase(&subtitle, &maxValue, &showPercent);
}


// The fields between the first "{" and the first "}" of the lower-case description.
GS::Array<GS::UniString> RuleFields(const API_PropertyDefinition& definition)
{
    // "Sum{Property:Area; Max}" gives "property:area" and "max". The result is empty when a brace
    // is missing or the first "}" stands before the first "{".
    GS::Array<GS::UniString> fields;
    const GS::UniString description = definition.description.ToLowerCase();
    const UIndex close = description.FindFirst('}');
    if (close == GS::MaxUIndex) return fields;
    const UIndex open = description.FindFirst('{');
    if (open == GS::MaxUIndex || open > close) return fields;
    GS::UniString content = description.GetSubstring(open + 1, close - open - 1);
    content.ReplaceAll("\\/", "/");
    GS::Array<GS::UniString> parts;
    SplitText(content, ";", parts, false);
    for (GS::UniString part : parts) {
        part.Trim();
        // Empty parts are dropped, so later fields move up: in "{property:area;;max}" the word max
        // is field 1, not field 2.
        if (!part.IsEmpty()) fields.Push(part);
    }
    return fields;
}

// "min" or "max" turn a sum into an extreme; a join keeps its kind.
bool ApplyExtreme(const GS::UniString& field, SumRule& rule)
{
    // The words are looked for anywhere inside the field, and min is tried first, so a field
    // holding both gives Min. Once the kind is an extreme, later fields can't change it.
    if (rule.kind != SumKind::Sum) return false;
    if (field.Contains("min")) rule.kind = SumKind::Min;
    if (field.Contains("max") && rule.kind == SumKind::Sum) rule.kind = SumKind::Max;
    return rule.kind != SumKind::Sum;
}

// Decides whether a text already formatted may be reused for another element. A field of
// FormatString that affects the text has to be compared here, or elements would receive text in a
// neighbour's format.
bool SameFormat(const FormatString& a, const FormatString& b)
{
    return a.decimals == b.decimals && a.formatText == b.formatText && a.useRounded == b.useRounded &&
           a.roundStep == b.roundStep && a.factor == b.factor && a.trimZeros == b.trimZeros &&
           a.isParsed == b.isParsed && a.isEmpty == b.isEmpty && a.writeRaw == b.writeRaw &&
           a.delimiter == b.delimiter;
}

const ParamValue* FindValue(const ParamDictByElement& dicts, const API_Guid& elemGuid, const GS::UniString& key)
{
    const ParamDict* dict = dicts.GetPtr(elemGuid);
    // Null means either that the element has no entry or that its entry lacks the key.
    return dict == nullptr ? nullptr : dict->GetPtr(key);
}

// Adds one element's value to the group's running result. The integer, double and raw double are
// carried side by side, so whichever the target's type calls for is ready at the end.
void Accumulate(const SumRule& rule, const ParamValue& value, bool first, bool last, ParamValue& acc)
{
    // Here the result takes the type of the values read. For selected elements Sum_OneRule sets it
    // later from the target property instead.
    if (rule.elementMode == SumElements::AllCarriers) {
        acc.type = value.type;
        acc.val.type = value.val.type;
    }
    switch (rule.kind) {
        case SumKind::Join:
            acc.val.uniStringValue += value.val.uniStringValue;
            if (!last) acc.val.uniStringValue += rule.delimiter;
            break;
        case SumKind::Sum:
            acc.val.intValue += value.val.intValue;
            acc.val.doubleValue += value.val.doubleValue;
            acc.val.rawDoubleValue += value.val.rawDoubleValue;
            break;
        default: {
            // The first value seeds the result: the minimum of 4 and 7 has to start from 4, not
            // from whatever a fresh acc holds.
            if (first) {
                acc.val.intValue = value.val.intValue;
                acc.val.doubleValue = value.val.doubleValue;
                acc.val.rawDoubleValue = value.val.rawDoubleValue;
                break;
            }
            const bool min = rule.kind == SumKind::Min;
            // On equal values the earlier one stays. The three numbers are compared separately, so
            // they need not all come from the same element.
            const auto pick = [min](auto a, auto b) { return (min ? b < a : b > a) ? b : a; };
            acc.val.intValue = pick(acc.val.intValue, value.val.intValue);
            acc.val.doubleValue = pick(acc.val.doubleValue, value.val.doubleValue);
            acc.val.rawDoubleValue = pick(acc.val.rawDoubleValue, value.val.rawDoubleValue);
        }
    }
}

// Indexes into the rule's elements by criterion text, in element order.
std::map<std::string, std::vector<UIndex>> GroupElements(const SumRule& rule, const ParamDictByElement& readDict)
{
    // Criterion texts "A", "B", "A" give A → 0, 2 and B → 1. Elements absent from readDict are
    // left out; those without a valid criterion value share the group "all", which is also the
    // only group when the rule has no criterion.
    std::map<std::string, std::vector<UIndex>> groups;
    for (UIndex i = 0; i < rule.elements.GetSize(); ++i) {
        const API_Guid& elemGuid = rule.elements[i];
        if (!readDict.ContainsKey(elemGuid)) continue;
        std::string key = "all";
        const ParamValue* criterion =
            rule.criterionKey.IsEmpty() ? nullptr : FindValue(readDict, elemGuid, rule.criterionKey);
        if (criterion != nullptr && criterion->isValid) {
            const GS::UniString& text = criterion->val.uniStringValue;
            key = text.ToCStr(0, GS::MaxUSize, DefaultCharCode()).Get();
        }
        groups[key].push_back(i);
    }
    return groups;
}

}  // namespace

bool GetSumRulesFromSelection(GS::Array<API_Guid>& elements, RuleDefinitions& definitions)
{
    return GetRulesFromSelection(elements, definitions, "Sum", true);
}

// Turns a description into a rule, or returns false when it has no fields, its value type is
// neither number nor string, or its first field is unknown to the property cache. Only that last
// case is reported.
bool ParseSumRule(const API_PropertyDefinition& definition, SumRule& rule)
{
    const GS::Array<GS::UniString> fields = RuleFields(definition);
    if (fields.IsEmpty()) return false;
    switch (definition.valueType) {
        case API_PropertyIntegerValueType:
        case API_PropertyRealValueType:
            rule.kind = SumKind::Sum;
            break;
        case API_PropertyStringValueType:
            rule.kind = SumKind::Join;
            break;
        default:
            return false;
    }
    PropertyCache& cache = PropertyCache::Instance();
    // Cache keys have the form "{@name}", and the fields are already in lower case, as is the name
    // in ownKey below.
    const GS::UniString sourceKey = "{@" + fields[0] + "}";
    if (!cache.HasParam(sourceKey)) {
        Report("SumSelected", "Check that the property name is correct and must begin with Property. " + definition.name);
        return false;
    }
    GS::UniString fullName;
    GetPropertyFullName(definition, fullName);
    rule.name = fullName;
    const GS::UniString ownKey = "{@property:" + fullName.ToLowerCase() + "}";
    // The direction depends on the first field. Normally the property that carries the rule
    // receives the result and the field names the source. For project information it is reversed:
    // the carrying property is the source, gathered from all its carriers, and the information is
    // the target.
    if (sourceKey.Contains("{@info:")) {
        rule.targetKey = sourceKey;
        rule.sourceKey = ownKey;
        rule.elementMode = SumElements::AllCarriers;
    } else {
        rule.targetKey = ownKey;
        rule.sourceKey = sourceKey;
        rule.elementMode = SumElements::Selected;
    }
    // Fields 1 and 2 may come in either order. For a string property, "{property:a;,;property:b}"
    // joins a with "," and groups by b; for a number, "{property:a;property:b;max}" takes the
    // largest a for each b. If both name known parameters, the second becomes the criterion. A
    // project information rule never gets one, so it forms a single group.
    for (UIndex i = 1; i < fields.GetSize() && i <= 2; ++i) {
        const GS::UniString key = "{@" + fields[i] + "}";
        if (rule.elementMode != SumElements::AllCarriers && cache.HasParam(key)) {
            rule.criterionKey = key;
            continue;
        }
        ApplyExtreme(fields[i], rule);
        // A field that made the rule an extreme has done its work and must not be stored as text
        // as well.
        if (rule.kind != SumKind::Join && rule.kind != SumKind::Sum) continue;
        if (i == 1)
            rule.delimiter = fields[i];
        else
            rule.secondText = fields[i];
    }
    // The fourth field is never tried as a criterion. It can set an extreme, or fill secondText if
    // the third field left that empty.
    if (fields.GetSize() > 3) {
        ApplyExtreme(fields[3], rule);
        const bool keepsText = rule.kind == SumKind::Join || rule.kind == SumKind::Sum;
        if (keepsText && rule.secondText.IsEmpty()) rule.secondText = fields[3];
    }
    return true;
}

// Builds the rules with their elements and puts a request into readDict for each key an element
// needs; no values are read yet. True means that at least one rule was parsed, even if it ended up
// without elements.
bool GetSumRuleFromSelected(const GS::Array<API_Guid>& elements, const RuleDefinitions& definitions,
                            ParamDictByElement& readDict, SumRules& rules)
{
    GS::HashTable<API_Guid, bool> editable;
    // Asked once per element beforehand, because the answer is needed again for each rule.
    for (const API_Guid& elemGuid : elements) editable.Put(elemGuid, ACAPI_Element_Filter(elemGuid, EditableFilter));
    PropertyCache& cache = PropertyCache::Instance();
    for (const auto& entry : definitions) {
        const API_PropertyDefinition& definition = entry.value;
        SumRule parsed;
        if (!ParseSumRule(definition, parsed)) continue;
        rules.Put(definition.guid, parsed);
        // Taken after Put so that the counters and elements go into the stored rule, not into
        // parsed. The reference is fetched anew for each definition and so isn't used after a
        // later Put.
        SumRule& rule = rules[definition.guid];

        GS::Array<ParamValue> requests;
        // The keys are looked up once per rule, then copied for each element below. An absent
        // criterion or a key the cache can't supply adds no request.
        for (const GS::UniString& key : {rule.targetKey, rule.sourceKey, rule.criterionKey}) {
            ParamValue value;
            if (!key.IsEmpty() && cache.GetParamValue(key, value)) requests.Push(value);
        }
        GS::Array<API_Guid> candidates;
        // The selection and the editable check don't apply here: the result goes to project
        // information, and the elements are only read.
        if (rule.elementMode == SumElements::AllCarriers) {
            RuleDefinitions one;
            one.Add(definition.guid, definition);
            GetElementForPropertyDefinition(one, candidates);
        } else {
            for (const API_Guid& elemGuid : elements) {
                if (editable[elemGuid]) {
                    candidates.Push(elemGuid);
                    continue;
                }
                report_error("GetSumRuleFromSelected", "Element not editable", NoError, elemGuid);
                rule.skipped++;
            }
        }
        for (const API_Guid& elemGuid : candidates) {
            GS::Array<API_PropertyDefinition> own;
            const GSErrCode err = ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_All, own);
            bool found = false;
            // An element drops out only if its definitions were obtained and its flag is off. If
            // the query fails or returns nothing, the element stays in.
            if (err == NoError && !own.IsEmpty() && !GetFlagPropertyDefaultOn(elemGuid, own, FlagKeyword, found)) {
                rule.skipped++;
                continue;
            }
            rule.elements.Push(elemGuid);
            for (ParamValue value : requests) {
                value.fromGuid = elemGuid;
                AddParamValue2ParamDictByElement(elemGuid, value, readDict);
            }
        }
    }
    return !rules.IsEmpty();
}

// Asks the user which rules to run. False covers both a cancelled dialog and a choice that leaves
// no rule active; after a cancel the active flags are unchanged.
bool SelectSumRules(SumRules& rules, bool warning)
{
    RuleSelectData data;
    data.title = GetMessageText(MessageSumUndo);
    data.warning = warning;
    for (const auto& entry : rules) {
        const SumRule& rule = entry.value;
        // Rows are keyed by name, so rules sharing a name share one row. It shows the first one's
        // count and colour, and its tick governs all of them.
        if (!rule.active || data.checked.ContainsKey(rule.name)) continue;
        data.checked.Add(rule.name, true);
        data.counts.Add(rule.name, GS::UniString::Printf("%d", static_cast<int>(rule.elements.GetSize())));
        if (rule.elementMode == SumElements::AllCarriers) data.colours.Add(rule.name, AllCarriersColour);
    }
    if (!InvokeRuleSelect(data)) return false;
    bool anyActive = false;
    for (auto& entry : rules) {
        SumRule& rule = entry.value;
        rule.active = IsRuleChosen(data, rule.name, rule.active);
        anyActive = anyActive || rule.active;
    }
    return anyActive;
}

// Works through each group twice: first to accumulate the source values, then to compare the
// result with each member's target. It only fills writeDict; nothing reaches the project here.
void Sum_OneRule(SumRule& rule, const ParamDictByElement& readDict, ParamDictByElement& writeDict)
{
    for (const auto& group : GroupElements(rule, readDict)) {
        const std::vector<UIndex>& members = group.second;
        ParamValue acc;
        acc.isValid = true;
        bool hasValue = false;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const API_Guid& elemGuid = rule.elements[members[m]];
            const ParamValue* value = FindValue(readDict, elemGuid, rule.sourceKey);
            if (value == nullptr) {
                rule.skipped++;
                continue;
            }
            if (!value->isValid) {
                report_error("Sum_OneRule", "Param not valid :" + rule.sourceKey, NoError, elemGuid);
                rule.skipped++;
                continue;
            }
            // "First" means the first usable value, not position 0: if member 0 is skipped, member
            // 1 has to seed a minimum or maximum.
            Accumulate(rule, *value, !hasValue, m + 1 == members.size(), acc);
            hasValue = true;
        }
        // With no usable value the group's targets are left as they are, rather than being
        // overwritten by an empty result.
        if (!hasValue) {
            rule.skipped++;
            continue;
        }
        if (rule.kind == SumKind::Join)
            acc.val.uniStringValue = SortTextPartsJoined(acc.val.uniStringValue, rule.delimiter);

        GS::UniString cachedText;
        FormatString cachedFormat;
        for (const UIndex index : members) {
            const API_Guid& elemGuid = rule.elements[index];
            const ParamValue* found = FindValue(readDict, elemGuid, rule.targetKey);
            if (found == nullptr) continue;
            ParamValue target = *found;
            target.isValid = true;
            // The result is written as the target property's type, so this has to be set before
            // the formatting and the comparison below.
            if (rule.elementMode == SumElements::Selected) {
                acc.val.type = target.val.type;
                acc.type = target.val.type;
            }
            if (rule.kind != SumKind::Join) {
                // Each target keeps its own format, so the same number can give different texts
                // within one group.
                acc.val.formatstring = target.val.formatstring;
                // Formatting is the costly part; a group mostly shares one format.
                if (!cachedText.IsEmpty() && SameFormat(target.val.formatstring, cachedFormat)) {
                    acc.val.uniStringValue = cachedText;
                } else {
                    acc.val.uniStringValue = ParamValueToString(acc);
                    cachedText = acc.val.uniStringValue;
                    cachedFormat = target.val.formatstring;
                }
            }
            // Equal targets are not written. If a group's result is 10 and its members hold 10 and
            // 8, only the second goes into writeDict.
            if (target != acc) {
                target.val = acc.val;
                target.type = acc.val.type;
                AddParamValue2ParamDictByElement(elemGuid, target, writeDict);
                rule.written++;
            }
            // Project information has one value for the whole group, so the first member that has
            // the target is enough. The count then shows how many elements were in the group, not
            // how many writes were made.
            if (rule.elementMode == SumElements::AllCarriers) {
                rule.written = static_cast<Int32>(members.size());
                break;
            }
        }
    }
}

// Runs the steps from rules to results. False means there is nothing to write: no rule, no usable
// rule, a refusal by the user, or results that all match the present values.
bool CollectSumValues(GS::Array<API_Guid>& elements, ParamDictByElement& writeDict)
{
    ShowPhase("Get rule from %d elements", elements.GetSize());
    // With a single element the dialog opens in its warning form.
    const bool warning = elements.GetSize() == 1;
    RuleDefinitions definitions;
    if (!GetSumRulesFromSelection(elements, definitions)) {
        Report("SumSelected",
               "No sum rule found.\nCheck that the description of the user property contains Sum and the name of "
               "the property",
               APINULLGuid, true);
        return false;
    }
    ShowPhase("Calc rule from %d elements", elements.GetSize());
    ParamDictByElement readDict;
    SumRules rules;
    if (!GetSumRuleFromSelected(elements, definitions, readDict, rules)) {
        Report("SumSelected",
               "No data to read.\nCheck that the properties specified in the rule exist and have values",
               APINULLGuid, true);
        return false;
    }
    if (!SelectSumRules(rules, warning)) {
        Report("SumSelected", "Execution interrupted by user");
        return false;
    }
    ShowPhase("Read data from %d elements", readDict.GetSize());
    // Reading waits until the user has agreed, so a cancelled run reads no values. The requests of
    // unticked rules are still in readDict and are read along with the rest.
    ParamHelpers::ElementsRead(readDict);
    ShowPhase("Sum data from %d elements", readDict.GetSize());
    for (auto& entry : rules) {
        SumRule& rule = entry.value;
        // Chosen rules all work from values read before any result was written, so one rule
        // doesn't see another's result in the same run.
        if (rule.active && !rule.elements.IsEmpty()) Sum_OneRule(rule, readDict, writeDict);
    }
    return !writeDict.IsEmpty();
}

// Each way out must close the process window opened here. An empty selection, a cancelled dialog
// and a run with nothing to write all end in NoError; only a failed undoable command returns its
// code.
GSErrCode SumSelected(SyncSettings& syncSettings)
{
    const Int64 start = ACAPI_GetClockMilliseconds();
    const GS::UniString title = "Summation";
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    GS::Array<API_Guid> elements = GetSelectedElements(true, true, syncSettings, false, false, false, true);
    if (elements.IsEmpty()) {
        ACAPI_ProcessWindow_CloseProcessWindow();
        return NoError;
    }
    // Kept now for the closing report, because elements is next passed on as a modifiable array.
    const UInt32 selectedCount = elements.GetSize();
    ParamDictByElement writeDict;
    if (!CollectSumValues(elements, writeDict)) {
        Report("SumSelected", "No data to write");
        ACAPI_ProcessWindow_CloseProcessWindow();
        return NoError;
    }
    ShowPhase("Writing data to %d elements", writeDict.GetSize());
    const GS::UniString undoName = GetMessageText(MessageSumUndo);
    UInt32 writtenCount = 0;
    const GSErrCode err = ACAPI_CallUndoableCommand(undoName, [&]() -> GSErrCode {
        ParamHelpers::ElementsWrite(writeDict);
        // Project information belongs to the step too, so one undo takes the whole sum back.
        ParamHelpers::WriteInfo(writeDict);
        // Counts elements, not values: one that receives three results counts once.
        writtenCount = writeDict.GetSize();
        return NoError;
    });
    if (err != NoError) {
        report_error("SumSelected", "ACAPI_CallUndoableCommand", err, APINULLGuid);
        ACAPI_ProcessWindow_CloseProcessWindow();
        return err;
    }
    // Reached only after a successful write, so the synchronisation starts from the new sums.
    SyncSelected(syncSettings, elements);
    // The time runs from the start of the command and includes the time the dialog stood open;
    // 1500 ms is shown as "1.500 s".
    const double seconds = static_cast<double>(ACAPI_GetClockMilliseconds() - start) / 1000.0;
    Report("SumSelected", GS::UniString::Printf("Qty elements - %d ", static_cast<int>(selectedCount)) +
                              GS::UniString::Printf("wrtite to - %d", static_cast<int>(writtenCount)) +
                              GS::UniString::Printf(" %.3f s", seconds));
    ACAPI_ProcessWindow_CloseProcessWindow();
    return NoError;
}
