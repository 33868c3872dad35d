/*
 * Answers whether one property definition applies to one element of the open project. The
 * host-call check runs first, then both ids are looked up, and the model decides; the result stays
 * false whenever an error is returned.
 */
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_Element_IsPropertyDefinitionAvailable(const API_Guid& elemGuid, const API_Guid& propertyDefinitionGuid,
                                                      bool& isAvailable)
{
    isAvailable = false;
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_IsPropertyDefinitionAvailable"))
        return failure;
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::Element* element = Host::Model::FindElement(project, elemGuid);
    const Host::Model::PropertyDefinition* definition = Host::Model::FindPropertyDefinition(project, propertyDefinitionGuid);
    // An unknown id is an error, whereas a known pair that does not match gives NoError with
    // false.
    if (element == nullptr || definition == nullptr) return APIERR_BADID;
    isAvailable = Host::Model::IsPropertyAvailable(*element, *definition);
    return NoError;
}
