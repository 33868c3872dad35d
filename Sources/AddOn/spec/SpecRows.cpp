/*
 * Builds, merges and rounds the rows of a rule. An element and a group first give a group row with
 * its key and sums; the outputs are read in a separate step, because only the first row of a key
 * needs them. Collecting then either adds the sums to the row already in the table or lays out new
 * slots and checks them. Rounding belongs after the last merge. Throughout, plain slots precede
 * sum slots, and both the check and the adding of sums depend on it.
 */
#include "spec/SpecRows.hpp"

#include <cmath>

#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "spec/SpecSlotValues.hpp"

namespace {

const GS::UniString ArraySliceMark = "@arr_";

// A GDL array-element key is required only from the slice's first row on; a missing layer of
// a material group is not required, as an element may simply have fewer layers.
bool IsRequiredMissing(const ParamValue& read, const GS::UniString& key, const Spec::GroupSpec& group)
{
    // If the read already resolved the slice, its start row decides; otherwise the start is parsed
    // from the key below. A missing slice starting at row 1 is required, one starting at row 2 is
    // not.
    if (read.isArray) return read.val.arrayRowStart == 1;
    if (key.Contains(ArraySliceMark)) {
        ParamValue slice;
        slice.rawName = key;
        SetArraySliceFromKey(slice);
        return slice.val.arrayRowStart == 1;
    }
    return !group.is_material;
}

void AddMissing(GS::Array<Spec::MissingField>& missing, const GS::UniString& key, const ParamValue& read,
                const Spec::GroupSpec& group, SpecGroupRow& row)
{
    const bool required = IsRequiredMissing(read, key, group);
    missing.Push(Spec::MissingField{key, required});
    if (required) row.has_required_missing = true;
}

// Double blanks collapse in one pass, so three blanks become two.
GS::UniString KeyPart(const ParamValue& value)
{
    GS::UniString text = value.val.uniStringValue;
    text.ReplaceAll("  ", " ");
    text.Trim(' ');
    return text;
}

// A flag that can't be read counts as on; flag_unreadable records that the answer was assumed.
bool GroupIsOn(const Spec::GroupSpec& group, const API_Guid& element, const Spec::ReadContext& context,
               SpecGroupRow& row)
{
    if (group.flag_paramrawname.IsEmpty()) return true;
    ParamValue flag;
    if (!Spec::GetParamValue(context, element, group.flag_paramrawname, flag, group.index)) {
        row.flag_unreadable = true;
        return true;
    }
    return flag.val.boolValue;
}

// Rounds v up to a multiple of step; a quotient within one unit in the last place of a whole
// number counts as that number. False when the result is not finite.
bool RoundUpToStep(double v, double step, double& result)
{
    // Zero stays zero, so an empty sum is not lifted to a whole step.
    if (v == 0.0) {
        result = 0.0;
        return true;
    }
    const double b = v / step;
    // An overflowing quotient, or a step of zero, ends here and leaves the caller's value as it
    // was.
    if (!std::isfinite(b)) return false;
    double c = std::round(b);
    // With v = 7.2 and step = 0.5 the quotient 14.4 rounds to 14, is not adjacent to it, and goes
    // up to 15, giving 7.5. The sum 0.1 + 0.2 at step 0.1 gives 3.0000000000000004, which is
    // adjacent to 3 and stays 3; a bare ceil would make it 4.
    if (b != c && std::nextafter(b, c) != c) c = std::ceil(b);
    result = c * step;
    // A positive value so small that its quotient collapses to zero still takes up one full step.
    if (result == 0.0 && v > 0.0) result = step;
    return std::isfinite(result);
}

void RoundSlot(ParamValue& value, double step)
{
    // The raw double is preferred where there is one.
    const double v = value.val.hasRawDouble ? value.val.rawDoubleValue : value.val.doubleValue;
    double rounded = 0.0;
    if (!RoundUpToStep(v, step, rounded)) return;
    // For this type the rounded sum must be whole. A 7 at step 2 becomes 8 and is stored; at step
    // 2.5 it would become 7.5, so the value is left unrounded.
    if (value.val.type == 1) {
        const double whole = std::floor(rounded + 0.5);
        if (!nearly_equal(rounded, whole)) return;
        rounded = whole;
    }
    value.val.doubleValue = rounded;
    value.val.rawDoubleValue = rounded;
    value.val.hasRawDouble = true;
    value.val.intValue = DoubleToInt32(rounded, "Spec", "округление суммы до шага", APINULLGuid);
    // The text comes last because it is made from the numbers just stored; all the forms of the
    // value have to agree.
    value.val.uniStringValue = ParamValueToString(value);
}

}  // namespace

// There are three ways out: group off, row key incomplete, or computed. Only the last sets the
// Computed state, and the sums are read only once the key is complete.
SpecGroupRow SpecGroupRow_Calc(const API_Guid& element, Int32 groupIndex, const Spec::GroupSpec& group,
                               const Spec::GroupSlotBinding& binding, const Spec::ReadContext& context,
                               const SpecSkippedKeySet& /*missingValues*/)
{
    SpecGroupRow row;
    row.element = element;
    row.group_index = groupIndex;
    if (!GroupIsOn(group, element, context, row)) return row;

    row.unic_complete = true;
    for (const GS::UniString& key : group.unic_paramrawname) {
        ParamValue value;
        if (!Spec::GetParamValue(context, element, key, value, group.index)) {
            // The loop goes on after a missing key, so that all of the group's missing keys are
            // collected in one pass.
            row.unic_complete = false;
            AddMissing(row.missing_unic, key, value, group, row);
        }
        // The parts "C 25" and "200" give "@C 25@200". The group index is not part of the key, so
        // equal keys from different groups share one row, and a group without unic keys puts its
        // elements under the empty key.
        row.key += GS::UniString("@") + KeyPart(value);
    }
    if (!row.unic_complete) return row;

    row.computed = true;
    for (const Spec::SlotBinding& sum : binding.sum) {
        ParamValue value;
        if (sum.is_one) {
            // The literal "1" adds one per element, which makes this sum a count of the merged
            // elements.
            ConvertIntToParamValue(GetValueContext(), value, sum.key, 1);
        } else if (!Spec::GetParamValue(context, element, sum.key, value, group.index)) {
            AddMissing(row.missing_sum, sum.key, value, group, row);
        }
        // Pushed even when the read failed, so that position j here stays the rule's sum slot j.
        row.sum_values.Push(value);
    }
    // True when at least one sum was read: of two sums, one missing gives 2 > 1, both missing
    // gives 2 > 2.
    row.has_sum = row.sum_values.GetSize() > row.missing_sum.GetSize();
    row.state = SpecGroupRow::Computed;
    return row;
}

void SpecGroupRow_ReadOutputs(const API_Guid& element, const Spec::GroupSpec& group,
                              const GS::Array<Spec::SlotBinding>& outBindings, const Spec::ReadContext& context,
                              const FormatString& format, SpecGroupRow& row)
{
    GS::UniString outText;
    for (const Spec::SlotBinding& out : outBindings) {
        ParamValue value;
        if (!Spec::GetParamValue(context, element, out.key, value, group.index)) {
            AddMissing(row.missing_out, out.key, value, group, row);
            // Unlike a sum, a missing output leaves no placeholder. The row then has fewer plain
            // values than keys, which the slot check in SpecRowTable_Collect detects by count.
            continue;
        }
        outText += GS::UniString("@") + ParamValueToString(value, format);
        row.out_values.Push(value);
    }
    row.out_text = outText;
    row.outs_read = true;
    row.has_outs = !row.out_values.IsEmpty();
    row.complete = row.has_outs && row.has_sum && row.missing_out.IsEmpty() && row.missing_sum.IsEmpty();
}

SpecCollectResult SpecRowTable_Collect(SpecRowTable& table, const SpecGroupRow& row, const Spec::SpecRule& rule,
                                       Int32 plainCount, Int32 sumCount, SpecOutParamMap& outParam,
                                       SpecSkippedKeySet* skipped)
{
    // The row keeps the outputs of its first element. The merging row's outputs may not have been
    // read at all, so they must not be used here.
    if (Spec::Element* existing = table.GetPtr(row.key)) {
        existing->elements.Push(row.element);
        SpecRow_AddSums(existing->out, row);
        return SpecCollect_Merged;
    }
    // Before the acceptance test, so a rejected row can own its output text.
    if (!outParam.ContainsKey(row.out_text)) outParam.Add(row.out_text, row.key);

    Spec::Element element;
    SpecRow_FillSlots(element.out, rule, row);
    // Any missing sum rejects a new row, required or not. The key is noted as skipped, which tells
    // a refused row from one that never occurred.
    if (!row.missing_sum.IsEmpty() || !SpecOutputSlots_CheckOrder(element.out, plainCount, sumCount)) {
        if (skipped != nullptr) skipped->Add(row.key);
        return SpecCollect_Rejected;
    }
    element.guid_paramrawname = rule.guid_paramrawname;
    element.name_paramrawname = rule.name_paramrawname;
    element.rule_name_value = rule.rule_name_value;
    element.favorite_name = rule.favorite_name;
    element.elements.Push(row.element);
    element.placed_guid = APINULLGuid;
    table.Add(row.key, element);
    return SpecCollect_Added;
}

void SpecRow_FillSlots(GS::Array<Spec::OutputSlot>& slots, const Spec::SpecRule& rule, const SpecGroupRow& row)
{
    slots.Clear();
    // A group may have more values than the rule has names; the surplus slots get an empty name
    // instead of an index past the end.
    const auto nameAt = [](const GS::Array<GS::UniString>& names, UIndex i) {
        return i < names.GetSize() ? names[i] : GS::UniString();
    };
    for (UIndex i = 0; i < row.out_values.GetSize(); ++i)
        slots.Push(Spec::OutputSlot{nameAt(rule.out_paramrawname, i), row.out_values[i], false});
    for (UIndex i = 0; i < row.sum_values.GetSize(); ++i)
        slots.Push(Spec::OutputSlot{nameAt(rule.out_sum_paramrawname, i), row.sum_values[i], true});
}

void SpecRow_AddSums(GS::Array<Spec::OutputSlot>& slots, const SpecGroupRow& row)
{
    // The sum slots are found by counting back from the end. With 2 plain and 3 sum slots,
    // trailing is 3 and first is 5 - 3 = 2.
    UIndex trailing = 0;
    while (trailing < slots.GetSize() && slots[slots.GetSize() - 1 - trailing].is_sum) ++trailing;
    const UIndex first = slots.GetSize() - trailing;
    // The shorter side limits the loop, so neither array is read past its end.
    const UIndex count = trailing < row.sum_values.GetSize() ? trailing : row.sum_values.GetSize();
    for (UIndex j = 0; j < count; ++j) {
        ParamValue& slot = slots[first + j].value;
        const ParamValue& add = row.sum_values[j];
        // An invalid value on either side leaves the slot's sum as it was.
        if (!slot.isValid || !add.isValid) continue;
        slot.val = SumParamValueData(slot.val, add.val);
        // The joined texts stand for text sums only; a number's text is the sum itself.
        if (slot.val.type == API_PropertyIntegerValueType || slot.val.type == API_PropertyRealValueType)
            slot.val.uniStringValue = ParamValueToString(slot);
    }
}

// Must run once, after merging. Three elements of 0.3 at step 0.5 sum to 0.9 and round to 1.0;
// rounding them one by one would give 1.5.
void SpecRowTable_RoundSums(SpecRowTable& table, double step)
{
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(step > 0.0)) return;
    for (auto& entry : table) {
        for (Spec::OutputSlot& slot : entry.value.out) {
            if (!slot.is_sum || !slot.value.isValid || !slot.value.val.isNumeric) continue;
            RoundSlot(slot.value, step);
        }
    }
}

// The result grows with completeness: 0 for a row not computed, 1 with nothing usable read, 2 for
// a partial row, 3 when both counts match the rule and nothing is missing.
Int32 SpecGroupRow_Status(const SpecGroupRow& row, Int32 plainCount, Int32 sumCount)
{
    if (!row.computed) return 0;
    // Outputs stay unread when the key was already in the table, so the sums alone decide.
    if (!row.outs_read) return row.has_sum ? 2 : 1;
    if (row.out_values.IsEmpty() && row.missing_sum.GetSize() >= row.sum_values.GetSize()) return 1;
    const bool exact = row.out_values.GetSize() == static_cast<USize>(plainCount) &&
                       row.sum_values.GetSize() == static_cast<USize>(sumCount);
    // Missing sums are tested apart from the counts, because their placeholders make sum_values
    // look full.
    if (exact && row.missing_out.IsEmpty() && row.missing_sum.IsEmpty()) return 3;
    return 2;
}
