/*
 * Runs tool commands on a list of elements and tells whether groups are suspended.
 * ACAPI_Element_Tool enters the host call, then passes control to the handler of the command, and
 * a command without a handler gives APIERR_BADPARS. The suspend flag is kept in the shared host
 * state, where the toggle writes it and the view query reads it.
 */
#include "API/ElementTool.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "Api/ElementGroups.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "Project.hpp"

namespace {

// Works in two passes. The first checks that each element exists and is editable, the second
// unlocks them, so one bad GUID leaves the whole list unchanged.
GSErrCode Unlock(const GS::Array<API_Guid>& elements)
{
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_Tool"); err != NoError) return err;
    Host::Model::Project& project = Host::GetProject();
    for (const API_Guid& guid : elements) {
        const Host::Model::Element* element = Host::Model::FindElement(std::as_const(project), guid);
        if (element == nullptr) return APIERR_BADID;
        // What comes from a hotlink is locked by its source file.
        if (element->hotlinkGuid != APINULLGuid) return APIERR_NOTEDITABLE;
    }
    for (const API_Guid& guid : elements) {
        // The first pass has found each GUID, so the lookup can't give null here. A GUID listed
        // twice is simply unlocked and stamped again.
        Host::Model::Element& element = *Host::Model::FindElement(project, guid);
        element.locked = false;
        HostImpl::StampElement(element);
    }
    return NoError;
}

// Flips the flag instead of setting it, so a second call restores the first state. The command's
// element list plays no part.
GSErrCode ToggleSuspendGroups()
{
    HostImpl::State().suspendGroups = !HostImpl::State().suspendGroups;
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elements, API_ToolCmdID command, void* /*param*/)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Tool")) return failure;
    switch (command) {
        case APITool_Unlock: return Unlock(elements);
        case APITool_SuspendGroups: return ToggleSuspendGroups();
        case APITool_Group:
            // Failable on its own, so that a caller's fallback from the group call can be tested.
            if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_Tool/GRUP")) return failure;
            return HostImpl::GroupByTool(elements);
    }
    return APIERR_BADPARS;
}

GSErrCode ACAPI_View_IsSuspendGroupOn(bool* isSuspendGroupOn)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_View_IsSuspendGroupOn")) return failure;
    if (isSuspendGroupOn == nullptr) return APIERR_BADPARS;
    *isSuspendGroupOn = HostImpl::State().suspendGroups;
    return NoError;
}
