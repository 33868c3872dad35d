/*
 * Translates renovation data into ids, either for an element record the caller holds or for an
 * element of the project. Both entry points clear the result, fetch a status and a filter from
 * their source and leave the choice between them to one shared helper.
 */
#include "API/Renovation.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// A status outside the three known ones gives APINULLGuid, and the call still reports NoError.
API_Guid StatusId(API_RenovationStatusType status)
{
    switch (status) {
        case API_ExistingStatus: return APIGuidFromString("6b1e0d52-3a01-4c7e-9f10-000000000001");
        case API_NewStatus: return APIGuidFromString("6b1e0d52-3a01-4c7e-9f10-000000000002");
        case API_DemolishedStatus: return APIGuidFromString("6b1e0d52-3a01-4c7e-9f10-000000000003");
        default: return APINULLGuid;
    }
}

// The query kind picks which of the two inputs becomes the id; an unknown kind leaves id
// untouched, which the callers have already set to null.
GSErrCode IdOf(API_RenovationStatusType status, const API_Guid& filter, const API_RenovationIdQuery& query,
               API_Guid& id)
{
    switch (query.kind) {
        case APIRenovationId_Status: id = StatusId(status); return NoError;
        case APIRenovationId_Filter: id = filter; return NoError;
        default: return APIERR_BADPARS;
    }
}

}  // namespace

GSErrCode ACAPI_Renovation_GetIdOfRecord(const API_Element* element, const API_RenovationIdQuery* query, API_Guid* id)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Renovation_GetIdOfRecord")) return failure;
    if (element == nullptr || query == nullptr || id == nullptr) return APIERR_BADPARS;
    *id = APINULLGuid;
    // Only the caller's header is read, so the record need not exist in the project.
    return IdOf(element->header.renovationStatus, element->header.renovationFilterGuid, *query, *id);
}

GSErrCode ACAPI_Renovation_GetIdOfElement(const API_Guid* elemGuid, const API_RenovationIdQuery* query, API_Guid* id)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Renovation_GetIdOfElement")) return failure;
    if (elemGuid == nullptr || query == nullptr || id == nullptr) return APIERR_BADPARS;
    *id = APINULLGuid;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), *elemGuid);
    if (element == nullptr) return APIERR_BADID;
    return IdOf(element->renovationStatus, element->renovationFilterGuid, *query, *id);
}
