/*
 * Turns a rule's source elements into merged rows. For each element that passes the filter and
 * each accepted group, a row is calculated, its outputs are read if its key is new, and it is
 * collected into the create table. Keys that could not be read are gathered along the way for
 * strict rules, and a single required one empties the table at the end. The out-parameter map and
 * the skipped keys are filled for the change plan.
 */
#include "spec/SpecReadRows.hpp"

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "FormatStrings.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

const char* const FunctionName = "Spec";

constexpr API_ElemFilterFlags ShownFilter =
    APIFilt_OnVisibleLayer | APIFilt_VisibleByRenovation | APIFilt_InStructureDisplay;

void MarkError(GS::HashTable<API_Guid, bool>& errorElements, const API_Guid& elemGuid)
{
    errorElements.Put(elemGuid, true);
}

// Key lists are read by users, so the raw-key markup is taken out.
GS::UniString MissingKeysText(const char* opening, const SpecSkippedKeySet& keys)
{
    // The opening passes through the same replacements as the keys: "Not found param:" with the
    // key "sum:{@gdl:width}" gives "Not found param : sum : gdl : width; ".
    GS::UniString text = opening;
    for (const GS::UniString& key : keys) text += key + "; ";
    text.ReplaceAll("{@", "");
    text.ReplaceAll("}", "");
    text.ReplaceAll(":", " : ");
    text.ReplaceAll("%", "");
    text.ReplaceAll("nosyncname", "");
    return text;
}

void ReportMissingKeys(const char* opening, const SpecSkippedKeySet& keys, const Spec::SpecRule& rule,
                       bool interactive, SpecRunResult* result)
{
    if (keys.IsEmpty()) return;
    const GS::UniString text = MissingKeysText(opening, keys);
    report_error(FunctionName, text, NoError, APINULLGuid);
    // The report above is written in either mode; the result gets the message only in an
    // interactive run.
    if (interactive && result != nullptr) result->messages.Push(Spec::SpecMessage{rule.name, text});
}

// Shared by all elements and groups of one rule, so a key lacking in many elements is listed once.
struct MissingSets {
    SpecSkippedKeySet values;  // "sum:" and "out:" + key
    SpecSkippedKeySet unics;
};

void NoteMissingSums(const SpecGroupRow& row, const API_Guid& elemGuid, GS::HashTable<API_Guid, bool>& errorElements,
                     MissingSets& missing)
{
    for (const Spec::MissingField& field : row.missing_sum) {
        if (!field.required) continue;
        const GS::UniString mark = "sum:" + field.name;
        // Only the first element lacking a given sum is reported and marked as an error; later
        // ones with the same key pass over it here.
        if (missing.values.Contains(mark)) continue;
        MarkError(errorElements, elemGuid);
        report_error(FunctionName, "Sum parameter not valid: " + field.name, APIERR_GENERAL, elemGuid);
        missing.values.Add(mark);
    }
}

// Unlike sums, every element lacking an output joins the error set; the key is listed once.
void NoteMissingOuts(const SpecGroupRow& row, const API_Guid& elemGuid, GS::HashTable<API_Guid, bool>& errorElements,
                     MissingSets& missing)
{
    for (const Spec::MissingField& field : row.missing_out) {
        if (!field.required || missing.values.Contains(field.name)) continue;
        MarkError(errorElements, elemGuid);
        missing.values.Add("out:" + field.name);
    }
}

// As with sums, the first element lacking a key stands for the others. The names are stored
// without a prefix, since they have a set of their own.
void NoteMissingUnics(const SpecGroupRow& row, const API_Guid& elemGuid, GS::HashTable<API_Guid, bool>& errorElements,
                      MissingSets& missing)
{
    for (const Spec::MissingField& field : row.missing_unic) {
        if (!field.required || missing.unics.Contains(field.name)) continue;
        MarkError(errorElements, elemGuid);
        report_error(FunctionName, "Unic parameter not valid: " + field.name, APIERR_GENERAL, elemGuid);
        missing.unics.Add(field.name);
    }
}

}  // namespace

// A group whose key counts differ from the rule's still gets a binding, with matches off. That
// keeps the array parallel to rule.groups, which the reading loop relies on when it indexes both
// with the same i.
GS::Array<Spec::GroupSlotBinding> GroupSlotBindings_Build(const Spec::SpecRule& rule)
{
    GS::Array<Spec::GroupSlotBinding> bindings;
    const Int32 outCount = static_cast<Int32>(rule.out_paramrawname.GetSize());
    const Int32 sumCount = static_cast<Int32>(rule.out_sum_paramrawname.GetSize());
    for (const Spec::GroupSpec& group : rule.groups) {
        Spec::GroupSlotBinding binding;
        for (const GS::UniString& key : group.out_paramrawname) binding.out.Push(Spec::SlotBinding{key, false});
        for (const GS::UniString& key : group.sum_paramrawname) binding.sum.Push(Spec::SlotBinding{key, key == "1"});
        binding.out_count = outCount;
        binding.sum_count = sumCount;
        binding.matches = static_cast<Int32>(binding.out.GetSize()) == outCount &&
                          static_cast<Int32>(binding.sum.GetSize()) == sumCount;
        bindings.Push(binding);
    }
    return bindings;
}

bool SpecElement_PassesFilter(const API_Guid& elemGuid, bool visibleOnly)
{
    if (!visibleOnly) return true;
    return ACAPI_Element_Filter(elemGuid, ShownFilter, APIVarId_Generic, APINULLGuid);
}

// The result counts new rows, not elements: three elements sharing one key give one row and a
// result of 1.
UInt32 SpecRule_ReadElements(const Spec::SpecRule& rule, const Spec::ReadContext& context, SpecRowTable& createTable,
                             GS::HashTable<API_Guid, bool>& errorElements, bool interactive,
                             SpecOutParamMap& outParam, SpecRunResult* result, SpecSkippedKeySet& skipped)
{
    const GS::Array<Spec::GroupSlotBinding> bindings = GroupSlotBindings_Build(rule);
    const Int32 outCount = static_cast<Int32>(rule.out_paramrawname.GetSize());
    const Int32 sumCount = static_cast<Int32>(rule.out_sum_paramrawname.GetSize());
    const FormatString format = ParseFormatString(GetValueContext(), ".2m");
    const bool strict = rule.strict_params;
    MissingSets missing;
    UInt32 added = 0;

    for (const API_Guid& elemGuid : rule.elements) {
        if (!SpecElement_PassesFilter(elemGuid, rule.visible_only)) continue;
        for (UIndex i = 0; i < rule.groups.GetSize(); ++i) {
            const Spec::GroupSpec& group = rule.groups[i];
            if (!group.is_accepted) continue;
            SpecGroupRow row =
                SpecGroupRow_Calc(elemGuid, static_cast<Int32>(i), group, bindings[i], context, missing.values);
            if (row.state == SpecGroupRow::NotApplicable) {
                // A group switched off by its flag returns before any key is read, so it has
                // nothing to note here; only an incomplete row key does.
                if (strict) NoteMissingUnics(row, elemGuid, errorElements, missing);
                continue;
            }
            if (strict) NoteMissingSums(row, elemGuid, errorElements, missing);
            // Outputs are taken from the first element of a row; later ones with the same key
            // contribute only their sums. A rejected row never enters the table, so the next
            // element with its key reads the outputs again.
            if (!createTable.ContainsKey(row.key))
                SpecGroupRow_ReadOutputs(elemGuid, group, bindings[i].out, context, format, row);
            if (strict) NoteMissingOuts(row, elemGuid, errorElements, missing);
            const SpecCollectResult collected =
                SpecRowTable_Collect(createTable, row, rule, outCount, sumCount, outParam, &skipped);
            if (collected == SpecCollect_Added) ++added;
            // A rejected row marks its element even if no required key was missing, for instance
            // when the slot counts don't fit the rule.
            if (collected == SpecCollect_Rejected && strict) MarkError(errorElements, elemGuid);
        }
    }

    // A rule that isn't strict keeps the rows it could build and reports no missing keys.
    if (!strict) return added;
    ReportMissingKeys("Not found param:", missing.values, rule, interactive, result);
    ReportMissingKeys("Not found unic:", missing.unics, rule, interactive, result);
    // One required key missing in one element is enough to refuse the rows of the whole rule. Keys
    // that are not required never reach these sets.
    if (missing.values.IsEmpty() && missing.unics.IsEmpty()) return added;
    // The change plan must know these rows were refused, not merely absent.
    for (const auto& entry : createTable) skipped.Add(entry.key);
    createTable.Clear();
    return 0;
}
