/*
 * Reads the classifications and property values attached to an attribute. Both calls empty the
 * output, enter the host call, and let FindCarrier separate an attribute that does not exist,
 * which is an error, from one that exists but carries no values. Only then do they combine what
 * the building material stores with the project's classification systems or property definitions.
 */
#include "API/AttributeValues.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "PropertyValues.hpp"

namespace {

using namespace Host::Model;

// Only building materials carry values; any other attribute that exists has none.
GSErrCode FindCarrier(const Project& project, const API_Attr_Head& head, const BuildingMaterial** material)
{
    *material = nullptr;
    // Three outcomes: an error, NoError with a material, or NoError with material left null.
    // Callers must test the pointer even after success.
    if (head.typeID == API_BuildingMaterialID) {
        *material = FindBuildingMaterial(project, head.index);
        return *material != nullptr ? NoError : APIERR_BADINDEX;
    }
    if (head.typeID == API_LayerID) return FindLayer(project, head.index) != nullptr ? NoError : APIERR_BADINDEX;
    // An index of 0 makes the lookup below go by name, and no name is passed on, so it is refused
    // here.
    if (head.index == 0) return APIERR_BADINDEX;
    API_Attribute attribute;
    attribute.header.typeID = head.typeID;
    attribute.header.index = head.index;
    // Just the result code matters; the scratch attribute it fills is dropped.
    return GetOtherAttribute(project, attribute);
}

}  // namespace

GSErrCode ACAPI_Attribute_GetClassificationItems(const API_Attr_Head& head,
                                                 GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs)
{
    // Emptied before anything can fail, so an error never leaves results of an earlier call
    // behind.
    systemItemPairs.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Attribute_GetClassificationItems")) return failure;
    const Project& project = Host::GetProject();
    const BuildingMaterial* material = nullptr;
    if (const GSErrCode err = FindCarrier(project, head, &material)) return err;
    if (material == nullptr) return NoError;
    // Walks the project's systems rather than the material's own table, so pairs follow the
    // project's order, and a system in which the material has no item gives no pair.
    for (const auto& system : project.classificationSystems) {
        const API_Guid* item = material->classification.GetPtr(system.key);
        if (item != nullptr) systemItemPairs.Push(GS::Pair<API_Guid, API_Guid>(system.key, *item));
    }
    return NoError;
}

GSErrCode ACAPI_Attribute_GetPropertyValues(const API_Attr_Head& head,
                                            const GS::Array<API_PropertyDefinition>& propertyDefinitions,
                                            GS::Array<API_Property>& properties)
{
    properties.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Attribute_GetPropertyValues")) return failure;
    const Project& project = Host::GetProject();
    const BuildingMaterial* material = nullptr;
    if (const GSErrCode err = FindCarrier(project, head, &material)) return err;
    // Collected aside so the answer is all or nothing: if the second of three definitions is
    // unknown, properties stays empty instead of holding the first value.
    GS::Array<API_Property> read;
    for (const API_PropertyDefinition& requested : propertyDefinitions) {
        // Only the GUID of the requested definition is used; the rest comes from the project's own
        // definition.
        const PropertyDefinition* definition = FindPropertyDefinition(project, requested.guid);
        if (definition == nullptr) return APIERR_BADID;
        // A null stored value means the attribute has none of its own. The property is still
        // returned, so the output matches the request in length and order.
        const PropertyValue* stored = material != nullptr ? material->properties.GetPtr(definition->guid) : nullptr;
        read.Push(HostImpl::PropertyWithValue(project, *definition, stored));
    }
    properties = read;
    return NoError;
}
