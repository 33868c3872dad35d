/*
 * Gives value records their common behaviour: access to the host records behind them, comparison,
 * addition and naming. SetDefinition and SetProperty put a host record behind a shared pointer,
 * and the accessors read it back with an empty record as fallback, so callers need no null test.
 * Naming goes through PropertyFullName, which first handles reserved and built-in properties and
 * then the group table; SetRawNameFromPropertyDefinition builds keys from its result.
 */
#include "ParamValue.hpp"

#include <cmath>

#include "API/ErrorCodes.hpp"
#include "Definitions.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "ValueContext.hpp"

namespace {

// Created on the first call and kept until the program ends, so a returned reference does not
// dangle.
const API_PropertyDefinition& EmptyDefinition()
{
    static const API_PropertyDefinition empty;
    return empty;
}

const API_Property& EmptyProperty()
{
    static const API_Property empty;
    return empty;
}

const GS::UniString CorrectionFlagKey = "{@property:sync_correct_flag}";
const GS::UniString MarkThickness = "quill_mark_th";
const GS::UniString MarkUnits = "quill_mark_units";
const GS::UniString MarkKzap = "quill_mark_kzap";
// The first letter is left out so that both "Sync_name" and "sync_name" match.
const GS::UniString SyncNameInName = "ync_name";

// The unrounded number counts unless the format asks for the rounded one; a raw number that
// is nearly 0 was never really set.
double ComparedNumber(const ParamValueData& v)
{
    // With a raw 1.234 shown as 1.2, the comparison uses 1.234, or 1.2 if the format asks for
    // rounding.
    if (!v.formatstring.useRounded && v.hasRawDouble && !nearly_equal(v.rawDoubleValue, 0.0))
        return v.rawDoubleValue;
    return v.doubleValue;
}

}  // namespace

const API_PropertyDefinition& DefinitionOf(const ParamValue& value)
{
    // The reference points into the shared record, so it holds only as long as some value still
    // keeps that record.
    return value.definition ? *value.definition : EmptyDefinition();
}

const API_Property& PropertyOf(const ParamValue& value)
{
    return value.property ? *value.property : EmptyProperty();
}

const API_Guid& DefinitionGuid(const ParamValue& value)
{
    return DefinitionOf(value).guid;
}

void SetDefinition(ParamValue& value, const API_PropertyDefinition& definition)
{
    // The definition is copied once here and then shared by copies of the value. A property set
    // earlier stays in place.
    value.definition = std::make_shared<const API_PropertyDefinition>(definition);
}

void SetProperty(ParamValue& value, API_Property property)
{
    auto shared = std::make_shared<const API_Property>(std::move(property));
    // The definition pointer shares ownership with the whole property, so the definition inside it
    // is not copied and stays alive even if value.property is later replaced. It has to be made
    // before shared is moved from in the next step.
    value.definition = DefinitionRef(shared, &shared->definition);
    value.property = std::move(shared);
}

bool operator==(const ParamValue& a, const ParamValue& b)
{
    if (!a.isValid || !b.isValid) return false;
    // Only the type of b selects the field; a is read from the same field whatever its own type,
    // so a's field must have been filled by conversion.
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
                // The number is in metres, so the decimals of the shown unit are shifted: one
                // decimal in millimetres, factor 1000, gives 1 + 3 = 4 digits, and 1.23456 is
                // compared as 1.2346.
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

// As the plain negation, this is true whenever either side is invalid, even for a value compared
// with itself.
bool operator!=(const ParamValue& a, const ParamValue& b) { return !(a == b); }

ParamValueData SumParamValueData(const ParamValueData& a, const ParamValueData& b)
{
    ParamValueData sum = a;
    // The raw sum counts only if both parts had a raw number; otherwise comparisons use the sum of
    // the rounded ones.
    sum.hasRawDouble = a.hasRawDouble && b.hasRawDouble;
    sum.doubleValue = a.doubleValue + b.doubleValue;
    // A missing raw number is replaced by the rounded one: raw 1.24 plus a plain 2.0 stores 3.24
    // as the raw sum, with hasRawDouble false.
    const double rawA = a.hasRawDouble ? a.rawDoubleValue : a.doubleValue;
    const double rawB = b.hasRawDouble ? b.rawDoubleValue : b.doubleValue;
    sum.rawDoubleValue = rawA + rawB;
    // The separator is added even when one of the texts is empty.
    sum.uniStringValue = a.uniStringValue + Text::Semicolon + b.uniStringValue;
    sum.intValue = static_cast<Int32>(static_cast<Int64>(a.intValue) + b.intValue);  // wraps, never UB
    return sum;
}

void SetRawNameFromPropertyDefinition(const ValueContext& context, ParamValue& pvalue,
                                      const API_PropertyDefinition& definition)
{
    // The full name is worked out only when something is missing; a key or name already present is
    // kept at this step.
    if (pvalue.rawName.IsEmpty() || pvalue.name.IsEmpty()) {
        GS::UniString fullName;
        PropertyFullName(context.propertyGroups, definition, fullName);
        if (pvalue.name.IsEmpty()) pvalue.name = fullName;
        if (pvalue.rawName.IsEmpty())
            pvalue.rawName = ParamPrefix::Property + fullName.ToLowerCase() + Text::CloseBrace;
    }
    // This marker in the description overrides any key, including one the caller had set; the name
    // stays.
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
    // The first word found in the description decides, and the rest are not tried.
    for (const auto& m : marks) {
        if (!description.Contains(m.word)) continue;
        const UIndex close = pvalue.rawName.FindFirst(Char::CloseBrace, mark);
        // In "{@property:x", character 3, "12}" the mark is at 12 and the brace at 15, so 15 - 12
        // - 1 = 2 characters, the index "12", move to the new key. Without a closing brace the
        // rest of the key is taken.
        const USize length = (close == GS::MaxUIndex ? pvalue.rawName.GetLength() : close) - mark - 1;
        const GS::UniString material = pvalue.rawName.GetSubstring(mark + 1, length);
        pvalue.rawName = Text::OpenBrace + m.key + GS::UniString(1, GS::UniChar(3)) + material + Text::CloseBrace;
        pvalue.name = m.word;
        // Compares addresses, not texts: the table holds references, so this is true for the
        // thickness row only.
        if (&m.key == &PropertyKey::BuildingMaterialTh)
            pvalue.val.formatstring = ParseFormatString(context, FormatText::OneDecimalMm);
        return;
    }
}

GS::UniString BuiltInPropertyName(const API_Guid& definitionGuid)
{
    struct BuiltIn {
        API_Guid guid;
        GS::UniString name;
    };
    // Built once, on the first call. Properties are matched by GUID, so the result does not depend
    // on the name the host gives them.
    static const BuiltIn table[] = {
        {APIGuidFromString("2E906CCE-9A42-4E49-AE45-193D0D709CC4"),
         "BuildingMaterialProperties/Building Material CutFill"},
        {APIGuidFromString("FAF74D9D-3CD4-4A03-9840-A39DB757DB1C"),
         "BuildingMaterialProperties/Building Material Density"},
        {APIGuidFromString("68947382-7220-449A-AE47-F6F8CB47DE49"),
         "BuildingMaterialProperties/Building Material Description"},
        {APIGuidFromString("902756A0-71D1-402B-B639-640BA5837A95"),
         "BuildingMaterialProperties/Building Material ID"},
        {APIGuidFromString("A01BCC22-D1FC-4CD8-AD34-95BBE73BDD5E"),
         "BuildingMaterialProperties/Building Material Manufacturer"},
        {APIGuidFromString("294C063C-98D8-42B5-B2C1-C27DE7CAB756"),
         "BuildingMaterialProperties/Building Material Thermal Conductivity"},
        {APIGuidFromString("F99C8A52-810A-4D01-A33A-AB5FDBA43A20"),
         "BuildingMaterialProperties/Building Material Heat Capacity"},
        {APIGuidFromString("A936C5CB-5126-4135-BD87-D2A46AEF5A07"),
         "BuildingMaterialProperties/Building Material Name"},
    };
    if (definitionGuid == APINULLGuid) return {};
    for (const BuiltIn& entry : table)
        if (entry.guid == definitionGuid) return entry.name;
    return {};
}

// Mirrors the order of cases in PropertyFullName; a new special name there needs its counterpart
// here. It does not check that the group is known.
bool IsNamedByGroup(const API_PropertyDefinition& definition)
{
    return definition.groupGuid != APINULLGuid && !definition.name.Contains(SyncNameInName) &&
           BuiltInPropertyName(definition.guid).IsEmpty();
}

GSErrCode PropertyFullName(const GS::HashTable<API_Guid, API_PropertyGroup>& groups,
                           const API_PropertyDefinition& definition, GS::UniString& fullName)
{
    // The only failure code, and the caller's text keeps its old content.
    if (definition.groupGuid == APINULLGuid) return APIERR_BADID;
    if (definition.name.Contains(SyncNameInName)) {
        fullName = definition.name;
        return NoError;
    }
    const GS::UniString builtIn = BuiltInPropertyName(definition.guid);
    if (!builtIn.IsEmpty()) {
        fullName = builtIn;
        // The fixed name replaces the definition's own, but a part starting with character 3 is
        // carried over so that values of different materials keep different names.
        const UIndex sub = definition.name.FindFirst(GS::UniChar(3));
        if (sub != GS::MaxUIndex) fullName += definition.name.GetSubstring(sub, definition.name.GetLength() - sub);
        return NoError;
    }
    if (const API_PropertyGroup* group = groups.GetPtr(definition.groupGuid)) {
        fullName = group->name + "/" + definition.name;
        return NoError;
    }
    report_error("GetPropertyFullName", "ACAPI_Property_GetPropertyGroup err " + definition.name, NoError,
                 APINULLGuid);
    // Cleared so that an old name is not mistaken for the result. Since the code returned is still
    // NoError, callers have to test for an empty text.
    fullName.Clear();
    return NoError;
}
