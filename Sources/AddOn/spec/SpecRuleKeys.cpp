/*
 * Multiplies parsed groups into the rule's final group list and derives from it the keys to read
 * and write. GroupSpec_AddToRule compares a group's lists with the rule's output keys, so those
 * must be filled before the first group arrives. SpecRule_CollectParamNames reduces the finished
 * groups to two key sets, and SpecRule_ExpandReadParams turns the read set into requests, adding
 * the parameters of material and formula texts. SpecRule_RequestWriteParams skips the sets and
 * takes the output keys straight from the rule.
 */
#include "spec/SpecRuleKeys.hpp"

#include "API/ErrorCodes.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const char* const FunctionName = "Spec";
// A material or list data group becomes this many copies, with index 0 to 49.
constexpr Int32 ExpandedCopies = 50;
constexpr Int32 SyncNameSlots = 20;
const GS::UniString MaterialKey = "{@material:";
// MaterialKey only recognises a material key. This longer prefix is the one AddMaterialRequest
// cuts back to "{", so that the template text starts right behind the brace.
const GS::UniString MaterialTemplateKey = "{@material:layers_auto,all;";
const GS::UniString FormulaKey = "{@formula:";

// Groups often share keys, so the lookup comes first and a repeated key leaves the set as it is.
void AddKey(SpecKeySet& set, const GS::UniString& key)
{
    if (!set.ContainsKey(key)) set.Add(key, true);
}

// Addresses row `row`, column 1 of a GDL array value.
GS::UniString ArrayRowKey(const GS::UniString& key, Int32 row)
{
    // A key without brackets stays the same in each row copy, so array and plain parameters can be
    // mixed in one group.
    if (!key.Contains('[') || !key.Contains(']')) return key;
    GS::UniString result = key;
    const UIndex open = result.FindFirst('[');
    const UIndex close = result.FindFirst(']', open);
    if (close != GS::MaxUIndex) result.Delete(open, close - open + 1);
    // With row 2, "{name[5]}" first loses its bracket and then becomes "{name@arr_2_2_1_1_1}". The
    // number in the bracket plays no part here; it has already set the row count.
    result.ReplaceAll("}", GS::UniString::Printf("@arr_%d_%d_%d_%d_%d}", row, row, 1, 1, 1));
    return result;
}

GS::Array<GS::UniString> ArrayRowKeys(const GS::Array<GS::UniString>& keys, Int32 row)
{
    GS::Array<GS::UniString> result;
    for (const GS::UniString& key : keys) result.Push(ArrayRowKey(key, row));
    return result;
}

// Both lists are checked, so a group wrong in both reports both.
bool SizesMatch(const Spec::GroupSpec& group, const Spec::SpecRule& rule)
{
    bool match = true;
    if (group.out_paramrawname.GetSize() != rule.out_paramrawname.GetSize()) {
        report_error(FunctionName, "group.out_paramrawname.GetSize () != rule.out_paramrawname.GetSize ()",
                     APIERR_BADINDEX, APINULLGuid);
        match = false;
    }
    if (group.sum_paramrawname.GetSize() != rule.out_sum_paramrawname.GetSize()) {
        report_error(FunctionName, "group.sum_paramrawname.GetSize () != rule.out_sum_paramrawname.GetSize ()",
                     APIERR_BADINDEX, APINULLGuid);
        match = false;
    }
    return match;
}

// A request filed under the read key itself, carrying the text the reader fills in.
ParamValue TemplateRequest(const GS::UniString& key, const GS::UniString& text)
{
    ParamValue value;
    value.rawName = key;
    value.name = key;
    // The call gets nothing but the value, so the key has to be stored in it beforehand.
    SetParamValueSourceFromKey(value);
    value.val.uniStringValue = text;
    return value;
}

void AddMaterialRequest(const GS::UniString& key, ParamDict& dict)
{
    GS::UniString text = key;
    // "{@material:layers_auto,all;%a%}" shrinks to "{%a%}", from which the template "%a%" is cut.
    // Without a closing brace the template runs to the end of the text.
    text.ReplaceAll(MaterialTemplateKey, "{");
    const UIndex open = text.FindFirst('{');
    const UIndex close = open == GS::MaxUIndex ? GS::MaxUIndex : text.FindFirst('}', open + 1);
    GS::UniString templ = open == GS::MaxUIndex ? GS::UniString()
                          : close == GS::MaxUIndex ? text.GetSubstring(open + 1, text.GetLength() - open - 1)
                                                   : text.GetSubstring(open + 1, close - open - 1);
    const ValueContext context = GetValueContext();
    AddParamsFromRuleText(context, templ, dict, true);
    // These properties and the sync_name ones below are requested for each material template,
    // whether or not its text mentions them.
    for (const char* name : {"quill_mark_th", "quill_mark_units", "quill_mark_kzap"})
        AddEmptyParamToParamDict(context, dict, GS::UniString("@property:buildingmaterialproperties/") + name);
    for (Int32 i = 0; i < SyncNameSlots; ++i)
        AddEmptyParamToParamDict(context, dict, GS::UniString::Printf("@property:sync_name%d", static_cast<int>(i)));
    // Tested only after the parameter requests, so those are made even when the key itself is
    // already filed.
    if (dict.ContainsKey(key)) return;
    // The material reader expands a request by its kind, the layer flag, "all layers" and the
    // template text; a source kind outside 1-19 would make the reader skip it.
    ParamValue value = TemplateRequest(key, templ);
    value.layerCount = -1;
    value.allLayers = true;
    dict.Add(key, value);
}

void AddFormulaRequest(const GS::UniString& key, ParamDict& dict)
{
    GS::UniString text = key;
    text.ReplaceFirst(FormulaKey, GS::UniString());
    // Cuts just the one brace that closes the key: "{@formula:%a%<>}" leaves "%a%<>", and braces
    // inside the formula survive.
    if (text.EndsWith("}")) text.SetLength(text.GetLength() - 1);
    AddParamsFromRuleText(GetValueContext(), text, dict, true);
    if (dict.ContainsKey(key)) return;
    ParamValue value = TemplateRequest(key, text);
    // Marks the stored text as a formula, which a material request does not do.
    value.val.hasFormula = true;
    dict.Add(key, value);
}

}  // namespace

void SpecRule_SetVariant(const GS::UniString& text, Spec::SpecRule& rule)
{
    const GS::UniString lower = text.ToLowerCase();
    // These defaults hold for a text with none of the markers below: strict parameters, visible
    // elements only, no syncing.
    rule.sync_existing = false;
    rule.strict_params = true;
    rule.visible_only = true;
    rule.is_km = false;
    rule.is_kzh = false;
    // The first match wins, so a text holding both the v2 and the v3 marker counts as v2. Only the
    // two sync variants set sync_existing, and only v3 also clears visible_only.
    if (lower.Contains("pec_rule_v2")) {
        rule.sync_existing = true;
    } else if (lower.Contains("pec_rule_v3")) {
        rule.sync_existing = true;
        rule.strict_params = false;
        rule.visible_only = false;
    } else if (lower.Contains("pec_rule_km")) {
        rule.is_km = true;
        rule.strict_params = false;
    } else if (lower.Contains("pec_rule_kzh")) {
        rule.is_kzh = true;
        rule.strict_params = false;
    }
}

void GroupSpec_AddToRule(const Spec::GroupSpec& group, Int32 rowCount, Spec::SpecRule& rule)
{
    // Array rows take precedence over the material and list data expansion. A count of 3 gives
    // three groups addressing rows 1, 2 and 3. They carry just the four key lists; other members
    // keep the values of a fresh GroupSpec.
    if (rowCount >= 1) {
        for (Int32 row = 1; row <= rowCount; ++row) {
            Spec::GroupSpec copy;
            copy.unic_paramrawname = ArrayRowKeys(group.unic_paramrawname, row);
            copy.out_paramrawname = ArrayRowKeys(group.out_paramrawname, row);
            copy.sum_paramrawname = ArrayRowKeys(group.sum_paramrawname, row);
            copy.flag_paramrawname = ArrayRowKey(group.flag_paramrawname, row);
            rule.groups.Push(copy);
        }
        return;
    }
    // A group with the wrong number of outputs or sums is reported and left out, but the rule
    // stays valid as long as another group is accepted.
    if (!SizesMatch(group, rule)) return;
    if (!group.is_material && !group.is_listdata) {
        rule.groups.Push(group);
        return;
    }
    // The copies differ in index alone and share their keys.
    for (Int32 index = 0; index < ExpandedCopies; ++index) {
        Spec::GroupSpec copy = group;
        copy.index = index;
        rule.groups.Push(copy);
    }
}

void SpecRule_CollectParamNames(const Spec::SpecRule& rule, SpecKeySet& readSet, SpecKeySet& writeSet)
{
    for (const Spec::GroupSpec& group : rule.groups) {
        // Copies 1 to 49 repeat the keys of copy 0, so reading that one is enough.
        if ((group.is_material || group.is_listdata) && group.index > 0) continue;
        // The switch is requested before the acceptance test, so it is read for a group that is
        // not accepted too.
        AddKey(readSet, group.flag_paramrawname);
        if (!group.is_accepted) continue;
        // "1" stands for counting elements and is no parameter, so there is nothing to read for
        // it.
        for (const GS::UniString& key : group.sum_paramrawname)
            if (key != "1") AddKey(readSet, key);
        for (const GS::UniString& key : group.unic_paramrawname) AddKey(readSet, key);
        for (const GS::UniString& key : group.out_paramrawname) AddKey(readSet, key);
    }
    for (const GS::UniString& key : rule.out_sum_paramrawname) AddKey(writeSet, key);
    for (const GS::UniString& key : rule.out_paramrawname) AddKey(writeSet, key);
}

void SpecRule_ExpandReadParams(const SpecKeySet& readSet, ParamDict& dict)
{
    for (const auto& entry : readSet) {
        const GS::UniString& key = entry.key;
        if (key.Contains(MaterialKey)) {
            AddMaterialRequest(key, dict);
        } else if (key.Contains(FormulaKey)) {
            AddFormulaRequest(key, dict);
        }
        // A template request is filed under the read key itself; its normalised form is another key.
        if (!dict.ContainsKey(key)) AddEmptyParamToParamDict(GetValueContext(), dict, key);
    }
}

void SpecRule_RequestWriteParams(const Spec::SpecRule& rule, const GS::Array<API_Guid>& elements,
                                 ParamDictByElement& requests)
{
    // Built once and then merged into the requests of each element, since the keys are the same
    // for all of them.
    ParamDict dict;
    const ValueContext context = GetValueContext();
    for (const GS::UniString& key : rule.out_sum_paramrawname) AddEmptyParamToParamDict(context, dict, key);
    for (const GS::UniString& key : rule.out_paramrawname) AddEmptyParamToParamDict(context, dict, key);
    // SpecRule_FindPlaceMarkers fills this key, so it has to run before the requests are built.
    AddEmptyParamToParamDict(context, dict, rule.guid_paramrawname);
    for (const API_Guid& guid : elements) AddParamDict2ParamDictByElement(guid, dict, requests);
}
