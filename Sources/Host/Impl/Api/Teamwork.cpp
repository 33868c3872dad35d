/*
 * Reserves elements for the project's current user in a teamwork project. One pass checks the
 * GUIDs and a second one reserves, so an unknown GUID changes nothing.
 */
#include "API/Teamwork.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "ElementStamps.hpp"
#include "Project.hpp"

GSErrCode ACAPI_Teamwork_ReserveElements(const GS::Array<API_Guid>& elements,
                                         GS::HashTable<API_Guid, short>* conflicts, bool withDialog)
{
    Host::Model::Project& project = Host::GetProject();
    if (conflicts != nullptr) conflicts->Clear();
    if (!project.info.teamwork) return APIERR_NOTINTEAMWORK;
    for (const API_Guid& guid : elements)
        if (Host::Model::FindElement(std::as_const(project), guid) == nullptr) return APIERR_BADID;

    const short me = project.info.userId;
    bool anyConflict = false;
    for (const API_Guid& guid : elements) {
        Host::Model::Element& element = *Host::Model::FindElement(project, guid);
        // An element already held by this user is neither stamped nor logged again.
        if (element.reservedBy == me) continue;
        // Zero means unreserved; another user's element is reported and skipped, while the rest
        // are still reserved and the call returns NoError.
        if (element.reservedBy != 0) {
            anyConflict = true;
            if (conflicts != nullptr) conflicts->Put(guid, element.reservedBy);
            continue;
        }
        element.reservedBy = me;
        HostImpl::StampElement(element);
        HostImpl::Editing().reservationChanges.push_back({guid, me});
    }
    // Counted once per call, however many elements conflict.
    if (anyConflict && withDialog) ++HostImpl::Editing().reservationDialogs;
    return NoError;
}
