/*
 * Plays the user's part in input calls: points come from a queue filled beforehand, and highlights
 * are stored in the editing state. A popped point is also matched against the project's elements,
 * so the caller learns what was hit as well as where.
 */
#include "API/UserInput.hpp"

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "HostInput.hpp"
#include "Project.hpp"

namespace {

// A click lands on what is shown: visible layers of the current story.
API_Neig ClickedNeig(const API_Coord& point)
{
    const Host::Model::Project& project = Host::GetProject();
    // The first match in the table's order wins, even if a later element lies nearer to the point.
    for (const auto& entry : project.elements) {
        const Host::Model::Element& element = entry.value;
        API_Neig neig;
        neig.neigID = HostImpl::NeigIdOfType(element.type, &neig.inIndex);
        // Types without a neig cannot be hit, and the cheap tests run before the filter.
        if (neig.neigID == APINeig_None || !HostImpl::IsNearPosition(element, point)) continue;
        if (!HostImpl::PassesFilter(project, element, APIFilt_OnVisibleLayer | APIFilt_OnCurrentStory,
                                    APIVarId_Generic))
            continue;
        neig.guid = element.guid;
        return neig;
    }
    // A click on nothing gives a default neig; the point itself still counts.
    return API_Neig();
}

}  // namespace

GSErrCode ACAPI_UserInput_GetPoint(API_GetPointType* pointInfo)
{
    // Checked before the pop, so a bad call uses up no queued point.
    if (pointInfo == nullptr || pointInfo->prompt.GetLength() > API_UniLen) return APIERR_BADPARS;
    Host::PointInput input;
    // An empty queue acts as a user who cancels.
    if (!Host::PopPointInput(&input)) return APIERR_CANCEL;
    pointInfo->pos = API_Coord3D{input.x, input.y, input.z};
    pointInfo->neig = ClickedNeig(API_Coord{input.x, input.y});
    return NoError;
}

GSErrCode ACAPI_UserInput_SetElementHighlight(const GS::HashTable<API_Guid, API_RGBAColor>& highlightedElems,
                                              const API_RGBAColor* nonHighlightColor, const bool* wireframe3D)
{
    // Built from scratch, so each call replaces the former highlight whole, and an optional
    // argument left null does not carry over its earlier value.
    Host::Highlight highlight;
    for (const auto& entry : highlightedElems) highlight.elements.emplace_back(entry.key, entry.value);
    if (nonHighlightColor != nullptr) highlight.nonHighlightColor = *nonHighlightColor;
    if (wireframe3D != nullptr) highlight.wireframe3D = *wireframe3D;
    HostImpl::Editing().highlight = highlight;
    return NoError;
}
