#include "ParamValue.hpp"

#include <cmath>

#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "PropertyCache.hpp"

namespace {

const GS::UniString CorrectionFlagKey = "{@property:sync_correct_flag}";
const GS::UniString MarkThickness = "quill_mark_th";
const GS::UniString MarkUnits = "quill_mark_units";
const GS::UniString MarkKzap = "quill_mark_kzap";

// The unrounded number counts unless the format asks for the rounded one; a raw number that
// is nearly 0 was never really set.
double ComparedNumber(const ParamValueData& v)
{
    if (!v.formatstring.useRounded && v.hasRawDouble && !nearly_equal(v.rawDoubleValue, 0.0))
        return v.rawDoubleValue;
    return v.doubleValue;
}

}  // namespace

bool operator==(const ParamValue& a, const ParamValue& b)
{
    if (!a.isValid || !b.isValid) return false;
    switch (b.val.type) {
        case API_PropertyIntegerValueType:
            return a.val.intValue == b.val.intValue;
        case API_PropertyRealValueType: {
            double left = ComparedNumber(a.val);
            const double right = ComparedNumber(b.val);
            if (a.val.type == API_PropertyStringValueType && a.val.isNumeric) {
                // A number read from a text is only as precise as the format it is shown in.
                const FormatString& f = a.val.formatstring;
                int digits = f.decimals;
                if (f.factor != 1.0) digits += static_cast<int>(std::log10(f.factor));
                left = round_to_digits(left, digits);
            }
            return nearly_equal(left, right);
        }
        case API_PropertyStringValueType:
            return a.val.uniStringValue == b.val.uniStringValue;
        case API_PropertyBooleanValueType:
            return a.val.boolValue == b.val.boolValue;
        case API_PropertyGuidValueType:
            return a.val.guidValue == b.val.guidValue;
        default:
            return false;
    }
}

bool operator!=(const ParamValue& a, const ParamValue& b) { return !(a == b); }

ParamValueData SumParamValueData(const ParamValueData& a, const ParamValueData& b)
{
    ParamValueData sum = a;
    sum.hasRawDouble = a.hasRawDouble && b.hasRawDouble;
    sum.doubleValue = a.doubleValue + b.doubleValue;
    const double rawA = a.hasRawDouble ? a.rawDoubleValue : a.doubleValue;
    const double rawB = b.hasRawDouble ? b.rawDoubleValue : b.doubleValue;
    sum.rawDoubleValue = rawA + rawB;
    sum.uniStringValue = a.uniStringValue + Text::Semicolon + b.uniStringValue;
    sum.intValue = static_cast<Int32>(static_cast<Int64>(a.intValue) + b.intValue);  // wraps, never UB
    return sum;
}

void SetRawNameFromPropertyDefinition(ParamValue& pvalue, const API_PropertyDefinition& definition)
{
    if (pvalue.rawName.IsEmpty() || pvalue.name.IsEmpty()) {
        GS::UniString fullName;
        GetPropertyFullName(definition, fullName);
        if (pvalue.name.IsEmpty()) pvalue.name = fullName;
        if (pvalue.rawName.IsEmpty())
            pvalue.rawName = ParamPrefix::Property + fullName.ToLowerCase() + Text::CloseBrace;
    }
    if (definition.description.Contains(FlagName::SyncCorrect)) {
        pvalue.rawName = CorrectionFlagKey;
        return;
    }
    // A per-material key of the add-on's own building-material properties keeps its material.
    const UIndex mark = pvalue.rawName.FindFirst(GS::UniChar(3));
    if (mark == GS::MaxUIndex) return;
    const GS::UniString description = definition.description.ToLowerCase();
    const struct {
        const GS::UniString& word;
        const GS::UniString& key;
    } marks[] = {
        {MarkThickness, PropertyKey::BuildingMaterialTh},
        {MarkUnits, PropertyKey::BuildingMaterialUnits},
        {MarkKzap, PropertyKey::BuildingMaterialKzap},
    };
    for (const auto& m : marks) {
        if (!description.Contains(m.word)) continue;
        const UIndex close = pvalue.rawName.FindFirst(Char::CloseBrace, mark);
        const USize length = (close == GS::MaxUIndex ? pvalue.rawName.GetLength() : close) - mark - 1;
        const GS::UniString material = pvalue.rawName.GetSubstring(mark + 1, length);
        pvalue.rawName = Text::OpenBrace + m.key + GS::UniString(1, GS::UniChar(3)) + material + Text::CloseBrace;
        pvalue.name = m.word;
        if (&m.key == &PropertyKey::BuildingMaterialTh)
            pvalue.val.formatstring = ParseFormatString(FormatText::OneDecimalMm);
        return;
    }
}
