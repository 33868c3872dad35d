// IFC values and host properties into ParamValue records, and ParamValue records back into
// host properties.
#include "ParamConvertHost.hpp"

#include <cmath>
#include <utility>

#include "Definitions.hpp"
#include "EscapeCodes.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ValueContext.hpp"

namespace {

// ConvertPropertyContent compares the host's text with this literally to recognise a default
// without a value.
const GS::UniString UndefinedValueText = "@Undefined Value@";
// The complete key with its braces, because ConvertPropertyContent compares it with the whole
// rawName.
const GS::UniString ThicknessKey = "{" + PropertyKey::BuildingMaterialTh + "}";
const GS::UniString ConvertFunction = "ConvertToParamValue";
const GS::UniString RoundedPropertyText = "свойство после округления";

// This spelling is looked up in the lower-cased description, whereas ClassTarget splits the
// description as it was written.
const GS::UniString ClassTargetLower = "to{class:";
const GS::UniString ClassTarget = "to{Class";
// Without a closing brace, so that a key with something after the name, such as a number, is found
// too.
const GS::UniString SyncNameKeyStart = "{" + PropertyKey::SyncName;
const GS::UniString SyncNameKey = "{@property:sync_name0}";
const GS::UniString SyncNameName = "Sync_name0";
const GS::UniString BuildingMaterialWord = "buildingmaterial";
const GS::UniString ComponentWord = "component";
const GS::UniString BuildingMaterialDescription = "{@property:buildingmaterialproperties}";
// The other marks begin with this word, so a description without it needs no further search.
const GS::UniString MarkWord = "quill_mark";
const GS::UniString MarkThickness = "quill_mark_th";
const GS::UniString MarkUnits = "quill_mark_units";
const GS::UniString MarkLayer = "quill_mark_layer_";
const GS::UniString MarkKzap = "quill_mark_kzap";

// A text read as a number when it is one, else 1 for a non-empty text and 0 for an empty one.
void ReadTextNumber(ParamValueData& v, const GS::UniString& text, const char* funcName, const char* description)
{
    // Fills number, integer and isNumeric. The callers set boolValue themselves and copy
    // doubleValue into rawDoubleValue afterwards, so their copy must follow this call.
    double number = 0.0;
    if (UniStringToDouble(text, number)) {
        v.doubleValue = number;
        v.intValue = DoubleToInt32Ceil(number, funcName, description, text);
        v.isNumeric = true;
        return;
    }
    v.doubleValue = text.IsEmpty() ? 0.0 : 1.0;
    v.intValue = text.IsEmpty() ? 0 : 1;
}

// ---- the host's property records ----

API_Variant GuidVariant(const API_Guid& guid)
{
    // Enumeration values are stored in a property by the guid of their key, which this wraps with
    // the matching type.
    API_Variant variant;
    variant.type = API_PropertyGuidValueType;
    variant.guidValue = guid;
    return variant;
}

// The result points into the definition's own array and is valid only while that array stays
// unchanged. It is nullptr when no possible value has the key.
const API_SingleEnumerationVariant* FindEnumByKey(const API_PropertyDefinition& definition, const API_Guid& key)
{
    for (const API_SingleEnumerationVariant& possible : definition.possibleEnumValues)
        if (possible.keyVariant.guidValue == key) return &possible;
    return nullptr;
}

// The primitive a value stands for: the single value, the display value of the (first) chosen
// enumeration value, or the first list item.
API_Variant PrimaryVariant(const API_PropertyDefinition& definition, const API_PropertyValue& value)
{
    switch (definition.collectionType) {
        case API_PropertySingleCollectionType:
            return value.singleVariant.variant;
        case API_PropertySingleChoiceEnumerationCollectionType:
            // The property stores the key, so the text or number to show has to be looked up in
            // the definition.
            if (const API_SingleEnumerationVariant* chosen =
                    FindEnumByKey(definition, value.singleVariant.variant.guidValue))
                return chosen->displayVariant;
            // If the definition does not list the key, the display value stored next to it is
            // used.
            return value.singleEnumVariant.displayVariant;
        case API_PropertyListCollectionType:
            // An empty list, like a multiple choice without a match below, yields a
            // default-constructed variant.
            if (!value.listVariant.variants.IsEmpty()) return value.listVariant.variants[0];
            return {};
        case API_PropertyMultipleChoiceEnumerationCollectionType:
            // The outer loop runs over the definition, so its order decides and not the order of
            // the chosen keys: with possible values A, B, C and the keys of C and A chosen, A is
            // returned.
            for (const API_SingleEnumerationVariant& possible : definition.possibleEnumValues)
                for (const API_Variant& key : value.listVariant.variants)
                    if (key.guidValue == possible.keyVariant.guidValue) return possible.displayVariant;
            return {};
        default:
            return {};
    }
}

// Equal in the member of the given type; reals tolerantly.
bool SameVariant(const API_Variant& a, const API_Variant& b, API_VariantType type)
{
    // The type comes from the caller, and the type members of the two variants are not compared.
    // Under a type not listed here, two variants never count as equal.
    switch (type) {
        case API_PropertyIntegerValueType: return a.intValue == b.intValue;
        case API_PropertyRealValueType: return nearly_equal(a.doubleValue, b.doubleValue);
        case API_PropertyStringValueType: return a.uniStringValue == b.uniStringValue;
        case API_PropertyBooleanValueType: return a.boolValue == b.boolValue;
        case API_PropertyGuidValueType: return a.guidValue == b.guidValue;
        default: return false;
    }
}

// Position matters: 1, 2 and 2, 1 are different lists. Multiple choices use SameKeySet instead.
bool SameVariants(const GS::Array<API_Variant>& a, const GS::Array<API_Variant>& b, API_VariantType type)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (UIndex i = 0; i < a.GetSize(); ++i)
        if (!SameVariant(a[i], b[i], type)) return false;
    return true;
}

bool ContainsKey(const GS::Array<API_Variant>& keys, const API_Guid& key)
{
    for (const API_Variant& k : keys)
        if (k.guidValue == key) return true;
    return false;
}

// Ignores order. Checking one direction is enough when the sizes are equal and a holds no key
// twice, which WriteNewValue ensures by dropping duplicates before it calls this.
bool SameKeySet(const GS::Array<API_Variant>& a, const GS::Array<API_Variant>& b)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (const API_Variant& key : a)
        if (!ContainsKey(b, key.guidValue)) return false;
    return true;
}

// The value to write as one primitive of the definition's type; false for a type that
// cannot be written.
bool MakeVariant(const ParamValue& pvalue, const API_PropertyDefinition& definition, API_Variant& variant)
{
    const ParamValueData& v = pvalue.val;
    variant = API_Variant();
    // The definition decides the type, not the value: an integer written to a text property
    // becomes text.
    variant.type = definition.valueType;
    switch (definition.valueType) {
        case API_PropertyIntegerValueType:
            variant.intValue = v.intValue;
            return true;
        case API_PropertyRealValueType: {
            // Takes the unrounded number when the format asks for it, otherwise the one a format
            // may have rounded.
            double number = (v.formatstring.writeRaw && v.hasRawDouble) ? v.rawDoubleValue : v.doubleValue;
            // Angles are held in degrees in ParamValue and in radians in the host, so this
            // reverses the step in ConvertPropertyContent: 90 becomes about 1.5708.
            if (definition.measureType == API_PropertyAngleMeasureType) number = number * Pi / 180.0;
            variant.doubleValue = number;
            return true;
        }
        case API_PropertyStringValueType: {
            // The formatted text is written, so the value's own format decides how a number looks
            // in a text property.
            GS::UniString text = ParamValueToString(pvalue);
            ReplaceBackslashN(text, true);
            variant.uniStringValue = text;
            return true;
        }
        case API_PropertyBooleanValueType:
            variant.boolValue = v.boolValue;
            return true;
        default:
            return false;
    }
}

// The items of a list or multiple choice: a text splits at ";"; numbers and booleans are
// read from its parts. Any other value is one item.
bool MakeVariantList(const ParamValue& pvalue, const API_PropertyDefinition& definition,
                     GS::Array<API_Variant>& variants)
{
    API_Variant whole;
    // Besides giving the single item, this rejects a value type that cannot be written before any
    // text is split.
    if (!MakeVariant(pvalue, definition, whole)) return false;
    // Either side being text is enough: a text such as "1;2" can fill a list of integers, and a
    // number written to a list of texts goes through its formatted text.
    const bool fromText = definition.valueType == API_PropertyStringValueType ||
                          pvalue.val.type == API_PropertyStringValueType;
    if (!fromText) {
        variants.Push(whole);
        return true;
    }
    GS::UniString text = ParamValueToString(pvalue);
    ReplaceBackslashN(text, true);
    GS::Array<GS::UniString> parts;
    SplitText(text, Text::Semicolon, parts, true);
    for (const GS::UniString& part : parts) {
        API_Variant item;
        item.type = definition.valueType;
        if (definition.valueType == API_PropertyStringValueType) {
            item.uniStringValue = part;
        } else {
            double number = 0.0;
            // One unreadable part rejects the list: "1;2;x" fails even though two items have
            // already been pushed. The callers pass a local array and drop it on failure.
            if (!UniStringToDouble(part, number)) return false;
            // Integer, real and flag are all filled, so whichever member the definition's type
            // selects is set.
            item.intValue = DoubleToInt32Ceil(number, "ConvertToProperty", "элемент списка " + part);
            item.doubleValue = number;
            if (definition.measureType == API_PropertyAngleMeasureType) item.doubleValue = number * Pi / 180.0;
            item.boolValue = IsNonZero(number);
        }
        variants.Push(item);
    }
    return true;
}

const API_SingleEnumerationVariant* FindEnumByDisplay(const API_PropertyDefinition& definition,
                                                      const API_Variant& display)
{
    // Matches by the display value's own type, so reals are compared tolerantly. The first match
    // wins, and the pointer leads into the definition.
    for (const API_SingleEnumerationVariant& possible : definition.possibleEnumValues)
        if (SameVariant(possible.displayVariant, display, possible.displayVariant.type)) return &possible;
    return nullptr;
}

// Writes the new value into value when it differs from current (or must be written anyway);
// false when nothing was written.
bool WriteNewValue(const ParamValue& pvalue, const API_PropertyDefinition& definition,
                   const API_PropertyValue& current, bool writeAnyway, API_PropertyValue& value)
{
    // In every branch the new value is built and compared in locals first, so a false result
    // leaves value untouched.
    const API_VariantType type = definition.valueType;
    switch (definition.collectionType) {
        case API_PropertySingleChoiceEnumerationCollectionType: {
            API_Variant display;
            if (!MakeVariant(pvalue, definition, display)) return false;
            const API_SingleEnumerationVariant* chosen = FindEnumByDisplay(definition, display);
            // A value the definition does not offer is refused; no new choice is added.
            if (chosen == nullptr) return false;
            // The stored variant must hold a guid to count as the same choice; the guid member of
            // any other type says nothing about the choice.
            const API_Variant& currentKey = current.singleVariant.variant;
            const bool same =
                currentKey.type == API_PropertyGuidValueType && currentKey.guidValue == chosen->keyVariant.guidValue;
            if (same && !writeAnyway) return false;
            value.singleVariant.variant = GuidVariant(chosen->keyVariant.guidValue);
            // The key and the full choice are stored together, because PrimaryVariant falls back
            // on the latter when it cannot find the key.
            value.singleEnumVariant = *chosen;
            return true;
        }
        case API_PropertyMultipleChoiceEnumerationCollectionType: {
            GS::Array<API_Variant> displays;
            if (!MakeVariantList(pvalue, definition, displays)) return false;
            GS::Array<API_Variant> keys;
            GS::Array<API_SingleEnumerationVariant> chosen;
            for (const API_Variant& display : displays) {
                const API_SingleEnumerationVariant* found = FindEnumByDisplay(definition, display);
                // A single unknown item refuses the whole choice, so no partial selection is
                // written.
                if (found == nullptr) return false;
                // Drops repeated items: "a;b;a" gives two keys. SameKeySet depends on this.
                if (ContainsKey(keys, found->keyVariant.guidValue)) continue;
                keys.Push(GuidVariant(found->keyVariant.guidValue));
                chosen.Push(*found);
            }
            if (SameKeySet(keys, current.listVariant.variants) && !writeAnyway) return false;
            value.listVariant.variants = keys;
            value.multipleEnumVariant.variants = chosen;
            return true;
        }
        case API_PropertyListCollectionType: {
            GS::Array<API_Variant> items;
            if (!MakeVariantList(pvalue, definition, items)) return false;
            // Order and number of items count here, so a list whose items were only rearranged is
            // written.
            if (SameVariants(items, current.listVariant.variants, type) && !writeAnyway) return false;
            value.listVariant.variants = items;
            return true;
        }
        default: {
            API_Variant item;
            if (!MakeVariant(pvalue, definition, item)) return false;
            if (SameVariant(item, current.singleVariant.variant, type) && !writeAnyway) return false;
            value.singleVariant.variant = item;
            return true;
        }
    }
}

// A single value that had no type takes its definition's.
void GiveSingleValueType(API_Property& property)
{
    // Fills in just an undefined type, and just for a single value, whose variant holds the value
    // itself; an enumeration's variant holds a key guid, for which the definition's type would be
    // wrong.
    API_Variant& variant = property.value.singleVariant.variant;
    if (property.definition.collectionType == API_PropertySingleCollectionType &&
        variant.type == API_PropertyUndefinedValueType)
        variant.type = property.definition.valueType;
}

// ---- definitions prepared once ----

struct MemoEntry {
    // This and the following fields up to groupName record what prepared was made from.
    // StillMatches compares them with the current definition, so anything new that influences key,
    // name or tags has to be recorded here as well.
    API_Guid groupGuid;
    GS::UniString name;
    GS::UniString description;
    // True when the group's name is part of the result; only then are groupName and the group's
    // present name compared.
    bool namedByGroup = false;
    GS::UniString groupName;
    PreparedProperty prepared;
};

// Far more definitions than a project holds; past it the memo starts over.
constexpr USize MemoLimit = 10000;

GS::HashTable<API_Guid, MemoEntry>& Memo()
{
    // Created on the first call and kept between conversions, so an entry can be older than the
    // definition it is asked for and must pass StillMatches before use.
    static GS::HashTable<API_Guid, MemoEntry> memo;
    return memo;
}

bool StillMatches(const ValueContext& context, const MemoEntry& entry, const API_PropertyDefinition& definition)
{
    // Texts shared with the host's compare by address first.
    if (entry.groupGuid != definition.groupGuid || entry.name != definition.name ||
        entry.description != definition.description)
        return false;
    // Without a group in the name, renaming the group cannot change the result, so the lookup is
    // spared.
    if (!entry.namedByGroup) return true;
    const API_PropertyGroup* group = context.propertyGroups.GetPtr(definition.groupGuid);
    // A group that is no longer known counts as a mismatch, which makes PrepareProperty start
    // again.
    return group != nullptr && group->name == entry.groupName;
}

// The part of a conversion the definition alone decides, after the key and name.
void TagDefinitionValue(const ValueContext& context, ParamValue& pvalue, const API_PropertyDefinition& definition)
{
    pvalue.fromProperty = true;
    // Must run before the next line, because it decides whether the value belongs to a material;
    // such a value is not marked as coming from a property definition.
    TagPropertyByDescription(context, pvalue, definition);
    if (!pvalue.fromMaterialProperty) pvalue.fromPropertyDefinition = true;
}

// Key, name and tags of a value, from the memo when pvalue has neither key nor name.
void NameAndTag(const ValueContext& context, ParamValue& pvalue, const API_PropertyDefinition& definition)
{
    // There are three cases. With key and name both empty the memo is tried; with one of them
    // empty it is filled directly; with both set only the tags are added.
    if (pvalue.rawName.IsEmpty() && pvalue.name.IsEmpty()) {
        if (const PreparedProperty* prepared = PrepareProperty(context, definition, pvalue)) {
            // TakePrepared brings the tags along, so the tagging below is skipped.
            TakePrepared(pvalue, *prepared);
            return;
        }
    } else if (pvalue.rawName.IsEmpty() || pvalue.name.IsEmpty()) {
        SetRawNameFromPropertyDefinition(context, pvalue, definition);
    }
    // Also reached when PrepareProperty returned nullptr: it has then put key and name into
    // pvalue, and the tags are still to be added.
    TagDefinitionValue(context, pvalue, definition);
}

}  // namespace

// Returns a pointer into the memo. Use it before the next call, which may replace the entry or
// clear the table. On nullptr the key and name found were written to unnamed instead.
const PreparedProperty* PrepareProperty(const ValueContext& context, const API_PropertyDefinition& definition,
                                        ParamValue& unnamed)
{
    GS::HashTable<API_Guid, MemoEntry>& memo = Memo();
    const MemoEntry* known = memo.GetPtr(definition.guid);
    if (known != nullptr && StillMatches(context, *known, definition)) return &known->prepared;

    ParamValue named;
    // Works on a fresh record, so nothing the caller's value already holds can get into the memo.
    SetRawNameFromPropertyDefinition(context, named, definition);
    MemoEntry entry;
    entry.namedByGroup = IsNamedByGroup(definition);
    const API_PropertyGroup* group =
        entry.namedByGroup ? context.propertyGroups.GetPtr(definition.groupGuid) : nullptr;
    // Such a result is not kept. Without its group an entry could not be checked later, and the
    // name may come out differently once the group is known.
    if (named.name.IsEmpty() || (entry.namedByGroup && group == nullptr)) {
        unnamed.rawName = named.rawName;
        unnamed.name = named.name;
        // An empty format is not passed on, so the one the caller had stays.
        if (!named.val.formatstring.isEmpty) unnamed.val.formatstring = named.val.formatstring;
        return nullptr;
    }
    if (group != nullptr) entry.groupName = group->name;
    entry.groupGuid = definition.groupGuid;
    entry.name = definition.name;
    entry.description = definition.description;

    PreparedProperty& prepared = entry.prepared;
    // Saved before the tagging below, which may replace rawName by another key.
    prepared.key = named.rawName;
    prepared.keyGivesFormat = !named.val.formatstring.isEmpty;
    prepared.value = named;
    // The format is cleared so that the tagging shows whether the description sets one itself. If
    // it does, that format wins; if not, the one that came with the key is put back two steps
    // later.
    prepared.value.val.formatstring = FormatString();
    TagDefinitionValue(context, prepared.value, definition);
    prepared.descriptionGivesFormat = !prepared.value.val.formatstring.isEmpty;
    if (!prepared.descriptionGivesFormat) prepared.value.val.formatstring = named.val.formatstring;

    // Replacing an entry does not enlarge the table, so only a new definition can trigger the
    // clearing. No pointer into the table is in use here, since known is nullptr.
    if (known == nullptr && memo.GetSize() >= MemoLimit) memo.Clear();
    memo.Put(definition.guid, std::move(entry));
    // The entry has been moved into the table, so the result must be read from there and not from
    // the local.
    return &memo.Get(definition.guid).prepared;
}

// Has to leave pvalue as the direct way in NameAndTag would, so a tag added in
// TagPropertyByDescription must be copied here too.
void TakePrepared(ParamValue& pvalue, const PreparedProperty& prepared)
{
    const ParamValue& from = prepared.value;
    pvalue.rawName = from.rawName;
    pvalue.name = from.name;
    // With no format from key or description, the one pvalue already had stays.
    if (prepared.keyGivesFormat || prepared.descriptionGivesFormat) pvalue.val.formatstring = from.val.formatstring;
    pvalue.fromType = from.fromType;
    pvalue.fromProperty = true;
    // Flags are combined and not overwritten, so those set earlier survive.
    pvalue.fromClassification = pvalue.fromClassification || from.fromClassification;
    pvalue.fromMaterialProperty = pvalue.fromMaterialProperty || from.fromMaterialProperty;
    if (!pvalue.fromMaterialProperty) pvalue.fromPropertyDefinition = true;
}

// ---- IFC values ----

bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_IFCProperty& property)
{
    if (pvalue.rawName.IsEmpty() || pvalue.name.IsEmpty()) {
        // The set "Pset_WallCommon" with the property "FireRating" gives the name
        // "Pset_WallCommon/FireRating"; the key holds the same in lower case.
        const GS::UniString fullName = property.head.propertySetName + Text::Slash + property.head.propertyName;
        if (pvalue.rawName.IsEmpty()) pvalue.rawName = ParamPrefix::Ifc + fullName.ToLowerCase() + Text::CloseBrace;
        if (pvalue.name.IsEmpty()) pvalue.name = fullName;
    }
    pvalue.isValid = true;
    ParamValueData& v = pvalue.val;
    if (property.head.propertyType == API_IFCPropertySingleValueType) {
        const API_IFCPropertyAnyValue& any = property.singleValue.nominalValue.value;
        switch (any.primitiveType) {
            case API_IFCPropertyAnyValueIntegerType:
                v.type = API_PropertyIntegerValueType;
                v.isNumeric = true;
                v.intValue = DoubleToInt32(static_cast<double>(any.intValue), "ConvertToParamValue(IFC)",
                                           "целое значение IFC");
                // The number keeps an IFC integer beyond the Int32 range whole.
                v.doubleValue = static_cast<double>(any.intValue);
                v.rawDoubleValue = v.doubleValue;
                // As for other integers, only a positive number is true.
                v.boolValue = any.intValue > 0;
                v.uniStringValue = GS::UniString::Printf("%d", v.intValue);
                v.formatstring = ParseFormatString(context, FormatText::WholeMetres);
                v.hasRawDouble = true;
                break;
            case API_IFCPropertyAnyValueRealType:
                v.type = API_PropertyRealValueType;
                v.isNumeric = true;
                // Rounds to three decimals, and the raw number takes the rounded value too:
                // 2.34567 becomes 2.346 in both.
                v.doubleValue = std::round(any.doubleValue * 1000.0) / 1000.0;
                v.rawDoubleValue = v.doubleValue;
                v.intValue = DoubleToInt32Ceil(v.doubleValue, "ConvertToParamValue(IFC)", "вещественное значение IFC");
                v.boolValue = IsNonZero(v.doubleValue);
                v.uniStringValue = GS::UniString::Printf("%.3f", v.doubleValue);
                v.hasRawDouble = true;
                break;
            case API_IFCPropertyAnyValueBooleanType:
                v.type = API_PropertyBooleanValueType;
                v.isNumeric = true;
                v.boolValue = any.boolValue;
                v.uniStringValue = BoolText(context, any.boolValue);
                v.intValue = any.boolValue ? 1 : 0;
                v.doubleValue = v.intValue;
                v.rawDoubleValue = v.doubleValue;
                v.hasRawDouble = true;
                break;
            case API_IFCPropertyAnyValueLogicalType: {
                v.formatstring = ParseFormatString(context, FormatText::WholeMetres);
                v.type = API_PropertyBooleanValueType;
                const bool isTrue = any.intValue == API_IFCLogicalTrue;
                // A logical has a third state. Unknown makes the value invalid, while its fields
                // read as false.
                if (any.intValue == API_IFCLogicalUnknown) pvalue.isValid = false;
                v.boolValue = isTrue;
                v.uniStringValue = BoolText(context, isTrue);
                v.intValue = isTrue ? 1 : 0;
                v.doubleValue = v.intValue;
                v.rawDoubleValue = v.doubleValue;
                v.hasRawDouble = true;
                break;
            }
            case API_IFCPropertyAnyValueStringType:
                v.type = API_PropertyStringValueType;
                v.uniStringValue = any.stringValue;
                v.boolValue = !any.stringValue.IsEmpty();
                ReadTextNumber(v, any.stringValue, "ConvertToParamValue(IFC)", "строка ");
                // Must follow ReadTextNumber, which sets doubleValue.
                v.rawDoubleValue = v.doubleValue;
                v.hasRawDouble = true;
                break;
            default:
                v.isNumeric = false;
                pvalue.isValid = false;
                break;
        }
    }
    // Taken after the switch, so the outer type matches whatever the branch chose.
    pvalue.type = v.type;
    pvalue.fromType = 7;
    return pvalue.isValid;
}

// ---- host properties ----

bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_Property& property)
{
    // The explicit copy is a temporary, which selects the overload below. Passing property itself
    // would call this function again without end.
    return ConvertToParamValue(context, pvalue, API_Property(property));
}

bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, API_Property&& property)
{
    // Has to come before the move, since it reads the definition, and before the content, which
    // compares rawName with the thickness key.
    NameAndTag(context, pvalue, property.definition);
    return ConvertPropertyContent(context, pvalue, std::move(property));
}

bool ConvertPropertyContent(const ValueContext& context, ParamValue& pvalue, const API_Property& property)
{
    // The copy selects the overload that takes the property over, as above.
    return ConvertPropertyContent(context, pvalue, API_Property(property));
}

bool ConvertPropertyContent(const ValueContext& context, ParamValue& pvalue, API_Property&& taken)
{
    // The value keeps the property; what follows reads the value's own record.
    SetProperty(pvalue, std::move(taken));
    // From here on taken has been moved from and must not be read; property refers to the record
    // held by pvalue.
    const API_Property& property = PropertyOf(pvalue);
    const API_PropertyDefinition& definition = property.definition;
    pvalue.isValid = property.status == API_Property_HasValue;
    // A default that was not evaluated has no usable value of its own, so the definition's default
    // is read. ConvertToProperty uses the same test.
    const bool readDefault = property.isDefault && property.status == API_Property_NotEvaluated;
    const API_PropertyValue& value = readDefault ? definition.defaultValue.basicValue : property.value;
    // A property without a value but with a definition goes on: its fields are filled although
    // isValid is false. So the result and isValid are separate answers.
    if (!pvalue.isValid && definition.guid == APINULLGuid) return false;

    ParamValueData& v = pvalue.val;
    // The host's text comes first. Integers replace it, reals do so when their measure has a
    // format, and texts are read from it below.
    v.uniStringValue = PropertyValueToString(property);
    if (v.uniStringValue == UndefinedValueText && property.isDefault) {
        pvalue.isValid = false;
        return false;
    }

    const API_Variant primary = PrimaryVariant(definition, value);
    switch (definition.valueType) {
        case API_PropertyIntegerValueType:
            v.intValue = primary.intValue;
            v.doubleValue = primary.intValue;
            v.rawDoubleValue = primary.intValue;
            v.hasRawDouble = true;
            v.boolValue = primary.intValue > 0;
            v.type = API_PropertyIntegerValueType;
            v.isNumeric = true;
            // Integers get this format whatever they had before, and the text is made again to
            // match it.
            v.formatstring = ParseFormatString(context, FormatText::WholeMetres);
            v.uniStringValue = PropertyValueToString(property, v.formatstring);
            break;
        case API_PropertyRealValueType: {
            v.hasRawDouble = true;
            const API_PropertyMeasureType measure = definition.measureType;
            if (measure == API_PropertyAngleMeasureType) {
                // The host keeps angles in radians, the value in degrees. The raw number stays
                // unrounded, while doubleValue goes through Round5.
                v.rawDoubleValue = primary.doubleValue * 180.0 / Pi;
                v.doubleValue = Round5(v.rawDoubleValue);
            } else {
                v.rawDoubleValue = primary.doubleValue;
                v.doubleValue = Round5(primary.doubleValue);
            }
            const bool isThickness = pvalue.rawName == ThicknessKey;
            // The add-on's own thickness property holds millimetres unless it is a length.
            if (isThickness && measure != API_PropertyLengthMeasureType) {
                // Turns millimetres into metres: 120 becomes 0.12. It comes before intValue and
                // boolValue are derived, so they follow the metres.
                v.rawDoubleValue = Round5(v.rawDoubleValue / 1000.0);
                v.doubleValue = Round5(v.doubleValue / 1000.0);
            }
            v.intValue = DoubleToInt32Ceil(v.doubleValue, "ConvertToParamValue", "свойство ", pvalue.rawName);
            v.boolValue = IsNonZero(v.doubleValue);
            v.type = API_PropertyRealValueType;

            // Without a format for this measure, the text from PropertyValueToString stays.
            if (const FormatString* unitFormat = context.measureTypeFormats.GetPtr(measure)) {
                // With 2 decimals an area of 12.3456 becomes 12.35 here, while rawDoubleValue
                // keeps 12.3456. Lengths and the thickness are not rounded by the unit's format.
                if (!isThickness && unitFormat->useRounded && measure != API_PropertyLengthMeasureType) {
                    v.doubleValue = round_to_digits(v.doubleValue, unitFormat->decimals);
                    v.intValue = DoubleToInt32(v.doubleValue, ConvertFunction, RoundedPropertyText);
                }
                // A format set earlier, by the caller, the key or the description, takes
                // precedence over the unit's.
                if (v.formatstring.isEmpty) {
                    v.formatstring = ParseFormatString(context, unitFormat->formatText);
                    v.formatstring.useRounded = isThickness ? false : unitFormat->useRounded;
                }
                // Comes after the format has been chosen, because the text depends on it.
                v.uniStringValue = ParamValueToString(pvalue);
            }
            v.isNumeric = true;
            break;
        }
        case API_PropertyStringValueType:
        case API_PropertyGuidValueType:
            // A guid property is treated as text from here on; the outer type becomes string too.
            v.type = API_PropertyStringValueType;
            v.boolValue = !v.uniStringValue.IsEmpty();
            ReadTextNumber(v, v.uniStringValue, "ConvertToParamValue", "строковое свойство ");
            v.rawDoubleValue = v.doubleValue;
            v.hasRawDouble = true;
            break;
        case API_PropertyBooleanValueType:
            // The text stays the one PropertyValueToString gave; BoolText is not used for
            // properties.
            v.boolValue = primary.boolValue;
            v.intValue = primary.boolValue ? 1 : 0;
            v.doubleValue = v.intValue;
            v.type = API_PropertyBooleanValueType;
            v.isNumeric = true;
            v.formatstring = ParseFormatString(context, FormatText::WholeMetres);
            v.rawDoubleValue = v.doubleValue;
            v.hasRawDouble = true;
            break;
        default:
            // Other value types are refused, but pvalue still holds the property that was stored
            // at the start.
            pvalue.isValid = false;
            return false;
    }
    pvalue.type = v.type;
    return true;
}

bool ConvertToParamValue(const ValueContext& context, ParamValue& pvalue, const API_PropertyDefinition& definition)
{
    // Gives key, name and tags from the definition alone; no property value is read.
    NameAndTag(context, pvalue, definition);
    pvalue.type = definition.valueType;
    pvalue.val.type = definition.valueType;
    SetDefinition(pvalue, definition);
    return true;
}

void TagPropertyByDescription(const ValueContext& context, ParamValue& pvalue,
                              const API_PropertyDefinition& definition)
{
    // Lower-casing makes the searches below ignore case. The tests are ordered by priority:
    // classification, synchronised name, material words, then marks, and the first hit ends the
    // method.
    const GS::UniString description = definition.description.ToLowerCase();
    pvalue.fromType = 2;

    if (description.Contains(ClassTargetLower)) {
        GS::Array<GS::UniString> parts;
        // "x to{Class:Walls}" splits into "x " and ":Walls}". The colon is at 0 and the brace at
        // 6, so 5 characters are taken and the name becomes "walls".
        SplitText(definition.description, ClassTarget, parts, true);
        if (parts.GetSize() >= 2) {
            const GS::UniString& part = parts[1];
            const UIndex colon = part.FindFirst(GS::UniChar(u':'));
            const UIndex close = colon == GS::MaxUIndex ? GS::MaxUIndex : part.FindFirst(Char::CloseBrace, colon + 1);
            if (colon != GS::MaxUIndex) {
                // Without a closing brace the name runs to the end of the part.
                const USize length = close == GS::MaxUIndex ? part.GetLength() - colon - 1 : close - colon - 1;
                pvalue.name = part.GetSubstring(colon + 1, length).ToLowerCase();
            }
        }
        pvalue.fromClassification = true;
        return;
    }
    if (description.Contains(RuleWord::SyncName)) {
        // A key that already names a synchronised property keeps its own number; any other is
        // replaced by the one with number 0.
        if (!pvalue.rawName.Contains(SyncNameKeyStart)) {
            pvalue.rawName = SyncNameKey;
            pvalue.name = SyncNameName;
        }
        pvalue.fromMaterialProperty = true;
        return;
    }
    // A word in the key is enough, even when the description says nothing.
    if (pvalue.rawName.Contains(BuildingMaterialWord) || pvalue.rawName.Contains(ComponentWord) ||
        description.Contains(BuildingMaterialDescription)) {
        pvalue.fromMaterialProperty = true;
        return;
    }
    // A description with none of the known words leaves the value with just its fromType.
    if (!description.Contains(MarkWord)) return;

    const struct {
        const GS::UniString& word;
        const GS::UniString* key;  // nullptr: the key stays
    } marks[] = {
        {MarkThickness, &PropertyKey::BuildingMaterialTh},
        {MarkUnits, &PropertyKey::BuildingMaterialUnits},
        {MarkLayer, nullptr},
        {MarkKzap, &PropertyKey::BuildingMaterialKzap},
    };
    // The first mark found in table order wins, so the order matters for a description that holds
    // several.
    for (const auto& mark : marks) {
        if (!description.Contains(mark.word)) continue;
        // A layer mark only tags the value; the other marks also replace key and name.
        if (mark.key != nullptr) {
            pvalue.rawName = "{" + *mark.key + "}";
            pvalue.name = mark.word;
        }
        // Compares addresses, not texts, to recognise the thickness row; the mark sets its own
        // format even over one from the key.
        if (mark.key == &PropertyKey::BuildingMaterialTh)
            pvalue.val.formatstring = ParseFormatString(context, FormatText::OneDecimalMm);
        pvalue.fromMaterialProperty = true;
        return;
    }
}

// ---- writing back ----

bool ConvertToProperty(const ParamValue& pvalue, API_Property& property)
{
    // The property comes in with its current value and takes the new one. True means that it was
    // changed and has to be written to the host.
    const API_PropertyDefinition& definition = property.definition;
    if (!definition.canValueBeEditable || !pvalue.isValid) return false;
    const bool fromDefault = property.isDefault && property.status == API_Property_NotEvaluated;
    // A copy, so that writing into property.value cannot change the value being compared with.
    const API_PropertyValue current = fromDefault ? definition.defaultValue.basicValue : property.value;
    const bool notSet = property.status != API_Property_HasValue;

    if (pvalue.resetToDefault) {
        // Already at its default, so there is nothing to write.
        if (property.isDefault) return false;
        property.isDefault = true;
        property.status = API_Property_HasValue;
        if (property.value.variantStatus != API_VariantStatusNormal) {
            property.value.variantStatus = API_VariantStatusNormal;
            GiveSingleValueType(property);
        }
        return true;
    }

    // A property without a value of its own is written even when the numbers agree: if the default
    // is 5 and 5 is to be set, it must be stored as the property's own value.
    if (!WriteNewValue(pvalue, definition, current, notSet || fromDefault, property.value)) return false;
    // The state changes only after a successful write, so a refused value leaves the property as
    // it was.
    property.isDefault = false;
    property.value.variantStatus = API_VariantStatusNormal;
    if (notSet) {
        property.status = API_Property_HasValue;
        GiveSingleValueType(property);
    }
    return true;
}
