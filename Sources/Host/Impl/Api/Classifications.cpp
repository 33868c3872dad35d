/*
 * Answers queries about classification systems and items, and puts items on elements or takes them
 * off. Calls find a system, item or element in the project by guid, and the ToApi overloads turn
 * model records into the ones the caller gets. An element keeps its classification as a table from
 * system guid to item guid, so it carries at most one item per system; the add, remove and search
 * calls rest on that. Calls that involve elements pass EnterHostCall before they look at the
 * project, and the two that write also need CheckWriteScope and an editable element, which they
 * stamp after the change.
 */
#include "API/Classifications.hpp"

#include "API/ErrorCodes.hpp"
#include "ElementStamps.hpp"
#include "HostCallState.hpp"
#include "Editing.hpp"
#include "HostState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using namespace Host::Model;

API_ClassificationSystem ToApi(const ClassificationSystem& system)
{
    API_ClassificationSystem out;
    out.guid = system.guid;
    out.name = system.name;
    out.description = system.description;
    out.source = system.source;
    out.editionVersion = system.version;
    out.editionDate = system.date;
    return out;
}

API_ClassificationItem ToApi(const ClassificationItem& item)
{
    API_ClassificationItem out;
    out.guid = item.guid;
    out.id = item.id;
    out.name = item.name;
    out.description = item.description;
    return out;
}

// Appends without clearing, so both callers empty the list first. A null parent stands for the top
// of the system, which is how the root item call uses it.
void Children(const Project& project, const API_Guid& system, const API_Guid& parent,
              GS::Array<API_ClassificationItem>& items)
{
    for (const API_Guid& guid : GetClassificationChildren(project, system, parent))
        items.Push(ToApi(project.classificationItems.Get(guid)));
}

}  // namespace

GSErrCode ACAPI_Classification_GetClassificationSystems(GS::Array<API_ClassificationSystem>& systems)
{
    systems.Clear();
    for (const auto& entry : Host::GetProject().classificationSystems) systems.Push(ToApi(entry.value));
    return NoError;
}

// The record is both input and output: its guid selects the system, and the whole record is then
// replaced. An unknown guid leaves it as the caller passed it.
GSErrCode ACAPI_Classification_GetClassificationSystem(API_ClassificationSystem& system)
{
    const ClassificationSystem* found = Host::GetProject().classificationSystems.GetPtr(system.guid);
    if (found == nullptr) return APIERR_BADID;
    system = ToApi(*found);
    return NoError;
}

GSErrCode ACAPI_Classification_GetClassificationSystemRootItems(const API_Guid& systemGuid,
                                                                GS::Array<API_ClassificationItem>& items)
{
    items.Clear();
    const Project& project = Host::GetProject();
    // Tells an unknown system apart from one that has no items yet: the first gives APIERR_BADID,
    // the second NoError with an empty list.
    if (!project.classificationSystems.ContainsKey(systemGuid)) return APIERR_BADID;
    Children(project, systemGuid, APINULLGuid, items);
    return NoError;
}

GSErrCode ACAPI_Classification_GetClassificationItemChildren(const API_Guid& itemGuid,
                                                             GS::Array<API_ClassificationItem>& children)
{
    children.Clear();
    const Project& project = Host::GetProject();
    const ClassificationItem* item = FindClassificationItem(project, itemGuid);
    if (item == nullptr) return APIERR_BADID;
    // The system comes from the item itself, so the caller needs no more than the item's guid. An
    // item without children gives an empty list and NoError.
    Children(project, item->system, itemGuid, children);
    return NoError;
}

// Works like the system lookup: item.guid is read first, then the whole record is overwritten, or
// left alone when the guid is unknown.
GSErrCode ACAPI_Classification_GetClassificationItem(API_ClassificationItem& item)
{
    const ClassificationItem* found = FindClassificationItem(Host::GetProject(), item.guid);
    if (found == nullptr) return APIERR_BADID;
    item = ToApi(*found);
    return NoError;
}

GSErrCode ACAPI_Classification_GetClassificationItemSystem(const API_Guid& itemGuid,
                                                           API_ClassificationSystem& system)
{
    const Project& project = Host::GetProject();
    const ClassificationItem* item = FindClassificationItem(project, itemGuid);
    if (item == nullptr) return APIERR_BADID;
    system = ToApi(project.classificationSystems.Get(item->system));
    return NoError;
}

GSErrCode ACAPI_Element_GetClassificationItems(const API_Guid& elemGuid,
                                               GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs)
{
    // Cleared ahead of the host call check, so a refused call also leaves an empty list and no
    // pairs from an earlier call.
    systemItemPairs.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetClassificationItems")) return failure;
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemGuid);
    if (element == nullptr) return APIERR_BADID;
    // The loop walks the project's systems and not the element's own table. The pairs therefore
    // come in the order of the systems, and an entry under a system the project doesn't hold is
    // left out.
    for (const auto& system : project.classificationSystems) {
        const API_Guid* item = element->classification.GetPtr(system.key);
        if (item != nullptr) systemItemPairs.Push(GS::Pair<API_Guid, API_Guid>(system.key, *item));
    }
    return NoError;
}

GSErrCode ACAPI_Element_GetClassificationInSystem(const API_Guid& elemGuid, const API_Guid& systemGuid,
                                                  API_ClassificationItem& item)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetClassificationInSystem")) return failure;
    const Project& project = Host::GetProject();
    const Element* element = FindElement(project, elemGuid);
    if (element == nullptr || !project.classificationSystems.ContainsKey(systemGuid)) return APIERR_BADID;
    const API_Guid* found = element->classification.GetPtr(systemGuid);
    // Having no item in this system is not an error. The caller gets NoError with a default
    // record, so the return code alone doesn't tell whether the element is classified there.
    item = found != nullptr ? ToApi(project.classificationItems.Get(*found)) : API_ClassificationItem();
    return NoError;
}

GSErrCode ACAPI_Element_AddClassificationItem(const API_Guid& elemGuid, const API_Guid& itemGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_AddClassificationItem")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_AddClassificationItem"); err != NoError) return err;
    Project& project = Host::GetProject();
    Element* element = FindElement(project, elemGuid);
    const ClassificationItem* item = FindClassificationItem(project, itemGuid);
    if (element == nullptr || item == nullptr) return APIERR_BADID;
    // Tested after both lookups, since the filter needs the element. A wrong guid is thus reported
    // as APIERR_BADID even where the element couldn't be edited.
    if (!HostImpl::PassesFilter(project, *element, APIFilt_IsEditable, APIVarId_Generic)) return APIERR_NOTEDITABLE;
    // The key is the item's system, so a new item takes the place of the one the element had
    // there. With A and B in one system, adding A and then B leaves B alone.
    element->classification.Put(item->system, itemGuid);
    HostImpl::StampElement(*element);
    return NoError;
}

GSErrCode ACAPI_Element_RemoveClassificationItem(const API_Guid& elemGuid, const API_Guid& itemGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_RemoveClassificationItem")) return failure;
    if (const GSErrCode err = HostImpl::CheckWriteScope("ACAPI_Element_RemoveClassificationItem"); err != NoError)
        return err;
    Project& project = Host::GetProject();
    Element* element = FindElement(project, elemGuid);
    const ClassificationItem* item = FindClassificationItem(project, itemGuid);
    if (element == nullptr || item == nullptr) return APIERR_BADID;
    const API_Guid* carried = element->classification.GetPtr(item->system);
    // The element must carry exactly this item. Naming a parent or a sibling of the carried item
    // gives APIERR_BADID and removes nothing.
    if (carried == nullptr || *carried != itemGuid) return APIERR_BADID;
    if (!HostImpl::PassesFilter(project, *element, APIFilt_IsEditable, APIVarId_Generic)) return APIERR_NOTEDITABLE;
    // Deletes by system, which is enough because the test above has shown that the entry under
    // this system is the item asked for.
    element->classification.Delete(item->system);
    HostImpl::StampElement(*element);
    return NoError;
}

GSErrCode ACAPI_Element_GetElementsWithClassification(const API_Guid& itemGuid, GS::Array<API_Guid>& elements)
{
    elements.Clear();
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Element_GetElementsWithClassification")) return failure;
    const Project& project = Host::GetProject();
    const ClassificationItem* item = FindClassificationItem(project, itemGuid);
    if (item == nullptr) return APIERR_BADID;
    for (const auto& entry : project.elements) {
        const API_Guid* carried = entry.value.classification.GetPtr(item->system);
        // An exact match on the item: elements classified with one of its child items are not
        // listed under it. A caller who wants a whole branch has to ask for each item in turn.
        if (carried != nullptr && *carried == itemGuid) elements.Push(entry.key);
    }
    return NoError;
}
