/*
 * Lists an element's IFC properties in the form the API uses. ACAPI_Element_GetIFCProperties finds
 * the element and converts its stored properties one by one, in their stored order. Each comes out
 * as a single-value property.
 */
#include "API/IFC.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using namespace Host::Model;

API_IFCPropertyAnyValueType ToApi(IfcPrimitive primitive)
{
    switch (primitive) {
        case IfcPrimitive::Integer: return API_IFCPropertyAnyValueIntegerType;
        case IfcPrimitive::Real: return API_IFCPropertyAnyValueRealType;
        case IfcPrimitive::Boolean: return API_IFCPropertyAnyValueBooleanType;
        case IfcPrimitive::Logical: return API_IFCPropertyAnyValueLogicalType;
        case IfcPrimitive::String: return API_IFCPropertyAnyValueStringType;
    }
    // Reached just for a value outside the enumeration, which is then reported as a string.
    return API_IFCPropertyAnyValueStringType;
}

API_IFCProperty ToApi(const IfcProperty& p)
{
    API_IFCProperty out;
    out.head.propertyType = API_IFCPropertySingleValueType;
    out.head.propertySetName = p.propertySet;
    out.head.propertyName = p.name;
    API_IFCPropertyValue& value = out.singleValue.nominalValue;
    value.valueType = p.valueType;
    value.value.primitiveType = ToApi(p.primitive);
    // The primitive type tells the reader which member holds the value, so just that member is
    // set. Integer and logical values share intValue and differ by the type alone.
    switch (p.primitive) {
        case IfcPrimitive::Integer:
        case IfcPrimitive::Logical: value.value.intValue = p.intValue; break;
        case IfcPrimitive::Real: value.value.doubleValue = p.realValue; break;
        case IfcPrimitive::Boolean: value.value.boolValue = p.boolValue; break;
        case IfcPrimitive::String: value.value.stringValue = p.textValue; break;
    }
    return out;
}

}  // namespace

GSErrCode ACAPI_Element_GetIFCProperties(const API_Guid& elemGuid, bool /*storedOnly*/,
                                         GS::Array<API_IFCProperty>* properties)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetIFCProperties")) return failure;
    if (properties == nullptr) return APIERR_BADPARS;
    // Cleared before the lookup, so an unknown GUID leaves an empty list and not the previous
    // element's properties.
    properties->Clear();
    const Element* element = FindElement(std::as_const(Host::GetProject()), elemGuid);
    if (element == nullptr) return APIERR_BADID;
    for (const IfcProperty& p : element->ifcProperties) properties->Push(ToApi(p));
    return NoError;
}
