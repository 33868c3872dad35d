/*
 * Builds two JSON texts about the current selection: the user-defined properties of its elements,
 * and a tally of the values one property takes. Both entry points do their work inside Guarded,
 * which turns an exception into an error text, and both cut the selection with
 * LimitSelectionGuids. The list converts values through ConvertToParamValue, whereas the tally
 * reads the host's variant directly.
 */
#include "palette/PropertyReplies.hpp"

#include <exception>

#include "API/Properties.hpp"
#include "CommonFunction.hpp"
#include "GS/HashTable.hpp"
#include "ParamConvertHost.hpp"
#include "PropertyCache.hpp"
#include "SyncRules.hpp"
#include "palette/PaletteJson.hpp"
#include "palette/PaletteSelection.hpp"

namespace {

const char* const NoGroup = "Без группы";

GS::Ref<JS::Base> Text(const GS::UniString& text) { return GS::NewRef<JS::Value>(text); }

GS::UniString Quoted(const GS::UniString& text) { return "\"" + JsonEscape(text) + "\""; }

const char* ValueTypeName(API_VariantType type)
{
    switch (type) {
        case API_PropertyUndefinedValueType: return "undefined";
        case API_PropertyIntegerValueType: return "integer";
        case API_PropertyRealValueType: return "real";
        case API_PropertyStringValueType: return "string";
        case API_PropertyBooleanValueType: return "boolean";
        case API_PropertyGuidValueType: return "guid";
        default: return "unknown";
    }
}

// A null group GUID, a group the cache cannot supply and a group with an empty name all end in the
// NoGroup text, so the reply's group is never empty.
GS::UniString GroupName(const API_PropertyDefinition& definition)
{
    API_PropertyGroup group;
    if (definition.groupGuid != APINULLGuid && GetGroupFromCache(definition.groupGuid, group) && !group.name.IsEmpty())
        return group.name;
    return NoGroup;
}

// As the palette shows a value: converted like every other read, reals to three places.
GS::UniString ValueText(const ValueContext& context, const API_Property& property)
{
    ParamValue value;
    // A value that cannot be converted becomes empty text; the property itself stays in the list.
    if (!ConvertToParamValue(context, value, property)) return {};
    switch (value.val.type) {
        case API_PropertyIntegerValueType: return GS::UniString::Printf("%d", value.val.intValue);
        case API_PropertyRealValueType: return GS::UniString::Printf("%.3f", value.val.doubleValue);
        case API_PropertyStringValueType: return value.val.uniStringValue;
        case API_PropertyBooleanValueType: return value.val.boolValue ? "true" : "false";
        case API_PropertyGuidValueType: return APIGuidToString(value.val.guidValue);
        default: return "unknown";
    }
}

// Appended piece by piece: a reply of a thousand elements runs to megabytes.
void AppendPropertyJson(const ValueContext& context, const API_Property& property, GS::UniString& out)
{
    const API_PropertyDefinition& definition = property.definition;
    out += "{\"name\": ";
    out += Quoted(definition.name);
    out += ", \"group\": ";
    out += Quoted(GroupName(definition));
    out += ", \"value\": ";
    out += Quoted(ValueText(context, property));
    out += ", \"valueType\": \"";
    out += ValueTypeName(definition.valueType);
    out += "\", \"propertyGuid\": \"";
    out += APIGuidToString(definition.guid);
    out += "\", \"hasRule\": ";
    out += GetPropertyRuleFlag(definition) ? "true" : "false";
    out += ", \"isDefault\": ";
    out += property.isDefault ? "true" : "false";
    out += "}";
}

// An element whose definitions or values cannot be read, or that has no user-defined properties,
// gets no entry, so the reply's count can be lower than the number of selected elements.
GS::UniString PropertiesListJson(UInt32 elementLimit)
{
    // Fetched once and shared by every value in the reply.
    const ValueContext context = GetPropertyValueContext();
    GS::UniString out = "{\"elements\": [";
    Int32 count = 0;
    for (const API_Guid& element : LimitSelectionGuids(GetSelectedGuids(false, false), elementLimit)) {
        GS::Array<API_PropertyDefinition> definitions;
        if (ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions) !=
                NoError ||
            definitions.IsEmpty())
            continue;
        GS::Array<API_Property> properties;
        if (ACAPI_Element_GetPropertyValues(element, definitions, properties) != NoError) continue;
        // The comma depends on the entries written, not on the loop position: if the first element
        // is skipped, the second must not start with a comma.
        if (count > 0) out += ", ";
        out += "{\"guid\": \"";
        out += APIGuidToString(element);
        out += "\", \"properties\": [";
        for (UIndex i = 0; i < properties.GetSize(); ++i) {
            if (i > 0) out += ", ";
            AppendPropertyJson(context, properties[i], out);
        }
        out += "]}";
        ++count;
    }
    out += "], \"count\": ";
    out += GS::UniString::Printf("%d", count);
    out += "}";
    return out;
}

// The value of one element as the host holds it: its single value, else the first of its list.
bool RawValueText(const API_Property& property, GS::UniString& text)
{
    if (property.value.variantStatus != API_VariantStatusNormal) return false;
    const API_Variant* variant = nullptr;
    // The single value counts only when the property has a value of a defined type. Otherwise the
    // first list entry stands for the whole list, so lists that differ only further on fall under
    // the same text.
    if (property.status == API_Property_HasValue &&
        property.value.singleVariant.variant.type != API_PropertyUndefinedValueType)
        variant = &property.value.singleVariant.variant;
    else if (!property.value.listVariant.variants.IsEmpty())
        variant = &property.value.listVariant.variants[0];
    if (variant == nullptr) return false;
    switch (variant->type) {
        case API_PropertyIntegerValueType: text = GS::UniString::Printf("%d", variant->intValue); return true;
        case API_PropertyRealValueType: text = GS::UniString::Printf("%.3f", variant->doubleValue); return true;
        case API_PropertyStringValueType: text = variant->uniStringValue; return true;
        case API_PropertyBooleanValueType: text = variant->boolValue ? "true" : "false"; return true;
        case API_PropertyGuidValueType: text = APIGuidToString(variant->guidValue); return true;
        default: return false;
    }
}

// Values are grouped by their text, not by the raw variant: reals 1.0001 and 1.0002 both read
// "1.000" and share one count of 2.
GS::UniString PropertyValueJson(const GS::UniString& propertyId, UInt32 elementLimit)
{
    const API_Guid definitionGuid = APIGuidFromString(propertyId.ToUtf8().c_str());
    const GS::Array<API_Guid> elements = LimitSelectionGuids(GetSelectedGuids(false, false), elementLimit);
    GS::HashTable<GS::UniString, Int32> counts;
    for (const API_Guid& element : elements) {
        API_Property property;
        GS::UniString text;
        // An element without a readable value adds to no count but still belongs to elements,
        // which keeps common false below.
        if (ACAPI_Element_GetPropertyValue(element, definitionGuid, property) != NoError ||
            !RawValueText(property, text))
            continue;
        if (Int32* count = counts.GetPtr(text)) {
            ++*count;
        } else {
            counts.Add(text, 1);
        }
    }
    GS::UniString values;
    // Entries come in the hash table's order, which need not follow the selection.
    for (const auto& entry : counts)
        values += GS::UniString(values.IsEmpty() ? "" : ",") + "{\"value\":" + Quoted(entry.key) +
                  ",\"count\":" + GS::UniString::Printf("%d", entry.value) + "}";
    // Common means that all elements taken gave one and the same text. With three elements, "A"
    // counted 3 times gives true, while "A" counted twice plus one unreadable element gives 2
    // against 3, so false. An empty selection counts as common, with no values.
    bool common = elements.IsEmpty();
    if (counts.GetSize() == 1)
        for (const auto& entry : counts) common = entry.value == static_cast<Int32>(elements.GetSize());
    return "{\"values\": [" + values + "], \"common\": " + (common ? "true" : "false") +
           ", \"propertyId\": " + Quoted(propertyId) + ", \"status\": \"ok\" }";
}

// The two fallback texts are fixed, so the page learns the kind of exception but not its message.
template <class Body>
GS::Ref<JS::Base> Guarded(Body body)
{
    return ReplyOrExceptionText(body, R"({"status":"error","message":"std::exception"})",
                                R"({"status":"error","message":"unknown exception"})");
}

}  // namespace

GS::Ref<JS::Base> GetPropertiesList(UInt32 elementLimit)
{
    return Guarded([&] { return Text(PropertiesListJson(elementLimit)); });
}

GS::Ref<JS::Base> GetPropertyValue(GS::Ref<JS::Base> argument, UInt32 elementLimit)
{
    // The return type is spelled out because the branches return references to different types,
    // which the compiler could not deduce to one.
    return Guarded([&]() -> GS::Ref<JS::Base> {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        // An argument that is not a plain value is answered with an object, unlike the JSON text
        // of the normal reply.
        if (value == nullptr) {
            const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
            reply->AddItem("status", GS::NewRef<JS::Value>("error"));
            reply->AddItem("message", GS::NewRef<JS::Value>("Expected propertyId as string argument"));
            return reply;
        }
        return Text(PropertyValueJson(value->GetString(), elementLimit));
    });
}
