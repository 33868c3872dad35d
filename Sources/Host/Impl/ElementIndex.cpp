/*
 * Keeps two lookups, elements by owner and groups by GUID and by element, which are built on first
 * use and reused while they are current. An index is current when its generation, the address it
 * was built from and the item count all match; otherwise the next query builds it again.
 * NoteProjectChange outdates both at once by raising the shared generation, while the functions
 * for a single addition extend a current index in place.
 */
#include "ElementIndex.hpp"

#include <unordered_map>

namespace HostImpl {

namespace {

struct OwnerIndex {
    UInt64 generation = 0;
    // Only compared, to notice that another project's table is being asked about; it is never read
    // through.
    const void* table = nullptr;
    USize elementCount = 0;
    bool built = false;
    std::unordered_map<API_Guid, GS::Array<API_Guid>> owned;
};

// Loads, undo and rollbacks replace the groups; the count catches groups tests add on the model.
struct GroupIndex {
    UInt64 generation = 0;
    const void* project = nullptr;
    USize groupCount = 0;
    bool built = false;
    // Holds places in Project::groups rather than pointers, so they stay right when the array
    // grows.
    std::unordered_map<API_Guid, UIndex> byGuid;
    std::unordered_map<API_Guid, std::vector<UIndex>> byElement;
};

UInt64 g_generation = 0;

OwnerIndex& Index()
{
    static OwnerIndex index;
    return index;
}

GroupIndex& Groups()
{
    static GroupIndex index;
    return index;
}

void TakeIn(GroupIndex& index, const Host::Model::ElementGroup& group, UIndex at)
{
    index.byGuid.emplace(group.guid, at);
    for (const API_Guid& element : group.elements) {
        std::vector<UIndex>& holding = index.byElement[element];
        // Places arrive in rising order, so comparing with the last one is enough to drop repeats:
        // a group at place 2 that lists an element twice adds 2 once.
        if (holding.empty() || holding.back() != at) holding.push_back(at);
    }
}

GroupIndex& CurrentGroups(const Host::Model::Project& project)
{
    GroupIndex& index = Groups();
    if (index.built && index.generation == g_generation && index.project == &project &&
        index.groupCount == project.groups.GetSize())
        return index;
    index.byGuid.clear();
    index.byElement.clear();
    for (UIndex i = 0; i < project.groups.GetSize(); ++i) TakeIn(index, project.groups[i], i);
    index.generation = g_generation;
    index.project = &project;
    index.groupCount = project.groups.GetSize();
    index.built = true;
    return index;
}

}  // namespace

void NoteProjectChange() { ++g_generation; }

// Call it after the append, once per element. With 10 elements indexed and 11 in the table the new
// one is taken in; with 12 nothing happens here, and the differing count makes OwnedElements
// rebuild.
void NoteElementAdded(const Host::Model::Project& project, const API_Guid& guid)
{
    OwnerIndex& index = Index();
    if (!index.built || index.generation != g_generation || index.table != &project.elements ||
        index.elementCount + 1 != project.elements.GetSize())
        return;
    const Host::Model::Element* element = Host::Model::FindElement(project, guid);
    if (element == nullptr) {
        // The GUID is not in the table, so the index can't be extended; this forces a rebuild on
        // the next query.
        index.built = false;
        return;
    }
    // Appended last in the table, so last among its owner's elements too.
    if (element->owner != APINULLGuid) index.owned[element->owner].Push(guid);
    index.elementCount += 1;
}

// The result refers into the index, or to a shared empty array when the owner has nothing. A later
// rebuild clears the lists, so don't hold it across project changes.
const GS::Array<API_Guid>& OwnedElements(const Host::Model::Project& project, const API_Guid& owner)
{
    static const GS::Array<API_Guid> none;
    OwnerIndex& index = Index();
    // Tests may add or remove elements on the model directly; the count catches that.
    if (!index.built || index.generation != g_generation || index.table != &project.elements ||
        index.elementCount != project.elements.GetSize()) {
        index.owned.clear();
        for (const auto& entry : project.elements)
            if (entry.value.owner != APINULLGuid) index.owned[entry.value.owner].Push(entry.key);
        index.generation = g_generation;
        index.table = &project.elements;
        index.elementCount = project.elements.GetSize();
        index.built = true;
    }
    const auto found = index.owned.find(owner);
    return found == index.owned.end() ? none : found->second;
}

const Host::Model::ElementGroup* FindGroupOf(const Host::Model::Project& project, const API_Guid& group)
{
    const GroupIndex& index = CurrentGroups(project);
    const auto found = index.byGuid.find(group);
    return found == index.byGuid.end() ? nullptr : &project.groups[found->second];
}

const std::vector<UIndex>& GroupsHolding(const Host::Model::Project& project, const API_Guid& element)
{
    static const std::vector<UIndex> none;
    const GroupIndex& index = CurrentGroups(project);
    const auto found = index.byElement.find(element);
    return found == index.byElement.end() ? none : found->second;
}

// Relies on the new group being the last in the array. An index that is out of date is left alone,
// as CurrentGroups will rebuild it anyway.
void NoteGroupAdded(const Host::Model::Project& project)
{
    GroupIndex& index = Groups();
    if (!index.built || index.generation != g_generation || index.project != &project ||
        index.groupCount + 1 != project.groups.GetSize())
        return;
    TakeIn(index, project.groups.GetLast(), project.groups.GetSize() - 1);
    index.groupCount += 1;
}

// Emptied groups stay in the array, so the places of the other groups still hold and only this
// element's entry has to go.
void Ungroup(Host::Model::Project& project, const API_Guid& element)
{
    const std::vector<UIndex> holding = GroupsHolding(project, element);
    for (const UIndex at : holding) project.groups[at].elements.DeleteAll(element);
    Groups().byElement.erase(element);
}

}  // namespace HostImpl
