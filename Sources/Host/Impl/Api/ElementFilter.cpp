/*
 * Answers whether one element of the current project passes the given filter bits and variation,
 * leaving the decision to HostImpl::PassesFilter; an unknown guid simply gives false.
 */
#include "API/ElementFilter.hpp"

#include "Editing.hpp"
#include "Project.hpp"

bool ACAPI_Element_Filter(const API_Guid& elemGuid, API_ElemFilterFlags filterBits, API_ElemVariationID variationID,
                          const API_Guid& renovationFilterGuid)
{
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::Element* element = Host::Model::FindElement(project, elemGuid);
    if (element == nullptr) return false;
    return HostImpl::PassesFilter(project, *element, filterBits, variationID);
}
