#pragma once
// IFC properties of elements. Only single values are kept by the project.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum API_IFCPropertyType : Int32 {
    API_IFCPropertySingleValueType = 0,
    API_IFCPropertyListValueType = 1,
    API_IFCPropertyBoundedValueType = 2,
    API_IFCPropertyEnumeratedValueType = 3,
    API_IFCPropertyTableValueType = 4,
};

enum API_IFCPropertyAnyValueType : Int32 {
    API_IFCPropertyAnyValueIntegerType = 0,
    API_IFCPropertyAnyValueRealType = 1,
    API_IFCPropertyAnyValueBooleanType = 2,
    API_IFCPropertyAnyValueLogicalType = 3,
    API_IFCPropertyAnyValueStringType = 4,
};

// IFC's three-valued logical, as kept in intValue.
constexpr Int64 API_IFCLogicalFalse = 0;
constexpr Int64 API_IFCLogicalUnknown = 1;
constexpr Int64 API_IFCLogicalTrue = 2;

// One primitive value; the member of its type is meaningful (intValue for integers and logicals).
struct API_IFCPropertyAnyValue {
    API_IFCPropertyAnyValueType primitiveType = API_IFCPropertyAnyValueStringType;
    Int64 intValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    GS::UniString stringValue;
};

// A value with its IFC type name ("IfcLabel", "IfcLengthMeasure" ...).
struct API_IFCPropertyValue {
    GS::UniString valueType;
    API_IFCPropertyAnyValue value;
};

struct API_IFCPropertySingleValue {
    API_IFCPropertyValue nominalValue;
};

struct API_IFCPropertyHead {
    API_IFCPropertyType propertyType = API_IFCPropertySingleValueType;
    GS::UniString propertySetName;
    GS::UniString propertyName;
};

// singleValue is meaningful for head.propertyType API_IFCPropertySingleValueType.
struct API_IFCProperty {
    API_IFCPropertyHead head;
    API_IFCPropertySingleValue singleValue;
};

// The element's IFC properties in the project's order. Every property the project holds is a
// stored one, so storedOnly changes nothing. APIERR_BADID for an unknown element, APIERR_BADPARS
// for a null array; the array is emptied first.
GSErrCode ACAPI_Element_GetIFCProperties(const API_Guid& elemGuid, bool storedOnly,
                                         GS::Array<API_IFCProperty>* properties);
