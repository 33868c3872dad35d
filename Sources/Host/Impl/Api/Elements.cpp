/*
 * Answers basic questions about placed elements, such as their header, type name and ID text, and
 * changes the ID text. Elements are looked up by GUID in the current project, and an unknown GUID
 * gives APIERR_BADID. The header's memo flag is worked out on each request from the data the
 * element holds, with the helpers at the top. The one call that writes checks the write scope
 * first and stamps the element afterwards.
 */
#include "API/Elements.hpp"

#include <utility>

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "ElementIndex.hpp"

namespace {

// Owning an element isn't enough: one of the owned elements must be found in the project and be of
// a part type.
bool OwnsParts(const Host::Model::Element& element)
{
    const Host::Model::Project& project = Host::GetProject();
    for (const API_Guid& guid : HostImpl::OwnedElements(project, element.guid)) {
        const Host::Model::Element* part = Host::Model::FindElement(project, guid);
        if (part != nullptr && HostImpl::IsPartType(part->type)) return true;
    }
    return false;
}

// Its own parameters or its library part's defaults.
bool HasParameters(const Host::Model::Element& element)
{
    if (!element.gdlParameters.IsEmpty()) return true;
    const Host::Model::Project& project = Host::GetProject();
    const Int32 part = Host::Model::FindLibraryPartIndex(project, element.libraryPart);
    // Library part indexes count from 1, so index 3 reads parts[2], and an index that isn't
    // positive means that there is no part to read.
    return part > 0 && !project.library.parts[part - 1].parameters.IsEmpty();
}

bool HasMemo(const Host::Model::Element& element)
{
    // For a change marker the polygon alone decides, even if it has parameters or owned parts.
    if (element.type == API_ChangeMarkerID) return !element.polygon.IsEmpty();
    return !element.polygon.IsEmpty() || HasParameters(element) || element.morph.has_value() ||
           OwnsParts(element) || !element.placement.segments.IsEmpty() ||
           element.dimension.has_value();
}

}  // namespace

// The head's GUID is the input and the other fields are filled from the element. Until the element
// is found nothing is written, so a failed call leaves the head as it was.
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* head)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetHeader")) return failure;
    if (head == nullptr) return APIERR_BADPARS;
    if (head->guid == APINULLGuid) return APIERR_BADID;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), head->guid);
    if (element == nullptr) return APIERR_BADID;
    head->type = API_ElemType(element->type, element->variation);
    // The type and variation don't tell external elements apart, so their class ID is read from
    // the project's MEP data.
    if (element->type == API_ExternalElemID)
        head->type.classID = Host::Model::MepKindOf(Host::GetProject().mep, element->guid);
    head->layer = element->layer;
    head->floorInd = element->story;
    head->hotlinkGuid = element->hotlinkGuid;
    head->renovationStatus = element->renovationStatus;
    head->renovationFilterGuid = element->renovationFilterGuid;
    head->hasMemo = HasMemo(*element);
    head->modiStamp = element->modiStamp;
    return NoError;
}

// Needs no project, just the type table. A type without a display name gives APIERR_BADPARS and
// leaves typeName unchanged.
GSErrCode ACAPI_Element_GetElemTypeName(const API_ElemType& type, GS::UniString& typeName)
{
    const char* name = Host::Model::ElemTypeDisplayName(type.typeID);
    if (name == nullptr) return APIERR_BADPARS;
    typeName = name;
    return NoError;
}

GSErrCode ACAPI_Element_GetElementInfoString(const API_Guid* guid, GS::UniString* infoString)
{
    if (guid == nullptr || infoString == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* element = Host::Model::FindElement(std::as_const(Host::GetProject()), *guid);
    if (element == nullptr) return APIERR_BADID;
    *infoString = element->id;
    return NoError;
}

// The host call comes before the write scope, and both before the arguments, so a null argument
// outside a write scope is reported as the scope error.
GSErrCode ACAPI_Element_ChangeElementInfoString(const API_Guid* guid, const GS::UniString* infoString)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_ChangeElementInfoString")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_ChangeElementInfoString"); err != NoError) return err;
    if (guid == nullptr || infoString == nullptr) return APIERR_BADPARS;
    Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), *guid);
    if (element == nullptr) return APIERR_BADID;
    element->id = *infoString;
    HostImpl::StampElement(*element);
    return NoError;
}
