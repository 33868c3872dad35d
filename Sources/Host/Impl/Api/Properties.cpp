/*
 * Translates between the project model's properties and the API's structures, for placed elements
 * and for the default settings of element types. Reads look up the element and the definitions,
 * then convert the stored value or, failing that, the definition's default. Writes run in two
 * stages: CheckProperties turns the whole request into a list of PropertyWrite entries, and only
 * when all pass are they applied. Element writes go through PreparePropertyChange for undo and end
 * with a new stamp, while default settings are edited on a copy that StoreDefaultElement puts
 * back.
 */
#include "API/Properties.hpp"

#include <utility>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "PropertyUndo.hpp"
#include "PropertyValues.hpp"

namespace {

using namespace Host::Model;

// Sets the type and the one field that goes with it; the other fields keep their initial values.
API_Variant ToApi(const Variant& v)
{
    API_Variant out;
    switch (v.type) {
        case ValueType::Integer:
            out.type = API_PropertyIntegerValueType;
            out.intValue = v.intValue;
            break;
        case ValueType::Real:
            out.type = API_PropertyRealValueType;
            out.doubleValue = v.realValue;
            break;
        case ValueType::Text:
            out.type = API_PropertyStringValueType;
            out.uniStringValue = v.textValue;
            break;
        case ValueType::Boolean:
            out.type = API_PropertyBooleanValueType;
            out.boolValue = v.boolValue;
            break;
    }
    return out;
}

// Enumeration choices travel through the API as GUID variants, so keys are wrapped here in both
// value and definition conversions.
API_Variant GuidVariant(const API_Guid& guid)
{
    API_Variant out;
    out.type = API_PropertyGuidValueType;
    out.guidValue = guid;
    return out;
}

API_SingleEnumerationVariant ToApi(const EnumValue& value)
{
    API_SingleEnumerationVariant out;
    out.keyVariant = GuidVariant(value.key);
    out.displayVariant = ToApi(value.displayValue);
    // Without a separate non-display value the field keeps its initial state, which tells a reader
    // that none was defined.
    if (value.nonDisplayValue.has_value()) out.nonDisplayVariant = ToApi(*value.nonDisplayValue);
    return out;
}

// The enumeration value of a key; a key the definition lacks still reads as its GUID.
API_SingleEnumerationVariant EnumOf(const PropertyDefinition& definition, const API_Guid& key)
{
    if (const EnumValue* value = FindEnumValue(definition, key)) return ToApi(*value);
    API_SingleEnumerationVariant out;
    out.keyVariant = GuidVariant(key);
    return out;
}

// The definition, not the value, decides which fields are filled, so the two must belong together.
API_PropertyValue ToApi(const PropertyDefinition& definition, const PropertyValue& value)
{
    API_PropertyValue out;
    out.variantStatus = API_VariantStatusNormal;
    switch (definition.collectionType) {
        case CollectionType::Single:
            // An empty value leaves the variant in its initial state instead of reading past the
            // array.
            if (!value.variants.IsEmpty()) out.singleVariant.variant = ToApi(value.variants[0]);
            break;
        case CollectionType::List:
            for (const Variant& v : value.variants) out.listVariant.variants.Push(ToApi(v));
            break;
        case CollectionType::SingleEnum:
            if (!value.keys.IsEmpty()) {
                // The choice is given twice: as a bare GUID, which is the form the write path
                // reads back, and with its display value for callers that show it.
                out.singleVariant.variant = GuidVariant(value.keys[0]);
                out.singleEnumVariant = EnumOf(definition, value.keys[0]);
            }
            break;
        case CollectionType::MultiEnum:
            for (const API_Guid& key : value.keys) {
                // Both lists are filled in step, so position i in one describes the same key as
                // position i in the other.
                out.listVariant.variants.Push(GuidVariant(key));
                out.multipleEnumVariant.variants.Push(EnumOf(definition, key));
            }
            break;
    }
    return out;
}

API_PropertyValueType ToApi(ValueType type)
{
    switch (type) {
        case ValueType::Integer: return API_PropertyIntegerValueType;
        case ValueType::Real: return API_PropertyRealValueType;
        case ValueType::Text: return API_PropertyStringValueType;
        case ValueType::Boolean: return API_PropertyBooleanValueType;
    }
    // Reached only by a number outside the listed enumerators, such as a bad cast; the cases above
    // cover the known types.
    return API_PropertyUndefinedValueType;
}

API_PropertyCollectionType ToApi(CollectionType type)
{
    switch (type) {
        case CollectionType::Single: return API_PropertySingleCollectionType;
        case CollectionType::List: return API_PropertyListCollectionType;
        case CollectionType::SingleEnum: return API_PropertySingleChoiceEnumerationCollectionType;
        case CollectionType::MultiEnum: return API_PropertyMultipleChoiceEnumerationCollectionType;
    }
    return API_PropertyUndefinedCollectionType;
}

API_PropertyMeasureType ToApi(MeasureType type)
{
    switch (type) {
        case MeasureType::Default: return API_PropertyDefaultMeasureType;
        case MeasureType::Length: return API_PropertyLengthMeasureType;
        case MeasureType::Area: return API_PropertyAreaMeasureType;
        case MeasureType::Volume: return API_PropertyVolumeMeasureType;
        case MeasureType::Angle: return API_PropertyAngleMeasureType;
    }
    return API_PropertyUndefinedMeasureType;
}

API_PropertyDefinition ToApi(const Project& project, const PropertyDefinition& d)
{
    API_PropertyDefinition out;
    out.guid = d.guid;
    out.groupGuid = d.group;
    out.name = d.name;
    out.description = d.description;
    out.definitionType = d.builtIn ? API_PropertyStaticBuiltInDefinitionType : API_PropertyCustomDefinitionType;
    out.valueType = ToApi(d.valueType);
    out.collectionType = ToApi(d.collectionType);
    out.measureType = ToApi(d.measureType);
    // Expressions and the basic value are both passed on. Whether an expression exists is derived
    // from the list, so the two cannot disagree.
    out.defaultValue.hasExpression = !d.expressions.IsEmpty();
    out.defaultValue.propertyExpressions = d.expressions;
    out.defaultValue.basicValue = ToApi(d, d.defaultValue);
    for (const EnumValue& value : d.enumValues) out.possibleEnumValues.Push(ToApi(value));
    out.canValueBeEditable = d.editable;
    // The API has no mark for availability everywhere, so it is spelled out as the key of each
    // classification item in the project. The list is therefore a snapshot and does not cover
    // items added later.
    if (d.availableForAll) {
        for (const auto& entry : project.classificationItems) out.availability.Push(entry.key);
    } else {
        out.availability = d.availability;
    }
    return out;
}

API_PropertyGroup ToApi(const PropertyGroup& group)
{
    API_PropertyGroup out;
    out.groupType = group.groupType;
    out.guid = group.guid;
    out.name = group.name;
    out.description = group.description;
    return out;
}

// An unavailable property is still returned with its definition, but with no value and not marked
// as default; it is not an error for the caller.
API_Property ReadProperty(const Project& project, const Element& element, const PropertyDefinition& definition)
{
    API_Property property;
    property.definition = ToApi(project, definition);
    if (!IsPropertyAvailable(element, definition)) {
        property.status = API_Property_NotAvailable;
        property.isDefault = false;
        return property;
    }
    // The pointer is null when the element stores no value of its own, and the definition's
    // default is then reported.
    return HostImpl::PropertyWithValue(project, definition, element.properties.GetPtr(definition.guid));
}

// Reads the element's properties of the given definitions; all or nothing.
template <class GuidOf, class Item>
GSErrCode ReadProperties(const API_Guid& elemGuid, const GS::Array<Item>& items, GuidOf guidOf,
                         GS::Array<API_Property>& properties)
{
    // Cleared at the start and filled only at the end, so an unknown element or definition leaves
    // an empty array and not a partial one.
    properties.Clear();
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemGuid);
    if (element == nullptr) return APIERR_BADID;
    GS::Array<API_Property> read;
    for (const Item& item : items) {
        const PropertyDefinition* definition = FindPropertyDefinition(project, guidOf(item));
        // One unknown definition fails the whole call, unlike an unavailable one, which is
        // returned with its status.
        if (definition == nullptr) return APIERR_BADID;
        read.Push(ReadProperty(project, *element, *definition));
    }
    properties = read;
    return NoError;
}

// The types must match exactly: an integer variant is refused for a real property, not converted.
bool FromApi(const API_Variant& in, ValueType type, Variant& out)
{
    if (in.type != ToApi(type)) return false;
    out = MakeVariant(type);
    // All fields are copied whatever the type; ToApi later reads only the one the type selects.
    out.intValue = in.intValue;
    out.realValue = in.doubleValue;
    out.boolValue = in.boolValue;
    out.textValue = in.uniStringValue;
    return true;
}

// Accepts a GUID that is among the definition's enumeration values and appends it. Reading is more
// lenient: EnumOf also passes on a key the definition lacks.
bool EnumKeyFromApi(const API_Variant& in, const PropertyDefinition& definition, GS::Array<API_Guid>& keys)
{
    if (in.type != API_PropertyGuidValueType || FindEnumValue(definition, in.guidValue) == nullptr) return false;
    keys.Push(in.guidValue);
    return true;
}

// The model's value of a property as the definition's collection type shapes it.
bool FromApi(const PropertyDefinition& definition, const API_PropertyValue& in, PropertyValue& out)
{
    // Starts from an empty value because the lists are appended to. When a later entry is refused,
    // the output holds the earlier ones, so callers must discard it on false.
    out = PropertyValue();
    Variant variant;
    switch (definition.collectionType) {
        case CollectionType::Single:
            if (!FromApi(in.singleVariant.variant, definition.valueType, variant)) return false;
            out.variants.Push(variant);
            return true;
        case CollectionType::List:
            // An empty list is a valid value and is stored as such, which differs from resetting
            // to the default.
            for (const API_Variant& v : in.listVariant.variants) {
                if (!FromApi(v, definition.valueType, variant)) return false;
                out.variants.Push(variant);
            }
            return true;
        case CollectionType::SingleEnum:
            // An undefined variant means that nothing is chosen. It is stored as an empty key
            // list, which the reading side turns back into an undefined choice. A Single property
            // has no such form and refuses an undefined variant.
            if (in.singleVariant.variant.type == API_PropertyUndefinedValueType) return true;
            return EnumKeyFromApi(in.singleVariant.variant, definition, out.keys);
        case CollectionType::MultiEnum:
            for (const API_Variant& v : in.listVariant.variants)
                if (!EnumKeyFromApi(v, definition, out.keys)) return false;
            return true;
    }
    return false;
}

}  // namespace

// Appends to the array without clearing it, so the caller has to empty it first. A null element
// gives the bad ID code, which lets callers pass the result of a lookup straight in.
GSErrCode HostImpl::AvailableDefinitions(const Element* element, API_PropertyDefinitionFilter filter,
                                         GS::Array<API_PropertyDefinition>& propertyDefinitions)
{
    if (filter != API_PropertyDefinitionFilter_UserDefined && filter != API_PropertyDefinitionFilter_BuiltIn &&
        filter != API_PropertyDefinitionFilter_All)
        return APIERR_BADPARS;
    if (element == nullptr) return APIERR_BADID;
    const Project& project = Host::GetProject();
    for (const auto& entry : project.propertyDefinitions) {
        // Each filter skips the other kind; with the All filter neither test applies and
        // availability alone decides.
        if (filter == API_PropertyDefinitionFilter_BuiltIn && !entry.value.builtIn) continue;
        if (filter == API_PropertyDefinitionFilter_UserDefined && entry.value.builtIn) continue;
        if (IsPropertyAvailable(*element, entry.value)) propertyDefinitions.Push(ToApi(project, entry.value));
    }
    return NoError;
}

// A null stored value selects the definition's default and marks the property as default.
// Availability is not checked here, so the caller answers for it.
API_Property HostImpl::PropertyWithValue(const Project& project, const PropertyDefinition& definition,
                                         const PropertyValue* stored)
{
    API_Property property;
    property.definition = ToApi(project, definition);
    property.status = API_Property_HasValue;
    property.isDefault = stored == nullptr;
    property.value = ToApi(definition, stored != nullptr ? *stored : definition.defaultValue);
    return property;
}

GSErrCode ACAPI_Element_GetPropertyValue(const API_Guid& elemGuid, const API_Guid& propertyDefinitionGuid,
                                         API_Property& property)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyValue")) return failure;
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemGuid);
    const PropertyDefinition* definition = FindPropertyDefinition(project, propertyDefinitionGuid);
    if (element == nullptr || definition == nullptr) return APIERR_BADID;
    // Assigned only after both lookups succeed, so the caller's property stays unchanged on
    // failure.
    property = ReadProperty(project, *element, *definition);
    return NoError;
}

GSErrCode ACAPI_Element_GetPropertyValues(const API_Guid& elemGuid,
                                          const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                          GS::Array<API_Property>& properties)
{
    // This returns before ReadProperties clears the output, so a failed entry leaves the caller's
    // array as it was.
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyValues")) return failure;
    return ReadProperties(
        elemGuid, propertyDefinitions, [](const API_PropertyDefinition& d) { return d.guid; }, properties);
}

GSErrCode ACAPI_Element_GetPropertyValuesByGuid(const API_Guid& elemGuid,
                                                const GS::Array<API_Guid>& propertyDefinitionGuids,
                                                GS::Array<API_Property>& properties)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyValuesByGuid")) return failure;
    return ReadProperties(
        elemGuid, propertyDefinitionGuids, [](const API_Guid& g) { return g; }, properties);
}

GSErrCode ACAPI_Element_GetPropertyDefinitions(const API_Guid& elemGuid, API_PropertyDefinitionFilter filter,
                                               GS::Array<API_PropertyDefinition>& propertyDefinitions)
{
    // Cleared ahead of the entry check, so the array is empty on every failure.
    propertyDefinitions.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyDefinitions")) return failure;
    return HostImpl::AvailableDefinitions(FindElement(std::as_const(Host::GetProject()), elemGuid), filter, propertyDefinitions);
}

GSErrCode ACAPI_Property_GetPropertyGroups(GS::Array<API_PropertyGroup>& groups)
{
    groups.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Property_GetPropertyGroups")) return failure;
    for (const auto& entry : Host::GetProject().propertyGroups) groups.Push(ToApi(entry.value));
    return NoError;
}

// The group serves as input and output: its GUID selects, and on success the whole structure is
// overwritten. On failure it is left alone.
GSErrCode ACAPI_Property_GetPropertyGroup(API_PropertyGroup& group)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Property_GetPropertyGroup")) return failure;
    const PropertyGroup* found = Host::GetProject().propertyGroups.GetPtr(group.guid);
    if (found == nullptr) return APIERR_BADID;
    group = ToApi(*found);
    return NoError;
}

GSErrCode ACAPI_Property_GetPropertyDefinitions(const API_Guid& groupGuid,
                                                GS::Array<API_PropertyDefinition>& propertyDefinitions)
{
    propertyDefinitions.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Property_GetPropertyDefinitions")) return failure;
    const Project& project = Host::GetProject();
    // Separates an unknown group, which is an error, from a known group without definitions, which
    // gives an empty list and success.
    if (!project.propertyGroups.ContainsKey(groupGuid)) return APIERR_BADID;
    for (const auto& entry : project.propertyDefinitions)
        if (entry.value.group == groupGuid) propertyDefinitions.Push(ToApi(project, entry.value));
    return NoError;
}

// Only the GUID of the passed definition is read; the rest is replaced on success and untouched on
// failure.
GSErrCode ACAPI_Property_GetPropertyDefinition(API_PropertyDefinition& definition)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Property_GetPropertyDefinition")) return failure;
    const Project& project = Host::GetProject();
    const PropertyDefinition* found = FindPropertyDefinition(project, definition.guid);
    if (found == nullptr) return APIERR_BADID;
    definition = ToApi(project, *found);
    return NoError;
}

namespace {

// One checked value of a write; reset: back to the definition's default.
struct PropertyWrite {
    // The definition's GUID, kept by value so that the entry does not depend on a pointer into the
    // project.
    API_Guid definition;
    bool reset = false;
    // Stays empty for a reset.
    PropertyValue value;
};

// Checks and converts every value before any is applied, so that a write is all or nothing.
// Availability rests on the classification, which a property write leaves alone.
GSErrCode CheckProperties(const Project& project, const Element& element, const GS::Array<API_Property>& properties,
                          std::vector<PropertyWrite>& writes)
{
    writes.reserve(properties.GetSize());
    for (const API_Property& property : properties) {
        const PropertyDefinition* definition = FindPropertyDefinition(project, property.definition.guid);
        if (definition == nullptr) return APIERR_BADID;
        // Stricter than reading, where an unavailable property is merely reported: here one such
        // property refuses the entire write.
        if (!IsPropertyAvailable(element, *definition)) return APIERR_BADPARS;
        if (!definition->editable) return APIERR_READONLY;
        PropertyWrite write;
        write.definition = definition->guid;
        write.reset = property.isDefault;
        // A property marked as default skips the conversion, so whatever value it carries is
        // ignored and cannot make the write fail.
        if (!write.reset && !FromApi(*definition, property.value, write.value)) return APIERR_BADPARS;
        writes.push_back(std::move(write));
    }
    return NoError;
}

// A reset removes the stored entry instead of storing the default's value, so the property follows
// later changes of the definition's default. The value is moved out, so each write can be applied
// once.
void ApplyProperty(Element& element, PropertyWrite&& write)
{
    if (write.reset)
        element.properties.Delete(write.definition);
    else
        element.properties.Put(write.definition, std::move(write.value));
}

// Replaces the variation's entry, or makes it from the one in effect, statuses included: a new
// variation entry holds no value where the generic one holds none. Entries and statuses keep the
// order the project file lists them in (a type's entries together), so a save reads back equal.
void StoreDefaultElement(Project& project, const Element& settings)
{
    // A new entry goes after the last one of its type, or at the end when the type has none. With
    // entries of types A, A, B, a new A goes in at position 2, ahead of B.
    UIndex insertAt = project.defaults.GetSize();
    for (UIndex i = 0; i < project.defaults.GetSize(); ++i) {
        Element& defaults = project.defaults[i];
        if (defaults.type != settings.type) continue;
        if (defaults.variation == settings.variation) {
            // An existing entry is replaced in place, so the order and the statuses stay as they
            // are.
            defaults = settings;
            return;
        }
        insertAt = i + 1;
    }
    // Has to run before the insertion, while the entry the variation has been reading from is
    // still the one in effect.
    const Element* inEffect = DefaultsInEffect(project, settings.type, settings.variation);
    if (inEffect != nullptr) {
        const API_ElemVariationID from = inEffect->variation;
        // The count is fixed beforehand because the loop appends to the array it walks; it must
        // not visit its own additions.
        const UIndex count = project.defaultValueStatuses.GetSize();
        for (UIndex i = 0; i < count; ++i) {
            // Copied rather than referenced, since the push below may move the array's storage.
            DefaultValueStatus status = project.defaultValueStatuses[i];
            if (status.type != settings.type || status.variation != from) continue;
            status.variation = settings.variation;
            project.defaultValueStatuses.Push(status);
        }
    }
    project.defaults.Insert(insertAt, settings);
    // Statuses in their entries' order too, as the file lists them.
    const auto entryOf = [&project](const DefaultValueStatus& status) {
        // The position of the status's entry serves as its sort key. A status that matches no
        // entry gets the number of entries and so sorts behind the rest.
        UIndex i = 0;
        while (i < project.defaults.GetSize() && !(project.defaults[i].type == status.type &&
                                                   project.defaults[i].variation == status.variation))
            ++i;
        return i;
    };
    project.defaultValueStatuses.Sort(
        [&](const DefaultValueStatus& a, const DefaultValueStatus& b) { return entryOf(a) < entryOf(b); });
}

}  // namespace

GSErrCode ACAPI_Element_GetPropertyValuesOfDefaultElem(const API_ElemType& type,
                                                       const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                                       GS::Array<API_Property>& properties)
{
    properties.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetPropertyValuesOfDefaultElem"))
        return failure;
    if (ElemTypeKey(type.typeID) == nullptr) return APIERR_BADELEMENTTYPE;
    const Project& project = Host::GetProject();
    // A copy of the settings in effect, so it can be read like an element although the variation
    // may have no entry.
    const Element settings = DefaultElementOf(project, type.typeID, type.variationID);
    // A variation without an entry of its own reads the generic entry's statuses with its values.
    const Element* inEffect = DefaultsInEffect(project, type.typeID, type.variationID);
    const API_ElemVariationID statusesOf = inEffect != nullptr ? inEffect->variation : type.variationID;
    GS::Array<API_Property> read;
    for (const API_PropertyDefinition& item : propertyDefinitions) {
        const PropertyDefinition* definition = FindPropertyDefinition(project, item.guid);
        if (definition == nullptr) return APIERR_BADID;
        // Availability is judged against the default settings, as it is for a placed element.
        API_Property property = ReadProperty(project, settings, *definition);
        // A status describes the default value, so it is applied only to a property still at its
        // default. One with a stored value keeps the normal status, and so does an unavailable
        // one, which is not marked as default.
        for (const DefaultValueStatus& status : project.defaultValueStatuses)
            if (status.type == type.typeID && status.variation == statusesOf &&
                status.definition == definition->guid && property.isDefault)
                property.value.variantStatus = status.status;
        read.Push(property);
    }
    // As with placed elements, the result is handed over only when every definition was found.
    properties = read;
    return NoError;
}

GSErrCode ACAPI_Element_SetPropertiesOfDefaultElem(const API_ElemType& type, const GS::Array<API_Property>& properties)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_SetPropertiesOfDefaultElem")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_SetPropertiesOfDefaultElem"); err != NoError)
        return err;
    if (ElemTypeKey(type.typeID) == nullptr) return APIERR_BADELEMENTTYPE;
    Project& project = Host::GetProject();
    // Edited as a copy: until StoreDefaultElement runs, the project is unchanged, so a failed
    // check needs no cleanup.
    Element settings = DefaultElementOf(project, type.typeID, type.variationID);
    std::vector<PropertyWrite> writes;
    if (const GSErrCode err = CheckProperties(project, settings, properties, writes); err != NoError) return err;
    // Applied in the order given, so when a definition occurs twice the last entry decides.
    for (PropertyWrite& write : writes) ApplyProperty(settings, std::move(write));
    StoreDefaultElement(project, settings);
    // A written property no longer carries its old status, and this holds for resets too. It must
    // follow StoreDefaultElement, which may copy the generic entry's statuses to a new variation;
    // clearing earlier would let them return.
    for (const API_Property& property : properties) {
        // Walks backwards because a deletion shifts the later entries down, which would make a
        // forward loop skip one. The index is unsigned, so it runs from the size to 1 and
        // subtracts on access.
        for (UIndex i = project.defaultValueStatuses.GetSize(); i > 0; --i) {
            const DefaultValueStatus& status = project.defaultValueStatuses[i - 1];
            if (status.type == type.typeID && status.variation == type.variationID &&
                status.definition == property.definition.guid)
                project.defaultValueStatuses.Delete(i - 1);
        }
    }
    return NoError;
}

GSErrCode ACAPI_Element_SetProperties(const API_Guid& elemGuid, const GS::Array<API_Property>& properties)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_SetProperties")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_SetProperties"); err != NoError) return err;
    // Read through a const project while checking; the writable element comes from
    // PreparePropertyChange once the request is accepted.
    const Project& project = Host::GetProject();
    const Element* found = FindElement(project, elemGuid);
    if (found == nullptr) return APIERR_BADID;
    std::vector<PropertyWrite> writes;
    if (const GSErrCode err = CheckProperties(project, *found, properties, writes); err != NoError) return err;
    // The open undo step keeps the values it needs, not the whole element.
    Element* element = nullptr;
    for (PropertyWrite& write : writes) {
        // Must come before ApplyProperty for each write, as the undo step needs the value that is
        // about to be replaced. It also receives the total number of writes.
        element = HostImpl::PreparePropertyChange(elemGuid, write.definition, write.reset,
                                                  static_cast<UInt32>(writes.size()));
        ApplyProperty(*element, std::move(write));
    }
    // An empty write still moves the stamp, and the step keeps the stamp it had.
    if (element == nullptr) element = HostImpl::PreparePropertyChange(elemGuid, APINULLGuid, true);
    // Stamped once, after the last value is in place, however many properties were written.
    HostImpl::StampElement(*element);
    return NoError;
}
