#pragma once
// What an undo step keeps of the elements whose property values alone it changed: each value as
// it stood before the step first changed it, and the element's change stamp, in place of a copy
// of the whole element. An element the step keeps whole gets no such record.
//
// Values are put back in the order they stood: the leading values the step left in their places
// stay, everything after them is taken off and the step's records are put back by position. A
// value removed from amid the leading ones would leave no such place, so that change keeps the
// element whole instead.
#include <unordered_map>
#include <vector>

#include "ProjectModel.hpp"

namespace HostImpl {

using ElementTable = Host::Model::RecordTable<API_Guid, Host::Model::Element>;

struct PropertyBefore {
    static constexpr UInt32 Absent = 0xFFFFFFFFu;
    API_Guid definition;
    UInt32 position = 0;      // in the element's values, when present
    UInt32 stored = Absent;   // where its value is among the record's stored values; Absent: it had none
    bool Present() const { return stored != Absent; }
};

// Values the element had are kept apart from the list of what changed: most writes give an
// element values it did not have, and those need no room for one.
struct PropertiesBefore {
    UInt64 modiStamp = 0;
    UInt32 size = 0;  // how many values the element stored
    UInt32 kept = 0;  // the leading values that still stand in their places
    std::vector<PropertyBefore> values;  // in the order first changed
    std::vector<Host::Model::PropertyValue> stored;
};

using PropertiesBeforeMap = std::unordered_map<API_Guid, PropertiesBefore>;

// One map per open step, the innermost last; beside the element table's own log.
struct PropertyLog {
    std::vector<PropertiesBeforeMap> steps;
};

// The element whose value of the definition is about to change (reset: to be removed), after the
// innermost open step noted what it needs to put it back; null when the element is missing.
// changes: how many values the caller is about to change on the element, so that its record is
// made the size it needs at once.
Host::Model::Element* PreparePropertyChange(const API_Guid& element, const API_Guid& definition, bool reset,
                                            UInt32 changes = 1);

// Puts the values and stamps back, quietly for the undo log; after the whole elements the same
// step kept, since a whole copy taken after a property change holds the changed value.
void RestoreProperties(ElementTable& table, PropertiesBeforeMap&& kept);

// Drops the records of elements whose values all stand as they began. An element still kept
// whole keeps its record: the whole copy may hold values the step changed before taking it.
void DropUnchangedProperties(const ElementTable& table, const ElementTable::BeforeMap& whole,
                             PropertiesBeforeMap& kept);

// Hands a finished inner step's records to the outer step. outerWhole: the elements the outer
// step kept whole before the inner one began, whose copies already cover anything the inner did.
void HandPropertiesOutward(PropertiesBeforeMap&& inner, const ElementTable::BeforeMap& outerWhole,
                           PropertiesBeforeMap& outer);

}  // namespace HostImpl
