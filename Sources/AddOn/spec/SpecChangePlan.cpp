/*
 * Sorts a rule's placed elements into kept, rewritten and deleted ones by comparing them with
 * freshly calculated rows. The output values read from a placed element form a text key, which
 * leads through outParam to a row key and from there to a row in createTable. A matched row leaves
 * that table, so what remains afterwards is what still has to be created. Nothing is written to
 * the elements here; the plan is only the changed tables and the delete list.
 */
#include "spec/SpecChangePlan.hpp"

#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "Reporter.hpp"
#include "spec/SpecSlotValues.hpp"

namespace {

void Report(const GS::UniString& text) { report_error("Spec", text, NoError, APINULLGuid); }

// Old and new texts of a difference line: texts as they are, numbers in the placed element's format.
void DiffTexts(const ParamValue& placed, const ParamValue& computed, GS::UniString& oldText, GS::UniString& newText)
{
    if (placed.val.type == API_PropertyStringValueType) {
        oldText = placed.val.uniStringValue;
        newText = computed.val.uniStringValue;
        return;
    }
    oldText = NumToString(placed.val.doubleValue, placed.val.formatstring);
    newText = NumToString(computed.val.doubleValue, placed.val.formatstring);
}

// An unreadable parameter already counts as a difference, yet the comparison still runs and may
// report a second line.
bool SlotDiffers(const API_Guid& placedGuid, const Spec::OutputSlot& slot, const Spec::ReadContext& read)
{
    ParamValue placed;
    bool changed = false;
    if (!Spec::GetParamValue(read, placedGuid, slot.name, placed, 0)) {
        Report("Param not valid: " + slot.name);
        changed = true;
    }
    ParamValue computed = slot.value;
    // The placed format must be copied before the conversion, because the calculated value is
    // converted by the format string it carries.
    computed.val.formatstring = placed.val.formatstring;
    ConvertByFormatString(computed);
    // The placed element holds what its format shows, so the calculated value counts as shown too.
    computed.val.rawDoubleValue = computed.val.doubleValue;
    if (computed != placed) {
        GS::UniString oldText;
        GS::UniString newText;
        DiffTexts(placed, computed, oldText, newText);
        if (slot.is_sum)
            Report("Sum diff: " + slot.name + " old " + oldText + " <=> " + newText);
        else
            Report("Param diff: " + slot.name + " old " + oldText + " <=> " + newText + " new");
        changed = true;
    }
    return changed;
}

// Compares source GUIDs as a set, so their stored order does not matter: stored "A;B" matches a
// row from B and A, while a row from A, B and C differs by size, 2 against 3.
bool SourcesDiffer(const API_Guid& placedGuid, const Spec::SpecRule& rule, const Spec::Element& row,
                   const Spec::ReadContext& read)
{
    ParamValue stored;
    bool changed = false;
    if (!Spec::GetParamValue(read, placedGuid, rule.guid_paramrawname, stored, 0)) {
        Report("Param not valid: " + rule.guid_paramrawname);
        changed = true;
    }
    GS::Array<GS::UniString> parts;
    SplitText(stored.val.uniStringValue, ";", parts, false);
    GS::HashSet<API_Guid> storedSet;
    for (GS::UniString part : parts) {
        part.Trim();
        const API_Guid guid = APIGuidFromString(part);
        // An entry that gives the null GUID marks the element as changed even when the remaining
        // GUIDs match the row.
        if (guid == APINULLGuid)
            changed = true;
        else
            storedSet.Add(guid);
    }
    if (storedSet.GetSize() != row.elements.GetSize()) return true;
    for (const API_Guid& source : row.elements)
        if (!storedSet.Contains(source)) return true;
    return changed;
}

}  // namespace

void SpecRule_BuildChangePlan(const Spec::SpecRule& rule, const Spec::ReadContext& read, const FormatString& format,
                              const GS::HashTable<GS::UniString, GS::UniString>& outParam,
                              const GS::HashSet<GS::UniString>& skipped, SpecRowTable& createTable,
                              SpecRowTable& modifyTable, GS::Array<API_Guid>& deleteList)
{
    for (const API_Guid& placedGuid : rule.existing_elements) {
        GS::UniString keyOut;
        bool hasUnic = true;
        // The values Wall and 3 give the key "@Wall@3"; the keys of outParam must be built in the
        // same form and order. An unreadable value does not end the loop, so the report shows the
        // key for all outputs.
        for (const GS::UniString& name : rule.out_paramrawname) {
            ParamValue value;
            if (!Spec::GetParamValue(read, placedGuid, name, value, 0)) hasUnic = false;
            keyOut += "@" + ParamValueToString(value, format);
        }
        if (!hasUnic) {
            Report("!hasunic " + keyOut);
            deleteList.Push(placedGuid);
            continue;
        }
        const GS::UniString* key = outParam.GetPtr(keyOut);
        if (key == nullptr) {
            Report("out_param.ContainsKey (key_out) " + keyOut);
            deleteList.Push(placedGuid);
            continue;
        }
        const Spec::Element* found = createTable.GetPtr(*key);
        if (found == nullptr) {
            // Membership in skipped only changes the message; the element is deleted either way.
            Report((skipped.Contains(*key) ? "!elements.ContainsKey (key), row rejected by calc "
                                           : "!elements.ContainsKey (key) ") +
                   keyOut);
            deleteList.Push(placedGuid);
            continue;
        }
        // Works on a copy, since the table entry is deleted below while the row may move to
        // modifyTable.
        Spec::Element row = *found;
        bool changed = false;
        // Every check runs, so that each difference is reported.
        for (const bool sums : {false, true})
            for (const Spec::OutputSlot& slot : row.out)
                if (slot.is_sum == sums && SlotDiffers(placedGuid, slot, read)) changed = true;
        if (!rule.guid_paramrawname.IsEmpty() && SourcesDiffer(placedGuid, rule, row, read)) changed = true;
        const GS::UniString rowKey = *key;
        if (changed) {
            row.placed_guid = placedGuid;
            modifyTable.Put(rowKey, row);
        }
        // The row is taken out whether or not it changed, otherwise it would be created a second
        // time. It also means that of two placed elements with the same key the first keeps the
        // row and the second goes to deleteList.
        createTable.Delete(rowKey);
    }
}
