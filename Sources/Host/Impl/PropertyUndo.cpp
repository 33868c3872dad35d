/*
 * Records property values before an undo step changes them, and later compares, merges or restores
 * those records. PreparePropertyChange fills the innermost step's map and must run before the
 * write, since it reads the old value from the element. The other functions take such a map and
 * prune it, hand it to the outer step or use it up. All rely on the kept count: values before it
 * stand where they began, and a starting value at or past it has a record with its position.
 */
#include "PropertyUndo.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "HostState.hpp"
#include "Project.hpp"

namespace HostImpl {

namespace {

using Host::Model::Element;
using Values = GS::HashTable<API_Guid, Host::Model::PropertyValue>;

// Where the definition's value stands among the element's values; their count when it has none.
UInt32 PositionOf(const Values& values, const API_Guid& definition)
{
    UInt32 at = 0;
    for (const auto& value : values) {
        if (value.key == definition) break;
        ++at;
    }
    return at;
}

bool Holds(const PropertiesBefore& before, const API_Guid& definition)
{
    return std::any_of(before.values.begin(), before.values.end(),
                       [&definition](const PropertyBefore& value) { return value.definition == definition; });
}

}  // namespace

Element* PreparePropertyChange(const API_Guid& guid, const API_Guid& definition, bool reset, UInt32 changes)
{
    ElementTable& table = Host::GetProject().elements;
    Element* element = table.GetPtrUnlogged(guid);
    HostState& state = State();
    if (element == nullptr || state.propertyLog.steps.empty()) return element;
    // An element already kept whole needs no record. The element log is read without an empty
    // check of its own, so both logs must have their steps open together.
    if (state.elementLog.steps.back().count(guid) != 0) return element;

    PropertiesBeforeMap& step = state.propertyLog.steps.back();
    const auto [at, made] = step.try_emplace(guid);
    PropertiesBefore& before = at->second;
    const Values& values = element->properties;
    const UInt32 size = values.GetSize();
    // The stamp and size are taken once, at the step's first change to the element; later changes
    // must not overwrite them.
    if (made) {
        before.modiStamp = element->modiStamp;
        before.size = size;
        before.kept = size;
        before.values.reserve(changes);
    }
    const UInt32 position = PositionOf(values, definition);
    const bool stored = position < size;
    // With five values, resetting position 2 would shift the two behind it, so the whole element
    // is kept. Resetting position 4 moves nothing and stays with the small record.
    if (reset && stored && position < before.kept && position + 1 != size) {
        // Only a record made by this call is dropped. An earlier one stays, because the whole copy
        // taken next already contains the changes it describes.
        if (made) step.erase(at);
        return table.GetPtr(guid);  // kept whole from here on
    }
    // Only the first change of a definition is noted, as later ones would record a value the step
    // itself wrote. Resetting a value that is not there changes nothing and adds no entry.
    if (!Holds(before, definition) && !(reset && !stored)) {
        PropertyBefore value;
        value.definition = definition;
        if (stored) {
            value.position = position;
            value.stored = static_cast<UInt32>(before.stored.size());
            if (before.stored.empty()) before.stored.reserve(changes);
            before.stored.push_back(values.Get(definition));
        }
        before.values.push_back(value);
    }
    // Removing the last of five values lowers kept to 4. It never rises again, so the same
    // definition added back later counts as moved.
    if (reset && stored) before.kept = std::min(before.kept, position);
    return element;
}

void RestoreProperties(ElementTable& table, PropertiesBeforeMap&& kept)
{
    for (auto& entry : kept) {
        Element* element = table.GetPtrUnlogged(entry.first);
        if (element == nullptr) continue;
        PropertiesBefore& before = entry.second;
        Values& values = element->properties;
        // Everything past the leading values came or moved there in the step.
        while (values.GetSize() > before.kept) values.Delete(std::prev(values.end())->key);
        // Values reset from the end are recorded back to front, for example position 3 before 2.
        // Sorting lets them be added again in their starting order.
        std::sort(before.values.begin(), before.values.end(),
                  [](const PropertyBefore& a, const PropertyBefore& b) { return a.position < b.position; });
        for (const PropertyBefore& value : before.values) {
            // A value that was absent at the start was added past kept, so the loop above has
            // already taken it off.
            if (!value.Present()) continue;
            Host::Model::PropertyValue& stored = before.stored[value.stored];
            // A leading value is still in the table and is overwritten in place; one at or past
            // kept was just removed and has to be added again.
            if (value.position < before.kept)
                values.Get(value.definition) = std::move(stored);
            else
                values.Add(value.definition, std::move(stored));
        }
        element->modiStamp = before.modiStamp;
    }
}

void DropUnchangedProperties(const ElementTable& table, const ElementTable::BeforeMap& whole,
                             PropertiesBeforeMap& kept)
{
    for (auto it = kept.begin(); it != kept.end();) {
        const PropertiesBefore& before = it->second;
        const Element* element = table.GetPtr(it->first);
        bool same = element != nullptr && whole.count(it->first) == 0 && element->properties.GetSize() == before.size;
        if (same) {
            const Values& values = element->properties;
            for (const PropertyBefore& value : before.values) {
                // The position is compared as well as the value, since a value removed and added
                // back may be equal yet stand elsewhere.
                const UInt32 position = PositionOf(values, value.definition);
                const bool stands = value.Present() ? position == value.position &&
                                                          values.Get(value.definition) == before.stored[value.stored]
                                                    : position == values.GetSize();
                if (!stands) {
                    same = false;
                    break;
                }
            }
        }
        it = same ? kept.erase(it) : std::next(it);
    }
}

void HandPropertiesOutward(PropertiesBeforeMap&& inner, const ElementTable::BeforeMap& outerWhole,
                           PropertiesBeforeMap& outer)
{
    for (auto& entry : inner) {
        if (outerWhole.count(entry.first) != 0) continue;
        // When the outer step already has a record, try_emplace leaves its argument unmoved, so
        // the inner record can still be read below.
        const auto [at, made] = outer.try_emplace(entry.first, std::move(entry.second));
        if (made) continue;
        // The outer step's values stood earlier; the inner one's fill in the rest.
        PropertiesBefore& before = at->second;
        for (PropertyBefore value : entry.second.values) {
            if (Holds(before, value.definition)) continue;
            if (value.Present()) {
                before.stored.push_back(std::move(entry.second.stored[value.stored]));
                // The index pointed into the inner record's stored list and must now point into
                // the outer one: with two values there already, the moved one gets index 2.
                value.stored = static_cast<UInt32>(before.stored.size() - 1);
            }
            before.values.push_back(value);
        }
        before.kept = std::min(before.kept, entry.second.kept);
    }
}

}  // namespace HostImpl
