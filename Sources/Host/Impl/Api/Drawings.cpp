// The link records of drawings placed on layouts.
#include <algorithm>
#include <string>
#include <utility>

#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

// The project file keeps the texts within 255 bytes; the cut only guards the zero at the end.
template <std::size_t N>
void CopyText(const GS::UniString& text, char (&to)[N])
{
    const std::string bytes = text.ToUtf8();
    // One byte is left for the zero: with an array of 8, a text of 10 bytes keeps its first 7.
    const std::size_t length = std::min(bytes.size(), N - 1);
    std::copy_n(bytes.data(), length, to);
    // Fills the whole rest of the array, so no old bytes stay behind a short text.
    std::fill(to + length, to + N, '\0');
}

}  // namespace

GSErrCode ACAPI_Database_GetDrawingLink(const API_Guid& drawingGuid, API_DrawingLinkInfo* linkInfo)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Database_GetDrawingLink")) return failure;
    if (linkInfo == nullptr) return APIERR_BADPARS;
    const Host::Model::Element* drawing = Host::Model::FindElement(std::as_const(Host::GetProject()), drawingGuid);
    if (drawing == nullptr) return APIERR_BADID;
    if (drawing->type != API_DrawingID) return APIERR_BADELEMENTTYPE;
    const Host::Model::DrawingLink& link = drawing->drawing.link;
    *linkInfo = API_DrawingLinkInfo();
    linkInfo->linkTypeID = link.type;
    linkInfo->linkFlags = link.flags;
    CopyText(link.viewId, linkInfo->viewPointId);
    CopyText(link.viewName, linkInfo->viewPointName);
    // The caller owns this string and releases it with ACAPI_Database_DisposeDrawingLink. It is
    // made after the last error return, so a failed call leaves nothing to release.
    linkInfo->linkPath = new GS::UniString();
    return NoError;
}

GSErrCode ACAPI_Database_DisposeDrawingLink(API_DrawingLinkInfo* linkInfo)
{
    if (linkInfo == nullptr) return APIERR_BADPARS;
    delete linkInfo->linkPath;
    // Deleting null does nothing, so with the pointer cleared a second call on the same record is
    // harmless.
    linkInfo->linkPath = nullptr;
    return NoError;
}
