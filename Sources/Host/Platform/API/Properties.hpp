#pragma once
// Property groups, property definitions and the property values of elements.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Numbered as the value types of values throughout the add-on (0 undefined ... 5 GUID).
enum API_VariantType : Int32 {
    API_PropertyUndefinedValueType = 0,
    API_PropertyIntegerValueType = 1,
    API_PropertyRealValueType = 2,
    API_PropertyStringValueType = 3,
    API_PropertyBooleanValueType = 4,
    API_PropertyGuidValueType = 5,
};
using API_PropertyValueType = API_VariantType;

enum API_PropertyCollectionType : Int32 {
    API_PropertyUndefinedCollectionType = 0,
    API_PropertySingleCollectionType = 1,
    API_PropertyListCollectionType = 2,
    API_PropertySingleChoiceEnumerationCollectionType = 3,
    API_PropertyMultipleChoiceEnumerationCollectionType = 4,
};

enum API_PropertyMeasureType : Int32 {
    API_PropertyUndefinedMeasureType = 0,
    API_PropertyDefaultMeasureType = 1,
    API_PropertyLengthMeasureType = 2,
    API_PropertyAreaMeasureType = 3,
    API_PropertyVolumeMeasureType = 4,
    API_PropertyAngleMeasureType = 5,
};

// Groups and definitions: built-in static (0), built-in dynamic (1), the project's own (2).
enum API_PropertyGroupType : Int32 {
    API_PropertyStaticBuiltInGroupType = 0,
    API_PropertyDynamicBuiltInGroupType = 1,
    API_PropertyCustomGroupType = 2,
};

enum API_PropertyDefinitionType : Int32 {
    API_PropertyStaticBuiltInDefinitionType = 0,
    API_PropertyDynamicBuiltInDefinitionType = 1,
    API_PropertyCustomDefinitionType = 2,
};

enum API_PropertyDefinitionFilter : Int32 {
    API_PropertyDefinitionFilter_UserDefined = 0,
    API_PropertyDefinitionFilter_BuiltIn = 1,
    API_PropertyDefinitionFilter_All = 2,
};

// Whether a property value holds anything: 2 is a value of its own.
enum API_VariantStatus : Int32 {
    API_VariantStatusNull = 0,
    API_VariantStatusUserUndefined = 1,
    API_VariantStatusNormal = 2,
};

// Whether the element has the property at all: 0 the definition is not available for the
// element, 1 not evaluated, 2 the property has a value.
enum API_PropertyStatus : Int32 {
    API_Property_NotAvailable = 0,
    API_Property_NotEvaluated = 1,
    API_Property_HasValue = 2,
};

// One primitive value; only the member of its type is meaningful.
struct API_Variant {
    API_VariantType type = API_PropertyUndefinedValueType;
    Int32 intValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    GS::UniString uniStringValue;
    API_Guid guidValue;
};

struct API_SingleVariant {
    API_Variant variant;
};

struct API_ListVariant {
    GS::Array<API_Variant> variants;
};

// One enumeration value: its key (a GUID variant), what is shown, and the optional value
// behind it (type undefined when there is none).
struct API_SingleEnumerationVariant {
    API_Variant keyVariant;
    API_Variant displayVariant;
    API_Variant nonDisplayVariant;
};

struct API_MultipleEnumerationVariant {
    GS::Array<API_SingleEnumerationVariant> variants;
};

// A value, shaped by its definition's collection type:
// - single: singleVariant.variant;
// - list: listVariant.variants;
// - single enumeration: the chosen key as a GUID variant in singleVariant.variant (undefined when
//   nothing is chosen), and the chosen value whole in singleEnumVariant;
// - multiple enumeration: the chosen keys as GUID variants in listVariant.variants, and the chosen
//   values whole in multipleEnumVariant.variants, both in the order they were chosen.
// The GUID keys are what counts; the enumeration members are there to read display values.
struct API_PropertyValue {
    API_VariantStatus variantStatus = API_VariantStatusNull;
    API_SingleVariant singleVariant;
    API_ListVariant listVariant;
    API_SingleEnumerationVariant singleEnumVariant;
    API_MultipleEnumerationVariant multipleEnumVariant;
};

struct API_PropertyDefaultValue {
    bool hasExpression = false;
    GS::Array<GS::UniString> propertyExpressions;  // texts; "###Property:…GUID###" names a property
    API_PropertyValue basicValue;
};

struct API_PropertyGroup {
    API_PropertyGroupType groupType = API_PropertyCustomGroupType;
    API_Guid guid;
    GS::UniString name;
    GS::UniString description;
};

struct API_PropertyDefinition {
    API_Guid guid;
    API_Guid groupGuid;
    GS::UniString name;
    GS::UniString description;
    API_PropertyDefinitionType definitionType = API_PropertyCustomDefinitionType;
    API_PropertyValueType valueType = API_PropertyUndefinedValueType;
    API_PropertyCollectionType collectionType = API_PropertyUndefinedCollectionType;
    API_PropertyMeasureType measureType = API_PropertyUndefinedMeasureType;
    API_PropertyDefaultValue defaultValue;
    GS::Array<API_SingleEnumerationVariant> possibleEnumValues;
    bool canValueBeEditable = true;
    // The classification items the definition is available for. A definition available for
    // every element lists every item of the project.
    GS::Array<API_Guid> availability;
};

// A definition with an element's value of it.
struct API_Property {
    API_PropertyDefinition definition;
    API_PropertyValue value;
    // The element has no value of its own; value then holds the definition's default.
    bool isDefault = true;
    API_PropertyStatus status = API_Property_NotAvailable;
};

// Reading an element's properties. An unknown element or definition gives APIERR_BADID. A
// definition that is not available for the element gives NoError with status
// API_Property_NotAvailable, isDefault false and an empty value (variant status null, variant
// type undefined). Otherwise status is API_Property_HasValue with variant status normal; an
// element without a value of its own gets isDefault and the definition's default value.
GSErrCode ACAPI_Element_GetPropertyValue(const API_Guid& elemGuid, const API_Guid& propertyDefinitionGuid,
                                         API_Property& property);
// One property per definition, in the given order (only the definitions' GUIDs are read).
// properties is emptied first and stays empty on an error.
GSErrCode ACAPI_Element_GetPropertyValues(const API_Guid& elemGuid,
                                          const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                          GS::Array<API_Property>& properties);
GSErrCode ACAPI_Element_GetPropertyValuesByGuid(const API_Guid& elemGuid,
                                                const GS::Array<API_Guid>& propertyDefinitionGuids,
                                                GS::Array<API_Property>& properties);
// Writes the element's values of the properties' definitions, all or none. A property with
// isDefault drops the element's own value, so the definition's default shows again; any other
// gives its value, shaped as ACAPI_Element_GetPropertyValues reads it. APIERR_BADID for an
// unknown element or definition, APIERR_BADPARS for a definition not available for the
// element or a value whose type or shape the definition does not take, APIERR_READONLY for a
// definition whose values cannot be edited.
GSErrCode ACAPI_Element_SetProperties(const API_Guid& elemGuid, const GS::Array<API_Property>& properties);
// Whether the definition is available for the element (by its classification). APIERR_BADID for
// an unknown element or definition.
GSErrCode ACAPI_Element_IsPropertyDefinitionAvailable(const API_Guid& elemGuid, const API_Guid& propertyDefinitionGuid,
                                                      bool& isAvailable);
// The definitions available for the element, in the project's order. Every definition of the
// project is a user-defined one, so API_PropertyDefinitionFilter_BuiltIn gives none.
GSErrCode ACAPI_Element_GetPropertyDefinitions(const API_Guid& elemGuid, API_PropertyDefinitionFilter filter,
                                               GS::Array<API_PropertyDefinition>& propertyDefinitions);

// The definitions available for the tool's default element of the type (by its default items),
// as ACAPI_Element_GetPropertyDefinitions gives them for an element. The variation is ignored.
GSErrCode ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(const API_ElemType& type,
                                                            API_PropertyDefinitionFilter filter,
                                                            GS::Array<API_PropertyDefinition>& propertyDefinitions);

// The values of the tool's default element of the type, read as ACAPI_Element_GetPropertyValues
// reads an element's; a value the default element holds none of keeps isDefault and has variant
// status null or user undefined. The host keeps one default element per type: the variation is
// ignored. APIERR_BADELEMENTTYPE for a type without a tool.
GSErrCode ACAPI_Element_GetPropertyValuesOfDefaultElem(const API_ElemType& type,
                                                       const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                                       GS::Array<API_Property>& properties);
// Writes the default element's values as ACAPI_Element_SetProperties writes an element's, all or
// none, only inside an undoable command; a written value's variant status is normal again.
GSErrCode ACAPI_Element_SetPropertiesOfDefaultElem(const API_ElemType& type, const GS::Array<API_Property>& properties);

// Groups and definitions of the project. The arrays are emptied first.
GSErrCode ACAPI_Property_GetPropertyGroups(GS::Array<API_PropertyGroup>& groups);
// By group.guid; APIERR_BADID when there is no such group.
GSErrCode ACAPI_Property_GetPropertyGroup(API_PropertyGroup& group);
// The definitions of one group; APIERR_BADID for an unknown group.
GSErrCode ACAPI_Property_GetPropertyDefinitions(const API_Guid& groupGuid,
                                                GS::Array<API_PropertyDefinition>& propertyDefinitions);
// By definition.guid; APIERR_BADID when there is no such definition.
GSErrCode ACAPI_Property_GetPropertyDefinition(API_PropertyDefinition& definition);
// Gives the definition found by definition.guid the record's name and description. APIERR_BADID
// when there is no such definition, APIERR_BADPARS for an empty name. Accepted outside an
// undoable command too, where it leaves no undo step.
GSErrCode ACAPI_Property_ChangePropertyDefinition(const API_PropertyDefinition& definition);
