/*
 * Finds the value of one key for one element and index from data already collected in the read
 * context. List-data keys are expanded for the requested row in a temporary dictionary and, if
 * they carry a formula, evaluated there. Other keys return the element's read value, unless that
 * value is marked as coming from a material, in which case the text of the indexed layer replaces
 * it.
 */
#include "spec/SpecSlotValues.hpp"

#include "FormulaReader.hpp"
#include "Helpers.hpp"
#include "ListData.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"

namespace Spec {

namespace {

constexpr GSErrCode GeneralError = 0x81060001;

// Fills every representation from one layer text. "2.5" becomes numeric with 2.5 and true, "0"
// becomes numeric and false; text that is not a number gets 0 and is true when not empty.
void SetLayerTextValue(ParamValue& value, const GS::UniString& text)
{
    double number = 0.0;
    const bool numeric = UniStringToDouble(text, number);
    if (!numeric) number = 0.0;
    value.type = 3;
    value.val.type = 3;
    value.val.isNumeric = numeric;
    value.val.uniStringValue = text;
    value.val.doubleValue = number;
    value.val.rawDoubleValue = number;
    value.val.intValue = DoubleToInt32(number, "Spec::GetParamValue", "intValue материала слоя ", text);
    value.val.boolValue = numeric ? !nearly_equal(number, 0.0) : !text.IsEmpty();
    value.isValid = true;
}

bool GetPlainOrLayerValue(const ReadContext& context, const API_Guid& elemGuid, const GS::UniString& rawKey,
                          ParamValue& value, Int32 index)
{
    if (!GetParamValueForElement(elemGuid, rawKey, context.params, value)) {
        // The unread request still tells how its key was marked (a GDL array slice, say).
        if (const ParamDict* dict = context.params.GetPtr(elemGuid)) {
            if (const ParamValue* request = dict->GetPtr(rawKey)) value = *request;
        }
        // The copied request may bring its own validity flag, so it is cleared after the copy.
        value.isValid = false;
        return false;
    }
    if (!value.fromMaterial) return true;

    // The read above succeeded, but what it gave is not the layer's text; validity is withdrawn so
    // that the early returns below do not pass it on as a result.
    value.isValid = false;
    if (index < 0) return false;
    const ParamCompositeTable* table = context.composites.GetPtr(elemGuid);
    if (table == nullptr) return false;
    const ParamComposite* composite = table->GetPtr(rawKey);
    if (composite == nullptr || composite->layers.IsEmpty()) return false;

    const Int32 count = static_cast<Int32>(composite->layers.GetSize());
    // Rows past the last layer still succeed with an empty text: with 3 layers, index 2 gives the
    // last one and index 3 an empty value.
    if (index >= count) {
        SetEmptyTextValue(value);
        return true;
    }
    if (count >= MaxLayersCritical)
        report_error("Spec err", GS::UniString::Printf("Max layers over critical - %d", count), GeneralError, elemGuid);
    SetLayerTextValue(value, composite->layers[index].text);
    return true;
}

bool GetListDataValue(const ReadContext& context, const API_Guid& elemGuid, const GS::UniString& rawKey,
                      ParamValue& value, Int32 index)
{
    if (index < 0) return false;
    const ParamDict* elementDict = context.params.GetPtr(elemGuid);
    if (elementDict == nullptr) return false;
    const ParamValue* read = elementDict->GetPtr(rawKey);
    if (read == nullptr) return false;

    // Expansion and evaluation work on a private dictionary, so the values of one row do not leak
    // into the element's stored ones or into the next row.
    ParamDict rowDict;
    rowDict.Add(rawKey, *read);
    GS::UniString formula = read->val.uniStringValue;
    AddParamsFromText(GetValueContext(), formula, rowDict);
    for (auto& entry : rowDict) {
        // Keys from list data are left for the row expansion; the formula's other keys take the
        // element's own value, if it was read successfully.
        if (entry.value.fromListData) continue;
        const ParamValue* own = elementDict->GetPtr(entry.key);
        if (own != nullptr && own->isValid) entry.value = *own;
    }
    // A list-data key written without a formula names its own field: it expands by its key, and
    // there is nothing to evaluate afterwards.
    const bool hasFormula = read->val.hasFormula;
    bool expanded = ListData_ExpandRows(elemGuid, index, context.listData, hasFormula ? formula : rawKey, rowDict);
    // Evaluation needs the row's values in place, so it runs only after a successful expansion.
    // Failure of either step ends in the empty text value below.
    if (expanded && hasFormula) expanded = ParamHelpers::ReadFormula(rowDict, true);
    if (!expanded) {
        SetEmptyTextValue(value);
        return true;
    }
    const ParamValue* result = rowDict.GetPtr(rawKey);
    if (result == nullptr) return false;
    value = *result;
    return value.isValid;
}

}  // namespace

void SetEmptyTextValue(ParamValue& value)
{
    value.type = 3;
    value.val.type = 3;
    value.val.uniStringValue.Clear();
    value.val.intValue = 0;
    value.val.doubleValue = 0.0;
    value.val.rawDoubleValue = 0.0;
    value.val.boolValue = false;
    value.val.isNumeric = false;
    value.isValid = true;
}

// The layer case cannot be told from the key here; it shows only in the value read, so layer keys
// take the same path as plain ones.
bool GetParamValue(const ReadContext& context, const API_Guid& elemGuid, const GS::UniString& rawKey,
                   ParamValue& value, Int32 index)
{
    value.isValid = false;
    if (IsListDataKey(rawKey)) return GetListDataValue(context, elemGuid, rawKey, value, index);
    return GetPlainOrLayerValue(context, elemGuid, rawKey, value, index);
}

}  // namespace Spec
