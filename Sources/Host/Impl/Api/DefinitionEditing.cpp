// Writes to property definitions and classification items that the host, unlike element
// writes, accepts outside an undoable command.
#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "ElementIndex.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using namespace Host::Model;

// The table with the item put just before the entry of next.
void InsertBefore(GS::HashTable<API_Guid, ClassificationItem>& items, const ClassificationItem& item,
                  const API_Guid& next)
{
    // The order of the table is the order of the items, so a new table is filled in sequence and
    // then moved over the old one. If next were not in the table, the item would be lost; the
    // caller makes sure that it is.
    GS::HashTable<API_Guid, ClassificationItem> reordered;
    for (const auto& entry : items) {
        if (entry.key == next) reordered.Add(item.guid, item);
        reordered.Add(entry.key, entry.value);
    }
    items = std::move(reordered);
}

}  // namespace

GSErrCode ACAPI_Property_ChangePropertyDefinition(const API_PropertyDefinition& definition)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Property_ChangePropertyDefinition")) return failure;
    Project& project = Host::GetProject();
    PropertyDefinition* found = project.propertyDefinitions.GetPtr(definition.guid);
    if (found == nullptr) return APIERR_BADID;
    if (found->builtIn) return APIERR_READONLY;
    if (definition.name.IsEmpty()) return APIERR_BADPARS;
    // Just the name and description are taken over. Other differences between the passed
    // definition and the stored one are ignored without an error.
    found->name = definition.name;
    found->description = definition.description;
    HostImpl::NoteProjectChange();
    return NoError;
}

GSErrCode ACAPI_Classification_CreateClassificationItem(API_ClassificationItem& item, const API_Guid& systemGuid,
                                                        const API_Guid& parentItemGuid, const API_Guid& nextItemGuid)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Classification_CreateClassificationItem"))
        return failure;
    Project& project = Host::GetProject();
    if (!project.classificationSystems.ContainsKey(systemGuid)) return APIERR_BADID;
    if (parentItemGuid != APINULLGuid) {
        const ClassificationItem* parent = FindClassificationItem(project, parentItemGuid);
        // The parent must belong to the system named in the call, or the new item would sit in one
        // system under a parent from another.
        if (parent == nullptr || parent->system != systemGuid) return APIERR_BADID;
    }
    if (nextItemGuid != APINULLGuid) {
        const ClassificationItem* next = FindClassificationItem(project, nextItemGuid);
        // The next item must be a sibling: same system and same parent. With a root item as next
        // and a parent given, the call is refused, since no place would satisfy both.
        if (next == nullptr || next->system != systemGuid || next->parent != parentItemGuid) return APIERR_BADID;
    }
    if (item.id.IsEmpty()) return APIERR_BADPARS;

    ClassificationItem created;
    created.guid = NewGuid(project);
    created.system = systemGuid;
    created.parent = parentItemGuid;
    created.id = item.id;
    created.name = item.name;
    created.description = item.description;
    // Without a next item the new one goes to the end of the table, and so after its existing
    // siblings.
    if (nextItemGuid == APINULLGuid)
        project.classificationItems.Add(created.guid, created);
    else
        InsertBefore(project.classificationItems, created, nextItemGuid);
    HostImpl::NoteProjectChange();
    // Written back last, so a failed call leaves the caller's record as it was.
    item.guid = created.guid;
    return NoError;
}
