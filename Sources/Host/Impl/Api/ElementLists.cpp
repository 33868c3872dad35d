/*
 * Lists the guids of elements that match a type, belong to the current database and pass the
 * filter. One walk over all project elements applies these tests in that order, cheapest first,
 * and the output list is emptied before the walk begins.
 */
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"

GSErrCode ACAPI_Element_GetElemList(const API_ElemType& type, GS::Array<API_Guid>* elemList,
                                    API_ElemFilterFlags filterBits, API_ElemVariationID variationID,
                                    const API_Guid& /*renovationFilterGuid*/)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetElemList")) return failure;
    if (elemList == nullptr) return APIERR_BADPARS;
    elemList->Clear();
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::Workspace& workspace = project.workspace;
    // An explicit variation argument wins; the one inside the type is used only when the argument
    // is generic.
    const API_ElemVariationID variation = variationID != APIVarId_Generic ? variationID : type.variationID;
    // A view database also lists the model elements it shows.
    const GS::Array<API_Guid>* shows = nullptr;
    // Stays null when no database entry has the current guid, and then placement alone decides.
    for (const Host::Model::Database& database : workspace.databases)
        if (database.guid == workspace.currentDatabase) shows = &database.shows;
    for (const auto& entry : project.elements) {
        const Host::Model::Element& element = entry.value;
        // API_ZombieElemID stands for every type.
        if (type.typeID != API_ZombieElemID && element.type != type.typeID) continue;
        // Only what is placed in the current database; the floor plan holds what no other lists.
        API_Guid database;
        workspace.elementDatabases.Get(element.guid, &database);
        if (database != workspace.currentDatabase && (shows == nullptr || !shows->Contains(element.guid))) continue;
        if (HostImpl::PassesFilter(project, element, filterBits, variation)) elemList->Push(element.guid);
    }
    return NoError;
}
