#include "ElementIndex.hpp"

#include <unordered_map>

namespace HostImpl {

namespace {

struct OwnerIndex {
    UInt64 generation = 0;
    const void* table = nullptr;
    USize elementCount = 0;
    bool built = false;
    std::unordered_map<API_Guid, GS::Array<API_Guid>> owned;
};

UInt64 g_generation = 0;

OwnerIndex& Index()
{
    static OwnerIndex index;
    return index;
}

}  // namespace

void NoteProjectChange() { ++g_generation; }

void NoteElementAdded(const Host::Model::Project& project, const API_Guid& guid)
{
    OwnerIndex& index = Index();
    if (!index.built || index.generation != g_generation || index.table != &project.elements ||
        index.elementCount + 1 != project.elements.GetSize())
        return;
    const Host::Model::Element* element = Host::Model::FindElement(project, guid);
    if (element == nullptr) {
        index.built = false;
        return;
    }
    // Appended last in the table, so last among its owner's elements too.
    if (element->owner != APINULLGuid) index.owned[element->owner].Push(guid);
    index.elementCount += 1;
}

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

}  // namespace HostImpl
