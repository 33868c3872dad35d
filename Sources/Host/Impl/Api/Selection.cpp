/*
 * Reads and edits the project's selection, which is a plain list of element GUIDs. Reading looks
 * each GUID up among the elements and passes over those that no longer resolve, while selecting
 * refuses a GUID it cannot resolve.
 */
#include "API/Selection.hpp"

#include <utility>

#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "Project.hpp"

namespace {

API_Neig NeigOf(const Host::Model::Element& element)
{
    API_Neig neig;
    neig.neigID = HostImpl::NeigIdOfType(element.type, &neig.inIndex);
    neig.guid = element.guid;
    return neig;
}

}  // namespace

GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool onlyEditable,
                              bool /*ignorePartialSelection*/)
{
    // Both outputs are reset before the empty check, so a caller that gets APIERR_NOSEL never
    // reads results of an earlier call.
    const Host::Model::Project& project = Host::GetProject();
    if (selectionInfo != nullptr) *selectionInfo = API_SelectionInfo();
    if (selNeigs != nullptr) selNeigs->Clear();
    if (project.selection.IsEmpty()) return APIERR_NOSEL;

    API_SelectionInfo info;
    info.typeID = API_SelElems;
    for (const API_Guid& guid : project.selection) {
        const Host::Model::Element* element = Host::Model::FindElement(project, guid);
        if (element == nullptr) continue;
        const bool editable = HostImpl::PassesFilter(project, *element, APIFilt_IsEditable, APIVarId_Generic);
        ++info.sel_nElem;
        if (editable) ++info.sel_nElemEdit;
        // onlyEditable narrows the neigs but not the counts: with three elements of which two are
        // editable, sel_nElem is 3, sel_nElemEdit is 2 and two neigs come back.
        if (selNeigs != nullptr && (editable || !onlyEditable)) selNeigs->Push(NeigOf(*element));
    }
    if (selectionInfo != nullptr) *selectionInfo = info;
    return NoError;
}

GSErrCode ACAPI_Selection_Select(const GS::Array<API_Neig>& selNeigs, bool add)
{
    Host::Model::Project& project = Host::GetProject();
    // All GUIDs are checked before the first change, so APIERR_BADID leaves the selection as it
    // was.
    for (const API_Neig& neig : selNeigs)
        if (Host::Model::FindElement(std::as_const(project), neig.guid) == nullptr) return APIERR_BADID;
    for (const API_Neig& neig : selNeigs) {
        if (add && !project.selection.Contains(neig.guid)) project.selection.Push(neig.guid);
        // Without add the given elements are taken out; the rest of the selection stays.
        if (!add) project.selection.DeleteAll(neig.guid);
    }
    return NoError;
}

GSErrCode ACAPI_Selection_DeselectAll()
{
    Host::GetProject().selection.Clear();
    return NoError;
}

GSErrCode ACAPI_Element_NeigIDToElemType(API_NeigID neigID, API_ElemType& type)
{
    const API_ElemTypeID id = HostImpl::TypeOfNeigId(neigID);
    if (id == API_ZombieElemID) return APIERR_BADPARS;
    type = API_ElemType(id);
    return NoError;
}
