#pragma once
// Value records of the specification engine: parsed rules with their groups, the rows a rule
// produces, group-to-schema bindings, per-rule counters, messages and dumps of a run, and the
// palette's diagnostics of one rule property.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

namespace Spec {

// One "g(", "gl(" or "gm(" part of a rule, or one expanded copy of it.
struct GroupSpec {
    GS::Array<GS::UniString> unic_paramrawname;  // together form the row key
    GS::Array<GS::UniString> out_paramrawname;   // one per plain output slot of the rule
    GS::Array<GS::UniString> sum_paramrawname;   // one per sum slot; "1" counts the element
    GS::UniString flag_paramrawname;             // empty: always on
    bool is_accepted = true;
    bool is_material = false;  // 50 copies, one per layer
    bool is_listdata = false;  // 50 copies, one per list-data row
    Int32 index = 0;           // layer or list-data row of an expanded copy
};

// One parsed "Spec_rule".
struct SpecRule {
    GS::UniString name;  // full name of the carrying property definition
    GS::Array<GroupSpec> groups;
    GS::Array<GS::UniString> out_paramrawname;
    GS::Array<GS::UniString> out_sum_paramrawname;
    double round_step = 0.0;  // 0: sums stay as they are
    GS::UniString guid_prop_match;
    GS::UniString name_paramrawname;
    GS::UniString rule_name_value;
    GS::Array<API_Guid> elements;
    bool requested = true;
    bool place_params_ok = true;
    GS::UniString guid_paramrawname;
    GS::Array<API_Guid> existing_elements;
    API_PropertyDefinition definition;
    GS::UniString favorite_name;
    Int32 parse_error = 0;
    bool is_valid = true;
    // variant switches
    bool sync_existing = false;
    bool strict_params = true;
    bool visible_only = true;
    bool is_km = false;
    bool is_kzh = false;
};

// One output value of a row; plain slots come before sum slots.
struct OutputSlot {
    GS::UniString name;  // raw key of the output parameter
    ParamValue value;
    bool is_sum = false;
};

// One row of a rule's specification.
struct Element {
    GS::Array<OutputSlot> out;
    GS::UniString guid_paramrawname;
    GS::UniString name_paramrawname;
    GS::UniString rule_name_value;
    GS::UniString favorite_name;
    GS::Array<API_Guid> elements;  // source elements merged into the row, in reading order
    API_Guid placed_guid;          // null: still to be created
};

// A group key bound to a slot of the rule's schema. The key is held as a copy, so a binding
// stays valid however the rule it came from is copied or grows.
struct SlotBinding {
    GS::UniString key;
    bool is_one = false;  // a sum key that is the literal "1"
};

struct GroupSlotBinding {
    GS::Array<SlotBinding> out;
    GS::Array<SlotBinding> sum;
    Int32 out_count = 0;  // the rule's plain slots
    Int32 sum_count = 0;  // the rule's sum slots
    bool matches = false;
};

// A key that was not read for a row; one that is not required does not count against it.
struct MissingField {
    GS::UniString name;
    bool required = true;
};

struct SpecRuleStats {
    Int32 created = 0;
    Int32 modified = 0;
    Int32 deleted = 0;
};

// An empty rule name marks a message of the whole run.
struct SpecMessage {
    GS::UniString ruleName;
    GS::UniString text;
};

// What was written into one created or modified specification element.
struct SpecElementDump {
    API_Guid guid;
    GS::UniString favoriteName;
    GS::Array<API_Guid> sourceElement;
    GS::HashTable<GS::UniString, GS::UniString> property;      // raw key -> value text
    GS::HashTable<GS::UniString, GS::UniString> gdlParameter;  // "{@gdl:name}" -> value text
};

// What the reading step stored for the source elements.
struct ReadContext {
    ParamDictByElement params;
    CompositeTablesByElement composites;
    ListDataByElement listData;
};

}  // namespace Spec

// At least one plain and one sum slot, exactly the given numbers of each, no plain slot after a
// sum slot.
bool SpecOutputSlots_CheckOrder(const GS::Array<Spec::OutputSlot>& slots, Int32 plainCount, Int32 sumCount);

// Keyed by the normalised rule body.
using SpecRuleTable = GS::HashTable<GS::UniString, Spec::SpecRule>;
// The rows of one rule, keyed by the row key.
using SpecRowTable = GS::HashTable<GS::UniString, Spec::Element>;
// What a place element offers: raw key -> lower-case property description ("" for GDL parameters).
using SpecPlaceMap = GS::HashTable<GS::UniString, GS::UniString>;

namespace Spec {

// The state of one boolean property as the palette shows it.
struct RuleFlagCheck {
    enum Status : UInt8 { Unknown = 0, NotPresent = 1, NotAvailable = 2, NotEvaluated = 3, HasValue = 4 };
    enum Origin : UInt8 { NotChecked = 0, ElementValue = 1, FavoriteValue = 2, DefaultElemValue = 3, DefaultDefinition = 4 };

    bool checked = false;
    bool value = false;
    UInt8 status = Unknown;
    UInt8 origin = NotChecked;
    GS::UniString sourceName;  // the favourite's name, or the element's GUID as text
    bool single_valued = false;
    bool is_default = true;
    bool has_value = false;
};

}  // namespace Spec

// The palette's texts for a flag record's status and origin.
const char* SpecFlagStatus_Name(UInt8 status);
const char* SpecFlagOrigin_Name(UInt8 origin);

namespace Spec {

// The palette's diagnostics of one rule property: the parsed rule, then what was checked.
struct RuleCheckResult {
    SpecRule rule;
    GS::UniString propertyName;
    bool definitionFound = false;
    bool ruleParsed = false;
    Int32 parseError = 0;
    bool checkedElement = false;
    Spec::RuleFlagCheck elementFlag;
    Spec::RuleFlagCheck destinationFlag;
    bool favoriteFound = false;
    bool fromDefaultElem = false;
    bool destinationNamePropFound = false;
    bool destinationGuidPropFound = false;
    GS::Array<GS::UniString> missingRead;
    GS::Array<GS::UniString> missingWrite;
    GS::Array<GS::UniString> unresolvedInProject;
};

}  // namespace Spec
