#pragma once
// The rules of one element as "Sync all" runs them: what it transfers and what it must read.
// Elements of one type with the same definitions and rule texts (the same classification, as a
// rule) and the same switches have the same rules but for the element they name, so a run works
// them out once and hands each such element a copy made its own; per element there is then only
// reading, computing and writing. Elements whose "from_GUID{" or "to_GUID{" links name an
// element are worked out each on their own.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"
#include "ValueTransfer.hpp"

namespace SyncPlan {

struct Switches {
    bool syncOn = false;
    bool correctOn = false;
    bool classOn = false;
};

// The element's transfers grouped by target and the values they read, as parsing its
// definitions' rules and binding its sub-element rules to related give them. False when the
// element has no rule. linkedValues: the element's own link values (SubGuid_GetParamValue).
bool ElementRules(const API_Guid& elemGuid, API_ElemTypeID type, const GS::Array<API_PropertyDefinition>& definitions,
                  const Switches& switches, const ParamDict& linkedValues, const GS::Array<API_Guid>& related,
                  WriteGroups& writeGroups, ParamDictByElement& readRequests);

// The definitions the host makes available for the element. Within a run they are asked of the
// host once for each element type and set of classification items, which are all the host's
// availability goes by; outside a run, every time.
GSErrCode ElementDefinitions(const API_Guid& elemGuid, API_ElemTypeID type,
                             GS::Array<API_PropertyDefinition>& definitions);

// A run of "Sync all": plans are made and reused only between these two, as within one run
// neither the definitions nor the property cache they were read with change.
void BeginRun();
void EndRun();

// Tests only: off, every element's rules are worked out on their own, as they are outside a run,
// and get a second pass whenever anything they read is queued, not only their sources.
void SetEnabled(bool enabled);
bool ShortcutsEnabled();
// Tests only: plans made and elements that reused one since the run began.
UInt32 PlansMade();
UInt32 PlansReused();

}  // namespace SyncPlan
